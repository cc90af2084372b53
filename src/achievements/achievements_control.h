#pragma once
#include <memory>
#include <string>
#include <vector>

#include "achievements/achievement.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "state/vocabulary.h"

namespace aw {

// Told by the registry of what happens to the records. The registry holds its observers as
// checked references, so an observer is a component (a behaviour of a scene object).
class IObserver {
  public:
    virtual ~IObserver() = default;
    // A record reached a level.
    virtual void OnUpdate(const platform::Template& achievementTemplate, int id) = 0;
    // Progress was added to a record.
    virtual void OnProgressUpdate(const platform::Template& achievementTemplate, int id) = 0;
};

class IObservable {
  public:
    virtual ~IObservable() = default;
    virtual void AddObserver(IObserver& observer) = 0;
    virtual void RemoveObserver(IObserver& observer) = 0;
    virtual void Notify(const platform::Template& achievementTemplate, int id, bool callForProgress) = 0;
};

// The achievement registry: a resident manager that loads the six records, turns the game's
// measurements (kills, points, seconds, upgrades) into progress steps through five accumulators
// in the stored settings, runs the level check after every addition, shows the notice of a new
// level, restarts the per-run records outside play and tells its observers of every change.
class AchievementsControl : public platform::Behaviour, public IObservable {
  public:
    static inline platform::Ref<AchievementsControl> Instance;

    std::vector<platform::Ref<platform::Component>> observers;
    std::vector<std::shared_ptr<Achievement>> achievements;  // position i holds record i
    platform::Template prefabAchievement;                    // the notice template (scene data)
    std::string resourcesFolderPathWithAchievements = resource::kAchievements;
    bool resetAllProgressAchievementsInStart = false;    // scene data
    platform::Ref<platform::UiText> achievement_header;  // the notice's title ("name")
    platform::Ref<platform::UiImage> achievement_icon;   // the notice's icon ("icon")

    void awake() override;
    void fixedUpdate() override;

    std::vector<std::shared_ptr<Achievement>>& GetAchievements() { return achievements; }
    void InitAchievementsList();
    void ResetAllProgress();
    void ResetProgress(int id);
    // The notice. Whatever of it the scene lacks (the menu has none of it) is skipped, so a
    // level reached there still completes its check, its sound and its platinum step.
    void Output(const platform::Ref<platform::UiText>& header, const platform::Ref<platform::UiImage>& icon,
                const ProgressAchievement& achievement);
    std::shared_ptr<Achievement> FindAchievementByHeader(const std::string& header) const;
    std::shared_ptr<Achievement> FindAchievementByID(int id) const;
    void AddProgressAchievement(ProgressAchievement& achievement, float count);
    void AddProgressAchievementByHeader(const std::string& headerAchievement, uint8_t count);
    void AddProgressAchievementByID(int idAchievement, float count);

    void AddObserver(IObserver& observer) override;
    void RemoveObserver(IObserver& observer) override;
    void Notify(const platform::Template& achievementTemplate, int id, bool callForProgress) override;
};

// The stored-settings accumulator of records 0 to 4 and the amount that makes one step.
struct Accumulator {
    const char* key;
    float threshold;
};
const Accumulator* accumulatorOf(int id);

}  // namespace aw
