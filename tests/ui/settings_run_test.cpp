// The whole program, headless, at the menu: the settings bar driven by a script, then a restart.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/io/log.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

nlohmann::json run(const TempDir& dir, const std::string& script, int frames) {
    std::string file = dir.file("script.txt"), report = dir.file("report.json");
    TempDir::write(file, script);
    EXPECT_EQ(runGame({"--headless", "--frames", std::to_string(frames), "--seed", "2", "--data-dir",
                       dir.file("data"), "--script", file, "--report", report}),
              0);
    return nlohmann::json::parse(TempDir::read(report));
}

TEST(SettingsRunTest, ScriptedSwitchesAndSlidersAreRememberedAcrossARestart) {
    const QuietLog quiet;
    TempDir dir;
    // Open the bar, switch the music off and the effects off and on, drag the music volume to
    // its left end, then close the bar.
    auto r = run(dir,
                 "0.3 tap Settings\n"
                 "0.8 tap Som\n"
                 "1.0 tap FX\n"
                 "1.2 tap FX\n"
                 "1.4 down 200 122\n"
                 "1.5 move 20 122\n"
                 "1.6 up\n"
                 "1.8 tap Settings\n",
                 150);
    EXPECT_EQ(r["errors"], 0);
    EXPECT_EQ(r["settings"]["Som"], 0);
    EXPECT_EQ(r["settings"]["FX"], 1);
    EXPECT_EQ(r["settings"]["MusicVolume"], 0.0);
    EXPECT_EQ(r["audio"]["music_muted"], true);
    EXPECT_EQ(r["audio"]["fx_muted"], false);
    EXPECT_EQ(r["audio"]["music_volume"], 0.0);

    // Started again: the music stays off, and one tap on its switch brings it back.
    r = run(dir, "", 10);
    EXPECT_EQ(r["audio"]["music_muted"], true);
    EXPECT_EQ(r["audio"]["music_playing"], false);
    r = run(dir, "0.3 tap Settings\n0.8 tap Som\n", 60);
    EXPECT_EQ(r["settings"]["Som"], 1);
    EXPECT_EQ(r["audio"]["music_muted"], false);
    EXPECT_EQ(r["audio"]["music_playing"], true);
    EXPECT_EQ(r["audio"]["music_volume"], 0.0);
}

}  // namespace
