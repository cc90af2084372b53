#pragma once
#include <string>
#include <vector>

#include "achievements/achievements_control.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace aw {

// The list of the achievements scene: one row per record, kept current while it is shown.
class AchievementsList : public platform::Behaviour, public IObserver {
  public:
    // Names of a row's children.
    std::string prefabAchievementHeader = "header";    // title text
    std::string prefabAchievementState = "state";      // state text
    std::string prefabAchievementIcon = "icon";        // icon image
    platform::Ref<platform::UiRect> achievementsGrid;  // parent of the rows
    std::string lockColor = "#E83838";                 // state text of a record not complete
    std::string unlockColor = "#1CC046";               // state text of a complete record
    platform::Color colorState{};                      // the colour last parsed
    std::vector<platform::Ref<platform::GameObject>> achievementInstances;  // the rows, by position

    // Spawns one row of `rowTemplate` per record under achievementsGrid and fills it.
    void InitList(const platform::Template& rowTemplate);
    // Fills one row with a record (the last argument is not used).
    void OutputInfo(const Achievement& achievement, platform::UiText& header, platform::UiText& state,
                    platform::UiImage& icon, int id = 0);

    void OnUpdate(const platform::Template& achievementTemplate, int id) override;
    void OnProgressUpdate(const platform::Template& achievementTemplate, int id) override;

    void start() override;
    void onDestroy() override;

  private:
    void refresh(int id);
    void fill(platform::GameObject& row, const Achievement& achievement);
};

}  // namespace aw
