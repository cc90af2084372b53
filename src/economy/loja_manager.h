#pragma once
#include <string>

#include "economy/shop_texts.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"

namespace aw {

// The upgrade shop: spends the banked points on hit-point and damage levels. Keeps the page's
// level and cost texts current, turns the two decorative circles, and shows the too-few-points
// dialog when the balance does not cover a level.
class LojaManager : public platform::Behaviour {
  public:
    // The next level of either upgrade costs the current level times this.
    static constexpr int kCostPerLevel = shop::kCostPerLevel;
    // Each level bought feeds the upgrades achievement; two levels make one of its steps.
    static constexpr int kUpgradesAchievement = achievement_id::kStatus;
    static constexpr float kProgressPerLevel = 0.5050505f;
    // The circles turn at this many degrees a second (damage clockwise, hit points counter-clockwise).
    static constexpr float kCircleDegreesPerSecond = 10.f;
    static constexpr double kDialogShownSeconds = 2.0;
    static constexpr double kDialogClosingSeconds = 1.0;

    platform::Ref<platform::UiText> hpText;         // the current hit-point level
    platform::Ref<platform::UiText> hpPrecoText;    // the cost of the next hit-point level
    platform::Ref<platform::UiText> danoText;       // the current damage level
    platform::Ref<platform::UiText> danoPrecoText;  // the cost of the next damage level
    bool dialogOpen = false;                        // the too-few-points dialog routine runs
    // The texts are refreshed from the saved record when the page is new or the record changed.
    GameManager::SaveWatch levelsWatch;

    void update() override;

    // Buys one level of "hp" or "dano" when the balance covers it, else opens the dialog. The
    // lowered balance and the raised level are written in one save: either both are kept or neither.
    void Upgrade(const std::string& id);
    // Back to the menu.
    void Sair();
    // The too-few-points dialog: open, 2 s, close, 1 s.
    platform::Routine Cd();
};

}  // namespace aw
