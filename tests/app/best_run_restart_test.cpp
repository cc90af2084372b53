// The best run survives the program: a run played to its game over and back to the menu is the
// best that the next start, on the same data folder, reads and reports.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/io/log.h"
#include "state/best_file.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

nlohmann::json runWith(const TempDir& dir, std::vector<std::string> more) {
    const std::string report = dir.file("report.json");
    std::vector<std::string> args = {"--headless", "--seed",         "3",        "--network", "off",
                                     "--data-dir", dir.file("data"), "--report", report};
    args.insert(args.end(), more.begin(), more.end());
    EXPECT_EQ(runGame(args), 0);
    return nlohmann::json::parse(TempDir::read(report));
}

TEST(BestRunRestartTest, TheNextStartReadsAndReportsTheBestOfTheRunBefore) {
    const QuietLog quiet;
    TempDir dir;
    const std::string script = dir.file("play.txt");
    // PLAY, then the ship left alone until its second death; the game over returns to the menu.
    TempDir::write(script, "1.0 tap Start\n");
    auto first = runWith(dir, {"--script", script, "--frames", "7200"});
    ASSERT_EQ(first["scene_loads"], (nlohmann::json{0, 1, 2, 0}));
    const auto& best = first["best"];
    // The one run of a new save: its score is all that was banked, its kills all that were made.
    EXPECT_GT(best["score"].get<int>(), 0);
    EXPECT_EQ(best["score"], first["highscore"]);
    EXPECT_EQ(best["kills"], first["kills"]);
    EXPECT_GT(best["kills"].get<int>(), 0);
    // Its seconds: the game scene's, between PLAY (3 s in, with the menu's 2 s delay) and the game over.
    EXPECT_GT(best["seconds"].get<double>(), 10.0);
    EXPECT_LT(best["seconds"].get<double>(), 120.0 - 3.0);
    const std::string stored = TempDir::read(dir.file("data") + "/best.json");
    const aw::RunRecord kept = aw::decodeBest(stored);
    EXPECT_EQ(kept.score, best["score"].get<int>());
    EXPECT_EQ(kept.kills, best["kills"].get<int>());
    EXPECT_EQ(kept.seconds, best["seconds"].get<float>());

    // Started again on the same folder, at the menu: the report tells the same best (the menu's
    // text of it is ScreensTest's), and nothing rewrites it.
    auto again = runWith(dir, {"--frames", "30"});
    EXPECT_EQ(again["best"], best);
    EXPECT_EQ(again["errors"], 0);
    EXPECT_EQ(TempDir::read(dir.file("data") + "/best.json"), stored);
}

}  // namespace
