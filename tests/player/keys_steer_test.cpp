// The whole program, headless, in the game scene, steered by keys and a gamepad through the
// joystick's path.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>

#include "platform/io/log.h"
#include "support/class_state.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

nlohmann::json run(const std::string& script, int frames) {
    TempDir dir;
    std::string file = dir.file("steer.txt"), report = dir.file("report.json");
    TempDir::write(file, script);
    // The pause and the rest of the class-wide state outlive a run; every run here starts from
    // them as a program does.
    resetClassWideState();
    const QuietLog quiet;
    int status = runGame({"--headless", "--scene", "1", "--frames", std::to_string(frames), "--seed", "3",
                          "--data-dir", dir.file("data"), "--script", file, "--report", report});
    EXPECT_EQ(status, 0);
    return nlohmann::json::parse(TempDir::read(report));
}

// The ship starts at (0, -6.4) and the joystick moves it 8 units a second at full deflection:
// 0.16 a physics step of 0.02 s. Input fed in a frame acts from the next frame's physics steps;
// 30 frames of 1/60 s hold 25 steps, all after the first frame.
TEST(KeysSteerTest, KeysAndThePadMoveTheShipAsAKnobAtTheirDeflection) {
    constexpr double kStep = 8.0 * 0.02, kStartY = -6.4;
    const double diagonal = 25 * kStep / std::sqrt(2.0);
    struct Case {
        const char* what;
        const char* script;
        double x, y;
        const char* source;  // nullptr: nothing moved the ship
    } cases[] = {
        {"right arrow, full speed", "0 key right down\n", 25 * kStep, kStartY, "keys"},
        {"W and A, a diagonal of length 1", "0 key w down\n0 key a down\n", -diagonal, kStartY + diagonal,
         "keys"},
        {"D let go after 10 steps", "0 key d down\n0.2 key d up\n", 10 * kStep, kStartY, "keys"},
        {"stick at half deflection, half speed", "0 pad connect\n0 pad axis leftx 0.6\n", 12.5 * kStep,
         kStartY, "pad"},
        {"stick up and right (y grows downwards)", "0 pad connect\n0 pad axis leftx 1\n0 pad axis lefty -1\n",
         diagonal, kStartY + diagonal, "pad"},
        {"d-pad up", "0 pad connect\n0 pad button dpad_up down\n", 0.0, kStartY + 25 * kStep, "pad"},
        {"stick inside its dead zone", "0 pad connect\n0 pad axis leftx 0.19\n", 0.0, kStartY, nullptr},
        {"keys while paused by P", "0 key p down\n0 key p up\n0.1 key right down\n", 0.0, kStartY, nullptr},
        {"keys while paused by Start", "0 pad connect\n0 pad button start down\n0.1 pad axis leftx 1\n", 0.0,
         kStartY, nullptr},
        // A touch steers first: three units to the right, while Left is held.
        {"a touch over the keys", "0 down 225 400\n0 key left down\n0.05 move 345 400\n", 23 * kStep, kStartY,
         "touch"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto r = run(c.script, 30);
        EXPECT_EQ(r["errors"], 0);
        EXPECT_NEAR(static_cast<double>(r["ship"]["x"]), c.x, 1e-4);
        EXPECT_NEAR(static_cast<double>(r["ship"]["y"]), c.y, 1e-4);
        if (c.source)
            EXPECT_EQ(r["joystick"]["source"], c.source);
        else
            EXPECT_TRUE(r["joystick"]["source"].is_null());
        // The knob and its base show only for a touch.
        EXPECT_EQ(r["joystick"]["shown"], c.source && std::string(c.source) == "touch");
    }
}

TEST(KeysSteerTest, HeldRightTheShipStopsAtTheSameRightBoundAsADrag) {
    auto keys = run("0 key right down\n1 key right up\n", 120);
    auto drag = run("0 down 100 400\n0.05 move 445 400\n", 120);
    double bound = drag["ship"]["x"];
    EXPECT_GT(bound, 1.0);
    EXPECT_LT(bound, 8.0);  // the drag was stopped by the bound, well short of 8 units
    EXPECT_NEAR(static_cast<double>(keys["ship"]["x"]), bound, 1e-5);
    EXPECT_NEAR(static_cast<double>(keys["ship"]["y"]), -6.4, 1e-5);
}

}  // namespace
