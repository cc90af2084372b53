// The whole program: a level reached in one start is still there at the next.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "platform/io/log.h"
#include "support/game_run.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace {

TEST(AchievementsRunTest, ALevelReachedInOneStartIsThereAtTheNext) {
    const QuietLog quiet;
    TempDir dir;
    const std::string data = dir.file("data"), report = dir.file("report.json");
    auto run = [&](const char* scene, const char* frames) {
        EXPECT_EQ(runGame({"--headless", "--scene", scene, "--frames", frames, "--data-dir", data, "--report",
                           report}),
                  0);
        return nlohmann::json::parse(TempDir::read(report));
    };
    run("3", "1");  // the first start makes the save and the stored settings
    // One step short of bronze for the total play time, its accumulator about to step.
    auto settings = nlohmann::json::parse(TempDir::read(data + "/settings.json"));
    settings["TempoT"] = {{"float", 0.999}};
    settings["AchievementProgress1"] = 32;
    TempDir::write(data + "/settings.json", settings.dump());

    auto first = run("3", "70");  // past the first whole second
    EXPECT_EQ(first["errors"], 0);
    EXPECT_EQ(first["achievements"][1],
              (nlohmann::json{{"id", 1}, {"progress", 33}, {"level", 1}, {"unlocked", false}}));
    EXPECT_EQ(first["achievements"][5]["progress"], 1);

    auto next = run("0", "1");
    ASSERT_EQ(next["achievements"].size(), 6u);
    EXPECT_EQ(next["achievements"][1]["level"], 1);
    EXPECT_EQ(next["achievements"][1]["progress"], 33);
    EXPECT_EQ(next["achievements"][5]["progress"], 1);
    EXPECT_EQ(next["achievements"][0],
              (nlohmann::json{{"id", 0}, {"progress", 0}, {"level", 0}, {"unlocked", false}}));
}

}  // namespace
