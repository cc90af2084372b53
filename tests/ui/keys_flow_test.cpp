// The whole program, headless, through its screens by keys or a gamepad alone: no pointer
// event at all.
#include <gtest/gtest.h>

#include <map>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>

#include "platform/io/log.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

// The walk: the first press shows the focus (on PLAY), SHOP, one BUY (hit points, the first of
// the shop page), back to the menu, ACHIEVEMENTS and back, PLAY, then a pause of one second and
// RESUME from the pause panel.
const char* const kWalk[][2] = {
    {"0.5", "down"}, {"1.0", "down"},  {"1.5", "press"},  {"3.2", "press"},
    {"3.7", "back"}, {"5.0", "down"},  {"5.2", "down"},   {"6.0", "press"},
    {"7.5", "back"}, {"9.0", "press"}, {"12.0", "pause"}, {"13.0", "press"},
};

// Each press as a key's or a pad button's line pair, down and up 50 ms later.
std::string walkScript(bool pad) {
    const std::map<std::string, std::string> keys = {
        {"down", "key down"}, {"press", "key enter"}, {"back", "key escape"}, {"pause", "key p"}};
    const std::map<std::string, std::string> buttons = {{"down", "pad button dpad_down"},
                                                        {"press", "pad button a"},
                                                        {"back", "pad button b"},
                                                        {"pause", "pad button start"}};
    std::ostringstream out;
    if (pad) out << "0 pad connect\n";
    for (auto& [time, what] : kWalk) {
        const std::string& line = (pad ? buttons : keys).at(what);
        out << time << " " << line << " down\n" << std::stod(time) + 0.05 << " " << line << " up\n";
    }
    return out.str();
}

struct Played {
    int status;
    nlohmann::json report;
};

int runs = 0;

// A run of `frames` frames with a fresh data folder of its own under `dir`.
Played play(const TempDir& dir, std::vector<std::string> extra, int frames = 900) {
    ++runs;
    std::string report = dir.file("report-" + std::to_string(runs) + ".json");
    std::vector<std::string> args = {"--headless", "--frames",   std::to_string(frames),
                                     "--seed",     "7",          "--network",
                                     "off",        "--data-dir", dir.file("data-" + std::to_string(runs)),
                                     "--report",   report};
    args.insert(args.end(), extra.begin(), extra.end());
    const QuietLog quiet;
    int status = runGame(args);
    return {status, nlohmann::json::parse(TempDir::read(report))};
}

TEST(KeysFlowTest, KeysOrAPadWalkTheMenusShopAchievementsPlayAndThePause) {
    for (bool pad : {false, true}) {
        SCOPED_TRACE(pad ? "pad" : "keys");
        TempDir dir;
        std::string script = dir.file("walk.txt"), recording = dir.file("walk.rec");
        TempDir::write(script, walkScript(pad));
        Played r = play(dir, {"--reset-save", "--script", script, "--record", recording});
        ASSERT_EQ(r.status, 0);
        EXPECT_EQ(r.report["errors"], 0);
        EXPECT_EQ(r.report["scene_loads"], nlohmann::json::parse("[0, 3, 0, 4, 0, 1]"));
        EXPECT_EQ(r.report["shop"]["hp"], 2);  // one buy of 30 points
        EXPECT_EQ(r.report["shop"]["dano"], 1);
        EXPECT_EQ(r.report["shop"]["balance"], 10000 - 30);
        // Paused for one second, then resumed.
        EXPECT_EQ(r.report["time_scale"], 1.0);
        EXPECT_NEAR(static_cast<double>(r.report["elapsed"]) - static_cast<double>(r.report["game_time"]),
                    1.0, 1e-6);

        // The recording replays to the same run.
        Played replay = play(dir, {"--reset-save", "--script", recording});
        ASSERT_EQ(replay.status, 0);
        for (const char* field : {"scene_loads", "shop", "game_time", "ship", "score", "joystick"})
            EXPECT_EQ(replay.report[field], r.report[field]) << field;
    }
}

TEST(KeysFlowTest, EscapeClosesTheSettingsBarOnTheMenuAndASliderStepsByKeys) {
    TempDir dir;
    std::string script = dir.file("settings.txt");
    // Show the focus on PLAY, Tab to the settings button (bottom right, after the four menu
    // buttons), open the bar, step up into it (the effects' slider, its lower row) and turn the
    // effects down twice, then close the bar with Escape. Left once more then reaches no slider.
    TempDir::write(script,
                   "0.5 key down down\n0.55 key down up\n"
                   "0.6 key tab down\n0.65 key tab up\n0.7 key tab down\n0.75 key tab up\n"
                   "0.8 key tab down\n0.85 key tab up\n0.9 key tab down\n0.95 key tab up\n"
                   "1.0 key enter down\n1.05 key enter up\n"
                   "1.8 key up down\n1.85 key up up\n"
                   "2.0 key left down\n2.05 key left up\n2.2 key left down\n2.25 key left up\n"
                   "2.5 key escape down\n2.55 key escape up\n"
                   "3.2 key left down\n3.25 key left up\n");
    Played r = play(dir, {"--reset-save", "--script", script}, 240);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.report["errors"], 0);
    EXPECT_EQ(r.report["scene_loads"], nlohmann::json::parse("[0]"));
    EXPECT_NEAR(static_cast<double>(r.report["settings"]["FXVolume"]), 0.75 - 2 * 0.05, 1e-6);
    EXPECT_NEAR(static_cast<double>(r.report["settings"]["MusicVolume"]), 0.75, 1e-6);
}

}  // namespace
