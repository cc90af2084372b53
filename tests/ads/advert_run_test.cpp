// The whole program, headless, with each fixed advert outcome: the shop advert, the continue and
// the bonus offer answered by the pilot.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/io/log.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/save_on_disk.h"
#include "support/temp_dir.h"

namespace {

struct Outcome {
    const char* ads;
    int shopReward;
    const char* result;  // the result the advert ends with; none: no advert is shown
};
constexpr Outcome kOutcomes[] = {
    {"finish", 4, "Finished"}, {"skip", 2, "Skipped"}, {"fail", 0, "Failed"}, {"none", 0, nullptr}};

// Runs the program with this advert outcome in `scene` (headless, seed 5, 480 frames unless
// `options` says otherwise) and returns its report.
nlohmann::json run(const TempDir& dir, const char* ads, int scene, const std::string& script,
                   std::vector<std::string> options = {"--seed", "5", "--frames", "480"}) {
    std::string scriptFile = dir.file("script.txt"), report = dir.file("report.json");
    TempDir::write(scriptFile, script);
    std::vector<std::string> args{"--headless",     "--scene",  std::to_string(scene),
                                  "--ads",          ads,        "--data-dir",
                                  dir.file("data"), "--script", scriptFile,
                                  "--report",       report};
    args.insert(args.end(), options.begin(), options.end());
    EXPECT_EQ(runGame(args), 0);
    return nlohmann::json::parse(TempDir::read(report));
}

int shownIn(const nlohmann::json& r) {
    return r["ads"]["shown"]["video"].get<int>() + r["ads"]["shown"]["rewardedVideo"].get<int>();
}

aw::SavedStatus savedIn(const TempDir& dir) {
    return savedAt(dir.file("data") + "/save.dat");
}

TEST(AdvertRunTest, TheShopAdvertBanksExactlyItsRewardAndTheShopRunsOn) {
    const QuietLog quiet;
    for (const Outcome& o : kOutcomes) {
        TempDir dir;
        auto r = run(dir, o.ads, 3, "0.3 tap Ads\n");
        EXPECT_EQ(r["errors"], 0) << o.ads;
        EXPECT_EQ(r["shop"]["balance"], o.shopReward) << o.ads;
        EXPECT_EQ(savedIn(dir).saveHighscore, o.shopReward) << o.ads;
        EXPECT_EQ(r["time_scale"], 1.0) << o.ads;
        EXPECT_EQ(shownIn(r), o.result ? 1 : 0) << o.ads;
        for (const char* kind : {"Finished", "Skipped", "Failed"})
            EXPECT_EQ(r["ads"]["results"][kind], o.result && std::string(kind) == o.result ? 1 : 0) << o.ads;
    }
}

TEST(AdvertRunTest, OnlyAContinueWatchedToTheEndGoesBackToPlay) {
    const QuietLog quiet;
    for (const Outcome& o : kOutcomes) {
        TempDir dir;
        auto r = run(dir, o.ads, 2, "0.3 tap Continue\n");
        EXPECT_EQ(r["errors"], 0) << o.ads;
        bool finished = std::string(o.ads) == "finish";
        EXPECT_EQ(r["scene"], finished ? 1 : 2) << o.ads;
        EXPECT_EQ(r["jaVisto"], finished) << o.ads;
        EXPECT_EQ(r["time_scale"], 1.0) << o.ads;
        EXPECT_EQ(r["ads"]["shown"]["rewardedVideo"], o.result ? 1 : 0) << o.ads;
        EXPECT_EQ(r["ads"]["shown"]["video"], 0) << o.ads;
    }
}

TEST(AdvertRunTest, ThePilotAnswersABonusOfferAndPlayGoesOnAfterItsAdvert) {
    const QuietLog quiet;
    for (const Outcome& o : kOutcomes) {
#ifdef __EMSCRIPTEN__
        // A run under node takes a minute: the browser build tries the one outcome.
        if (std::string(o.ads) != "finish") continue;
#endif
        TempDir dir;
        // 75 s of play with the network on: with seed 12 the first bonus object comes after
        // about a minute, the pilot destroys it and says yes.
        auto r =
            run(dir, o.ads, 1, "", {"--autoplay", "--network", "on", "--seed", "12", "--frames", "4500"});
        EXPECT_EQ(r["errors"], 0) << o.ads;
        EXPECT_EQ(r["scene"], 1) << o.ads;
        EXPECT_EQ(r["time_scale"], 1.0) << o.ads;
        EXPECT_EQ(shownIn(r), o.result ? 1 : 0) << o.ads;
        if (o.result) {
            EXPECT_EQ(r["ads"]["results"][o.result], 1) << o.ads;
        }
    }
}

}  // namespace
