#include "achievements/achievements_control.h"

#include "state/single_instance.h"

namespace aw {

void AchievementsControl::awake() {
    claimSingleInstance(*this, Instance);
}

void AchievementsControl::AddProgressAchievementByID(int idAchievement, float count) {
    if (received.size() < 100000) received.emplace_back(idAchievement, count);
}

}  // namespace aw
