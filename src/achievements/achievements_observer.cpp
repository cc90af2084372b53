/*
 * Runs a list of handlers when the registry reports a new level; start registers the observer and
 * fills the list with the sound and the fade. AddProgressAchievement notifies only while the
 * achievements scene is active. The handle class passes its fixed count on to the registry.
 */
#include "achievements/achievements_observer.h"

#include "achievements/achievement_element.h"

namespace aw {

void AchievementsObserver::start() {
    AchievementsControl::Instance->AddObserver(*this);
    InitAllUnlockEvents();
}

void AchievementsObserver::onDestroy() {
    if (AchievementsControl::Instance) AchievementsControl::Instance->RemoveObserver(*this);
}

void AchievementsObserver::InitAllUnlockEvents() {
    UnlockAchievementEvent.push_back([this] { SoundPlay(); });
    UnlockAchievementEvent.push_back([this] { AnimationPlay(); });
}

void AchievementsObserver::SoundPlay() {
    achievementUnlockSound->play();
}

void AchievementsObserver::AnimationPlay() {
    if (AchievementElement* element = elementOf(achievement)) element->Fade();
}

void AchievementsObserver::OnUpdate(const platform::Template& achievementTemplate, int) {
    // Kept before the handlers run, since they take no argument and AnimationPlay reads the
    // template from this field.
    achievement = achievementTemplate;
    for (auto& handler : UnlockAchievementEvent) handler();
}

void AchievementsObserver::OnProgressUpdate(const platform::Template&, int) {}

void ProgressAchievementHandle::AddProgress(ProgressAchievement& a) {
    AchievementsControl::Instance->AddProgressAchievement(a, countProgress);
}

void ProgressAchievementHandle::AddProgress(int id) {
    AchievementsControl::Instance->AddProgressAchievementByID(id, countProgress);
}

}  // namespace aw
