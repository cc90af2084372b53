/*
 * Loads the achievement records, gathers amounts into whole progress steps and passes new levels
 * on to the notice and the observers. The add methods meet in AddProgressAchievement, which fills
 * an accumulator in the stored settings, tells a shown list, runs the record's Check and then
 * outputs the notice. Check calls back in here to add one step to the platinum record, so that
 * path is re-entered one level deep.
 */
#include "achievements/achievements_control.h"

#include <algorithm>

#include "achievements/achievement_element.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "state/scene_objects.h"
#include "state/single_instance.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;

const Accumulator* accumulatorOf(int id) {
    // The id is used as the index, so the rows must stay in the order of the ids.
    static const Accumulator table[] = {
        {setting::kScore, 2.0f}, {setting::kTempoT, 1.0f}, {setting::kTempoJ, 1.0f},
        {setting::kEnemy, 1.0f}, {setting::kStatus, 1.0f},
    };
    return id >= achievement_id::kScore && id <= achievement_id::kLastProgress ? &table[id] : nullptr;
}

void AchievementsControl::awake() {
    // A later copy destroys itself but still loads the records (the same objects as the live
    // registry's) and resets them if its own switch says so.
    claimSingleInstance(*this, Instance);
    InitAchievementsList();
}

void AchievementsControl::InitAchievementsList() {
    achievements = platform::Resources::loadAll<Achievement>(resourcesFolderPathWithAchievements);
    // ResetProgress uses the id as a position, which needs this order; the Find methods search and
    // do not depend on it.
    std::stable_sort(achievements.begin(), achievements.end(),
                     [](const auto& a, const auto& b) { return a->id < b->id; });
    // Restored before any reset: Reset stores the level as well, so running it first would
    // overwrite the saved levels with the fresh ones.
    for (auto& a : achievements)
        if (auto* p = dynamic_cast<ProgressAchievement*>(a.get())) p->Restore();
    if (resetAllProgressAchievementsInStart) ResetAllProgress();
}

void AchievementsControl::ResetAllProgress() {
    for (auto& a : achievements) a->Reset();
}

void AchievementsControl::ResetProgress(int id) {
    if (id < 0 || id >= static_cast<int>(achievements.size())) return;
    auto* p = dynamic_cast<ProgressAchievement*>(achievements[id].get());
    // Progress 0 has nothing to lower, and a complete record keeps its full progress.
    if (p && p->GetProgress() != 0 && !p->GetState()) p->ResetMin(id);
}

void AchievementsControl::fixedUpdate() {
    const int active = engine().activeScene();
    if (active != scene::kMenu) {
        // The notice's objects belong to the scene: found again after each load.
        if (!achievement_header) achievement_header = sceneComponent<platform::UiText>(name::kNoticeName);
        if (!achievement_icon) achievement_icon = sceneComponent<platform::UiImage>(name::kNoticeIcon);
    }
    // Repeated on every fixed step outside these two scenes, with the same result each time:
    // record 0 at 40 with level 1 goes to 33 and stays there.
    if (active != scene::kGame && active != scene::kGameOver) {
        ResetProgress(0);
        ResetProgress(2);
    }
    // The threshold of this record is 1, so it takes 358 additions (358 x 0.0028 = 1.0024) to make
    // one step, about six minutes.
    if (engine().time().atWholeSecond()) AddProgressAchievementByID(achievement_id::kTempoT, 0.0028f);
}

void AchievementsControl::Output(const platform::Ref<platform::UiText>& header,
                                 const platform::Ref<platform::UiImage>& icon,
                                 const ProgressAchievement& achievement) {
    if (header) header->text = achievement.GetHeader();
    if (icon) {
        std::string sprite;
        // Record 5 is handled apart because its level() is 1 when complete, for which
        // GetUnlockedIcon would return the bronze sprite.
        if (achievement.GetID() == 5) {
            if (achievement.nivelTPlatina == 1) sprite = achievement.platina;
        } else if (int l = achievement.level(); l >= 1 && l <= 3) {
            sprite = achievement.GetUnlockedIcon(l);
        }
        if (!sprite.empty()) icon->sprite = sprite;
    }
    if (AchievementElement* element = elementOf(prefabAchievement)) element->Fade();
}

std::shared_ptr<Achievement> AchievementsControl::FindAchievementByHeader(const std::string& header) const {
    for (auto& a : achievements)
        if (a->GetHeader() == header) return a;
    return nullptr;
}

std::shared_ptr<Achievement> AchievementsControl::FindAchievementByID(int id) const {
    for (auto& a : achievements)
        if (a->GetID() == id) return a;
    return nullptr;
}

void AchievementsControl::AddProgressAchievement(ProgressAchievement& achievement, float count) {
    // A complete record takes nothing more, not even into its accumulator.
    if (achievement.GetState()) return;
    const int id = achievement.GetID();
    if (const Accumulator* acc = accumulatorOf(id)) {
        auto& s = platform::Settings::get();
        s.setFloat(acc->key, s.getFloat(acc->key) + count);
        // One call adds at most one step. With a threshold of 2, a stored 1.5 plus a count of 1
        // gives 2.5: one step, and the accumulator restarts at 0.
        if (s.getFloat(acc->key) >= acc->threshold) {
            achievement.AddProgress(1);
            s.setFloat(acc->key, 0.f);  // an overshoot above the threshold is dropped
        }
    } else if (id == achievement_id::kPlatina) {
        achievement.AddProgress(1);
    }
    const bool listShown = engine().activeScene() == scene::kAchievements;
    // Told before the level check, so the list is redrawn even when the amount only grew the
    // accumulator. A new level is told a second time below, once Check has changed the record.
    if (listShown) Notify(prefabAchievement, id, true);
    if (achievement.Check(id) == 0) return;
    if (listShown) Notify(prefabAchievement, id, false);
    Output(achievement_header, achievement_icon, achievement);
}

void AchievementsControl::AddProgressAchievementByHeader(const std::string& headerAchievement,
                                                         uint8_t count) {
    // An unknown header gives a null pointer, which the cast passes on as null, so the call does
    // nothing.
    if (auto* p = dynamic_cast<ProgressAchievement*>(FindAchievementByHeader(headerAchievement).get()))
        AddProgressAchievement(*p, static_cast<float>(count));
}

void AchievementsControl::AddProgressAchievementByID(int idAchievement, float count) {
    if (auto* p = dynamic_cast<ProgressAchievement*>(FindAchievementByID(idAchievement).get()))
        AddProgressAchievement(*p, count);
}

void AchievementsControl::AddObserver(IObserver& observer) {
    // A cast across to the component side of the object, since the list holds component
    // references; Notify casts back to IObserver.
    auto* c = dynamic_cast<platform::Component*>(&observer);
    if (!c) throw std::invalid_argument("an achievement observer must be a component of a scene object");
    observers.emplace_back(c);
}

void AchievementsControl::RemoveObserver(IObserver& observer) {
    auto* c = dynamic_cast<platform::Component*>(&observer);
    auto it = std::find(observers.begin(), observers.end(), platform::Ref<platform::Component>(c));
    // Removing an observer that is not in the list is harmless, and one call takes out one entry.
    if (it != observers.end()) observers.erase(it);
}

void AchievementsControl::Notify(const platform::Template& achievementTemplate, int id,
                                 bool callForProgress) {
    // A copy: an observer may leave while it is told.
    auto told = observers;
    for (auto& ref : told) {
        auto* o = dynamic_cast<IObserver*>(ref.get());
        if (!o) continue;  // its object is gone
        if (callForProgress)
            o->OnProgressUpdate(achievementTemplate, id);
        else
            o->OnUpdate(achievementTemplate, id);
    }
}

}  // namespace aw
