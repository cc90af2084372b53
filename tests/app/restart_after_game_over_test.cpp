// --restart-after-game-over: a long unattended run plays run after run.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <vector>

#include "platform/io/log.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

TEST(RestartAfterGameOverTest, EachGameOverStartsTheGameSceneAgainAfterTwoSeconds) {
    struct Case {
        bool restart;
        std::vector<int> loads;
    } cases[] = {{true, {2, 1}}, {false, {2}}};
    for (const Case& c : cases) {
        const QuietLog quiet;
        TempDir dir;
        std::string report = dir.file("report.json");
        // Starting on the game-over screen: 2 s is 120 frames.
        std::vector<std::string> args{"--headless", "--scene", "2",          "--frames",       "150",
                                      "--seed",     "3",       "--data-dir", dir.file("data"), "--report",
                                      report};
        if (c.restart) args.push_back("--restart-after-game-over");
        ASSERT_EQ(runGame(args), 0);
        auto r = nlohmann::json::parse(TempDir::read(report));
        EXPECT_EQ(r["errors"], 0);
        EXPECT_EQ(r["scene_loads"].get<std::vector<int>>(), c.loads) << c.restart;
    }
}

// The flag's old name stops the start and names the new one: a soak script left on it does not
// quietly run a single game.
TEST(RestartAfterGameOverTest, TheOldNameSaysItWasRenamed) {
    TempDir dir;
    ::testing::internal::CaptureStderr();
    const int status = runGame({"--headless", "--frames", "1", "--data-dir", dir.file("data"), "--replay"});
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_NE(err.find("--replay"), std::string::npos) << err;
    EXPECT_NE(err.find("renamed --restart-after-game-over"), std::string::npos) << err;
}

}  // namespace
