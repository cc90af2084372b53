// The whole program, headless, started in the game scene and steered by a script.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/io/log.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

TEST(ShipRunTest, ScriptedDragMovesTheShipRightAtFullSpeed) {
    const QuietLog quiet;
    TempDir dir;
    std::string script = dir.file("drag.txt"), report = dir.file("report.json");
    // Down at the centre, then three world units (120 pixels) to the right, held.
    TempDir::write(script,
                   "0.0 down 225 400\n"
                   "0.05 move 345 400\n");
    // 0.5 s of frames (25 physics steps of 0.02 s). The touch begins in frame 1; the move
    // applies in frame 3 (elapsed 0.05 s), after that frame's physics steps.
    ASSERT_EQ(runGame({"--headless", "--scene", "1", "--frames", "30", "--seed", "3", "--data-dir",
                       dir.file("data"), "--script", script, "--report", report}),
              0);
    auto r = nlohmann::json::parse(TempDir::read(report));
    EXPECT_EQ(r["errors"], 0);
    ASSERT_TRUE(r["ship"].is_object());
    // The drag acts in the 23 physics steps from 0.06 s to 0.5 s, at 8 units a second.
    double x = r["ship"]["x"];
    EXPECT_NEAR(x, 8.0 * 0.02 * 23, 1e-3);
    EXPECT_NEAR(static_cast<double>(r["ship"]["y"]), -6.4, 1e-5);
    EXPECT_NEAR(static_cast<double>(r["joystick"]["knob"][0]), 1.0, 1e-5);
    EXPECT_NEAR(static_cast<double>(r["joystick"]["knob"][1]), 0.0, 1e-5);
    EXPECT_EQ(r["joystick"]["shown"], true);
    EXPECT_EQ(r["ship"]["currentHp"], 1);
}

TEST(ShipRunTest, BadOptionsAndScriptLinesExitWithStatusTwo) {
    const QuietLog quiet;
    TempDir dir;
    std::string script = dir.file("bad.txt");
    TempDir::write(script, "0.0 down 225\n");
    EXPECT_EQ(runGame({"--headless", "--frames", "x"}), 2);
    EXPECT_EQ(runGame({"--headless", "--scene", "9", "--data-dir", dir.file("data")}), 2);
    EXPECT_EQ(runGame({"--headless", "--frames", "1", "--data-dir", dir.file("data"), "--script", script}),
              2);
}

}  // namespace
