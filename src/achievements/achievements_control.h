#pragma once
#include <utility>
#include <vector>

#include "platform/core/engine.h"

namespace aw {

// The achievement registry: a resident manager that turns the game's measurements into
// achievement progress. For now it is the entry point that progress reports reach: it keeps
// the calls it receives.
class AchievementsControl : public platform::Behaviour {
  public:
    static inline platform::Ref<AchievementsControl> Instance;

    void awake() override;
    void AddProgressAchievementByID(int idAchievement, float count);

    // The progress reports received, in order (id, count).
    std::vector<std::pair<int, float>> received;
};

}  // namespace aw
