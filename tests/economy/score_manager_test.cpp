/*
 * Checks how points earned in a run become a balance kept in the save file. Awards add to a static
 * score that outlives scene changes; showing the menu or the shop moves it into the balance,
 * saves, and clears it, but only once the save has succeeded. The tests therefore switch scenes
 * and then compare three places: the score in memory, the balance on disk and the text on screen.
 * Bytes appended to the save file reveal whether anything wrote it in between.
 */
#include "economy/score_manager.h"

#include <filesystem>
#include <string>

#include "support/game_fixture.h"
#include "support/save_on_disk.h"

using namespace aw;
using Status = GameManager::Status;

namespace {

class ScoreTest : public GameTest {
  protected:
    // Starting in the menu with one frame run gives the tests their manager instances before they
    // are used.
    ScoreTest() {
        engine.loadSceneNow(scene::kMenu);
        frames(1);
    }

    ScoreManager& sm() { return *ScoreManager::instance; }
    GameManager& gm() { return *GameManager::instance; }
    // The load is requested rather than done at once, so two frames are run to bring the scene in
    // and let it update.
    void show(int index) {
        engine.loadScene(index);
        frames(2);
    }
    std::string saveFile() const { return dir.file("save.dat"); }
    // Read back from disk, so it proves that a change was saved and not merely made in memory.
    int32_t storedBalance() { return savedAt(saveFile()).saveHighscore; }
    std::string textOf(const char* n) { return engine.find(n)->require<platform::UiText>().text; }
    // Marks the save file with bytes after its end record (which readers ignore and a write
    // drops), to tell later whether anything wrote it.
    void markSave() { TempDir::write(saveFile(), TempDir::read(saveFile()) + kMark); }
    // A file shorter than the mark counts as written; testing that first also keeps the
    // subtraction from wrapping below zero.
    bool saveWrittenSinceMarked() {
        std::string bytes = TempDir::read(saveFile());
        return bytes.size() < kMark.size() || bytes.substr(bytes.size() - kMark.size()) != kMark;
    }
    const std::string kMark = "unwritten";
};

// An award is worth one and a half times its points, and a half left over waits for the next one:
// 1 gives 1, the second 1 gives 1.5 + 0.5 = 2 for a total of 3, and the third brings 4. The
// largest award stops at the integer limit instead of overflowing.
TEST_F(ScoreTest, AwardsCarryTheBonusAndTheHalfPoint) {
    show(scene::kGame);
    struct Case {
        std::vector<int> awards;
        std::vector<int> totals;  // score after each award
    };
    for (const Case& c : std::vector<Case>{{{4}, {6}},
                                           {{5}, {7}},
                                           {{3}, {4}},
                                           {{1, 1}, {1, 3}},
                                           {{1, 1, 1}, {1, 3, 4}},
                                           {{0}, {0}},
                                           {{2147483647}, {2147483647}}}) {
        ScoreManager::score = 0;
        // The carried half must be cleared as well, or the half left by the award of 5 would turn
        // the next case's 4 into 5.
        sm().salveScore = 0.f;
        for (size_t i = 0; i < c.awards.size(); ++i) {
            sm().SetScore(c.awards[i]);
            EXPECT_EQ(ScoreManager::score, c.totals[i]) << "award " << i << " of " << c.awards[0];
        }
    }
}

TEST_F(ScoreTest, NoPointsAreEarnedInTheShop) {
    show(scene::kShop);
    sm().SetScore(10);
    EXPECT_EQ(ScoreManager::score, 0);
}

TEST_F(ScoreTest, TheRunIsBankedInTheMenuAndTheShopButNotInTheAchievements) {
    show(scene::kGame);
    sm().SetScore(80);  // 120 with the bonus
    frames(1);
    EXPECT_EQ(textOf(name::kScore), "120");
    show(scene::kGameOver);
    EXPECT_EQ(textOf(name::kScore), "120");

    // Marked after the game-over scene, so that the check covers the visit to the achievements
    // alone.
    markSave();
    show(scene::kAchievements);
    EXPECT_EQ(ScoreManager::score, 120);
    EXPECT_FALSE(saveWrittenSinceMarked());

    show(scene::kMenu);
    EXPECT_TRUE(saveWrittenSinceMarked());
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(storedBalance(), 120);
    EXPECT_EQ(textOf(name::kHighScore), "120");

    // A second run's 30 points are added to the 120 already banked rather than replacing them.
    ScoreManager::score = 30;
    show(scene::kShop);
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(storedBalance(), 150);
    EXPECT_EQ(textOf(name::kHighScore), "150");
}

TEST_F(ScoreTest, AMenuWithNoRunScoreWritesNothing) {
    markSave();
    show(scene::kMenu);
    frames(5);
    EXPECT_FALSE(saveWrittenSinceMarked());
}

// Neither call is followed by a Save here, so the stored values show that both save by themselves.
TEST_F(ScoreTest, CostsAndRewardsChangeTheBalanceAndAreSaved) {
    Status::highscore = 100;
    gm().Save();
    sm().TiraHighScore(90);
    EXPECT_EQ(storedBalance(), 10);
    sm().SetHighScoreAds(4);
    EXPECT_EQ(storedBalance(), 14);
}

TEST_F(ScoreTest, AFailedBankingSaveKeepsTheRunsPointsForTheNextTry) {
    show(scene::kGame);
    ScoreManager::score = 50;
    // A directory occupying the name of the save's temporary file makes the write fail while the
    // old save stays readable.
    std::filesystem::create_directory(saveFile() + ".tmp." +
                                      std::to_string(::getpid()));  // the save cannot be written
    show(scene::kMenu);
    EXPECT_GT(engine.errorCount(), 0u);
    EXPECT_EQ(ScoreManager::score, 50);
    EXPECT_EQ(storedBalance(), 0);
    const uint64_t errors = engine.errorCount();
    frames(5);
    EXPECT_EQ(engine.errorCount(), errors);  // tried once for this showing, not every frame
    std::filesystem::remove(saveFile() + ".tmp." + std::to_string(::getpid()));
    show(scene::kShop);  // the next showing tries again
    frames(1);
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(storedBalance(), 50);  // banked once, not once per failed try
    EXPECT_EQ(textOf(name::kHighScore), "50");
}

TEST_F(ScoreTest, TheMenuReadsTheSaveOnlyWhenItsSceneIsNewOrAfterASave) {
    show(scene::kMenu);
    EXPECT_EQ(textOf(name::kHighScore), "0");
    // Another program's change is not looked for every frame; an unreadable save is reported
    // once, not once a frame.
    TempDir::write(saveFile(), "not a save");
    const uint64_t errors = engine.errorCount();
    frames(5);
    EXPECT_EQ(engine.errorCount(), errors);
    // Sets the balance in memory and saves it, which also replaces the unreadable file.
    Status::highscore = 70;
    gm().Save();  // a save by this program: the text follows it
    frames(1);
    EXPECT_EQ(textOf(name::kHighScore), "70");
    EXPECT_EQ(engine.errorCount(), errors);
}

}  // namespace
