// The built-in pilot plays the game scene through the pointer alone.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/io/log.h"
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
