// The built-in pilot plays the game scene through the pointer alone.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "combat/combat_fixture.h"
#include "platform/io/log.h"
#include "player/pilot.h"
#include "scenes/combat_templates.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

TEST(PilotTest, AMinuteOfPlayKillsAndKeepsTheFieldBounded) {
    const QuietLog quiet;
    TempDir dir;
    std::string report = dir.file("report.json");
    ASSERT_EQ(runGame({"--headless", "--scene", "1", "--autoplay", "--frames", "3600", "--seed", "7",
                       "--network", "off", "--data-dir", dir.file("data"), "--report", report}),
              0);
    auto r = nlohmann::json::parse(TempDir::read(report));
    EXPECT_EQ(r["errors"], 0);
    EXPECT_GE(static_cast<int>(r["kills"]), 10);
    EXPECT_EQ(r["spawned"]["ships"], 30);
    EXPECT_EQ(r["spawned"]["bonus"], 0);
    int live = 0;
    for (auto& [tag, n] : r["live"].items()) live += static_cast<int>(n);
    EXPECT_LE(live, 30);
    // It fires the special when it is charged, and lines the beam up with what it can burn.
    EXPECT_GE(static_cast<int>(r["audio"]["laser_plays"]), 1);
    EXPECT_GT(static_cast<int>(r["laser_hits"]), 30);
    // The pilot steers: the ship has left the middle where it started.
    EXPECT_NE(static_cast<double>(r["ship"]["x"]), 0.0);
}

}  // namespace

namespace {

using aw::combatTemplates;
using platform::GameObject;

// Where the pilot flies when one shot or rock comes, in the game scene without its spawners: the
// ship starts in the middle, lasting for the test; what comes is placed relative to it.
struct ChoiceCase {
    const char* name;
    bool pilot;   // the pilot at the controls (else the finger stays off)
    float shotX;  // an enemy shot falling from 4 units above the ship, this far aside (NaN: none)
    float rockX;  // a rock near the top of the view, this far aside (NaN: none)
    bool hit;     // the ship is hit
    bool kill;    // the rock is shot down
};

void PrintTo(const ChoiceCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr float kNone = std::numeric_limits<float>::quiet_NaN();

class PilotChoiceTest : public CombatTest, public testing::WithParamInterface<ChoiceCase> {};

TEST_P(PilotChoiceTest, ItKeepsOutOfTheWayOfShotsAndLinesItsGunsUpUnderRocks) {
    const ChoiceCase& c = GetParam();
    enterQuietGame();
    aw::StatusP& hull = status();
    hull.currentHp = hull.maxHp = 1000;
    // A shot that meets the ship takes the hull points of the first enemy ship; this one stands far
    // off the field, out of the pilot's sight and the guns' reach.
    foe(aw::tag::kEnemy, 1000, 1, 1, {40.f, 0.f, 0.f});
    if (c.pilot) aw::startPilot(engine);
    framesWithInput(30);  // the finger lands and the ship settles at its height
    const platform::Vec3 at = ship().transform().position();
    const platform::Rect view = platform::Camera::main()->viewRect();
    aw::CombatTally::reset();
    if (!std::isnan(c.rockX))
        engine.spawn(combatTemplates().asteroids.at(0), {at.x + c.rockX, view.y + view.h - 2.f, 0.f}, 0.f);
    platform::Ref<GameObject> shot;
    if (!std::isnan(c.shotX))
        shot = &engine.spawn(combatTemplates().shotEnemy, {at.x + c.shotX, at.y + 4.f, 0.f}, -90.f);
    float closest = 1e9f;  // the nearest the shot came across while level with the ship
    for (int i = 0; i < 4 * 60; ++i) {
        framesWithInput(1);
        if (!shot) continue;
        const platform::Vec3 s = ship().transform().position(), p = shot->transform().position();
        if (std::fabs(p.y - s.y) < 1.f) closest = std::min(closest, std::fabs(p.x - s.x));
    }
    EXPECT_EQ(hull.currentHp < 1000, c.hit);
    EXPECT_EQ(aw::CombatTally::kills, c.kill ? 1 : 0);
    // The pilot keeps a shot well clear of the hull, never a graze.
    if (c.pilot && !std::isnan(c.shotX)) {
        EXPECT_GT(closest, 0.8f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, PilotChoiceTest,
    testing::Values(
        // Left alone, the ship takes the shot: it falls true.
        ChoiceCase{"NoPilotShotStraightOn", false, 0.f, kNone, true, false},
        ChoiceCase{"ShotStraightOn", true, 0.f, kNone, false, false},
        ChoiceCase{"ShotJustLeft", true, -0.5f, kNone, false, false},
        ChoiceCase{"ShotJustRight", true, 0.5f, kNone, false, false},
        ChoiceCase{"RockAheadRight", true, kNone, 3.f, false, true},
        ChoiceCase{"RockAheadLeft", true, kNone, -3.f, false, true},
        // The way to the rock crosses the shot's path: the ship waits for it or goes round it.
        ChoiceCase{"ShotOnTheWayToTheRock", true, 2.f, 3.f, false, true},
        ChoiceCase{"ShotOnTheWayToTheRockLeft", true, -2.f, -3.f, false, true}),
    [](const testing::TestParamInfo<ChoiceCase>& info) { return std::string(info.param.name); });

}  // namespace
