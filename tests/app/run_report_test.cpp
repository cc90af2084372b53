// The run report counts what happened in its own run: counts left by an earlier run in the same
// process (a test program runs the game many times) do not show.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "combat/tally.h"
#include "platform/io/log.h"
#include "player/laser.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

TEST(RunReportTest, ANewRunStartsItsCountsFromNothing) {
    aw::CombatTally::kills = aw::CombatTally::deaths = aw::CombatTally::ships = aw::CombatTally::asteroids =
        aw::CombatTally::bonus = aw::CombatTally::consumables = 500;
    aw::Laser::hits = 500;
    const QuietLog quiet;
    TempDir dir;
    std::string report = dir.file("report.json");
    ASSERT_EQ(runGame({"--headless", "--scene", "1", "--frames", "150", "--seed", "7", "--network", "off",
                       "--data-dir", dir.file("data"), "--report", report}),
              0);
    auto r = nlohmann::json::parse(TempDir::read(report));
    // Two and a half seconds of an untouched game: a ship or two and a rock, nothing killed, no beam.
    EXPECT_EQ(r["kills"], 0);
    EXPECT_EQ(r["deaths"], 0);
    EXPECT_GE(static_cast<int>(r["spawned"]["ships"]), 1);
    EXPECT_LE(static_cast<int>(r["spawned"]["ships"]), 2);
    EXPECT_LE(static_cast<int>(r["spawned"]["asteroids"]), 2);
    EXPECT_EQ(r["spawned"]["bonus"], 0);
    EXPECT_LE(static_cast<int>(r["spawned"]["consumables"]), 2);
    EXPECT_EQ(r["laser_hits"], 0);
}

}  // namespace
