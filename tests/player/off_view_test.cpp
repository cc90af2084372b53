// What flies out of the view is removed once nothing beyond it can still meet it: a shot fired from
// the ship at the top edge lives on to hit an enemy entering from above.
#include "combat/combat_fixture.h"
#include "player/mechanics.h"
#include "scenes/combat_templates.h"

using namespace aw;
using platform::GameObject;

namespace {

class OffViewTest : public CombatTest {};

// An enemy just sent by a spawner above the view, and a shot born just below the top edge (it
// leaves the view before they meet) or just above it (it is never seen).
TEST_F(OffViewTest, AShotFiredAtTheTopEdgeHitsAnEnemyEnteringAbove) {
    enterQuietGame();
    const platform::Rect view = platform::Camera::main()->viewRect();
    const float top = view.y + view.h;
    for (float born : {top - 0.5f, top + 0.4f}) {
        SCOPED_TRACE(born);
        CombatTally::reset();
        platform::Ref<GameObject> enemy(
            &engine.spawn(combatTemplates().enemies.at(0), {0.f, top + 1.2f, 0.f}, 0.f));
        platform::Ref<GameObject> shot(&engine.spawn(combatTemplates().shotPlayer, {0.f, born, 0.f}, 0.f));
        frames(1);
        EXPECT_TRUE(shot) << "removed in the frame it was born";
        frames(30);
        EXPECT_EQ(CombatTally::kills, 1);
        if (enemy) engine.destroy(*enemy);
        frames(1);
    }
}

TEST_F(OffViewTest, WhatFliesAwayBeyondTheReachIsRemovedAndNothingSooner) {
    enterQuietGame();
    const platform::Rect view = platform::Camera::main()->viewRect();
    const float top = view.y + view.h, reach = kOffViewReach;
    struct Case {
        platform::Vec3 at;
        bool kept;  // after its first frame
    };
    for (const Case& c : {Case{{0.f, top + 0.5f, 0.f}, true}, Case{{0.f, top + reach - 1.f, 0.f}, true},
                          Case{{0.f, top + reach + 1.f, 0.f}, false}}) {
        SCOPED_TRACE(std::to_string(c.at.x) + ", " + std::to_string(c.at.y));
        platform::Ref<GameObject> shot(&engine.spawn(combatTemplates().shotPlayer, c.at, 0.f));
        frames(1);
        EXPECT_EQ(static_cast<bool>(shot), c.kept);
        // Every shot flying away is gone once it is past the reach.
        frames(60);
        EXPECT_FALSE(shot);
    }
}

}  // namespace
