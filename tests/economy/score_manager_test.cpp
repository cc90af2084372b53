#include "economy/score_manager.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "state/save_file.h"
#include "support/game_fixture.h"

using namespace aw;
using Status = GameManager::Status;

namespace {

class ScoreTest : public GameTest {
  protected:
    ScoreTest() {
        ScoreManager::score = 0;
        engine.loadSceneNow(scene::kMenu);
        frames(1);
    }
    ~ScoreTest() override { ScoreManager::score = 0; }

    ScoreManager& sm() { return *ScoreManager::instance; }
    GameManager& gm() { return *GameManager::instance; }
    void show(int index) {
        engine.loadScene(index);
        frames(2);
    }
    std::string saveFile() const { return dir.file("save.dat"); }
    int32_t storedBalance() {
        std::string b = TempDir::read(saveFile());
        return decodeSave(reinterpret_cast<const uint8_t*>(b.data()), b.size()).saveHighscore;
    }
    std::string textOf(const char* n) { return engine.find(n)->require<platform::UiText>().text; }
    // Notes the save as it is now, to tell later whether anything wrote it. A save is written
    // beside the file and renamed over it, so a write shows as another file; one made in place
    // shows in the time or the bytes. The file is held open meanwhile, so that its number cannot
    // be given to a file made later.
    void markSave() {
        heldSave = std::ifstream(saveFile(), std::ios::binary);
        ASSERT_TRUE(heldSave.is_open());
        marked = saveNow();
    }
    bool saveWrittenSinceMarked() { return saveNow() != marked; }

  private:
    struct SaveState {
        dev_t device = 0;
        ino_t number = 0;
        std::filesystem::file_time_type time{};
        std::string bytes;
        bool operator==(const SaveState&) const = default;
    };
    SaveState saveNow() {
        struct stat st {};
        EXPECT_EQ(::stat(saveFile().c_str(), &st), 0) << saveFile();
        return {st.st_dev, st.st_ino, std::filesystem::last_write_time(saveFile()),
                TempDir::read(saveFile())};
    }
    std::ifstream heldSave;
    SaveState marked;
};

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

    markSave();
    show(scene::kAchievements);
    EXPECT_EQ(ScoreManager::score, 120);
    EXPECT_FALSE(saveWrittenSinceMarked());

    show(scene::kMenu);
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(storedBalance(), 120);
    EXPECT_EQ(textOf(name::kHighScore), "120");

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
    std::filesystem::create_directory(saveFile() + ".tmp." +
                                      std::to_string(::getpid()));  // the save cannot be written
    show(scene::kMenu);
    EXPECT_GT(engine.errorCount(), 0u);
    EXPECT_EQ(ScoreManager::score, 50);
    EXPECT_EQ(storedBalance(), 0);
    std::filesystem::remove(saveFile() + ".tmp." + std::to_string(::getpid()));
    frames(2);
    EXPECT_EQ(ScoreManager::score, 0);
    EXPECT_EQ(storedBalance(), 50);  // banked once, not once per failed try
    EXPECT_EQ(textOf(name::kHighScore), "50");
}

}  // namespace
