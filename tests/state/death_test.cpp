#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/tally.h"
#include "player/track_player.h"
#include "state/save_file.h"
#include "support/game_fixture.h"
#include "ui/ui_manager.h"

using namespace aw;
using Status = GameManager::Status;

namespace {

class DeathTest : public GameTest {
  protected:
    GameManager& gm() { return *GameManager::instance; }
    UIManager& ui() { return *UIManager::instance; }
    StatusP& status() { return ship().require<StatusP>(); }
    bool hpShown() {
        return engine.find(name::kHp)->require<platform::UiImage>().enabled() &&
               engine.find(name::kBaseHp)->require<platform::UiImage>().enabled();
    }
};

TEST_F(DeathTest, TheFirstDeathRevivesInPlaceAndTheSecondEndsTheRun) {
    enterGame();
    ship().transform().setPosition({1.5f, -2.f, 0.f});
    status().currentHp = -2;
    ui().laser = true;
    gm().Dead();
    EXPECT_TRUE(gm().vidaExtra);
    EXPECT_EQ(status().currentHp, 1);  // the stored full hit points
    EXPECT_TRUE(hpShown());
    EXPECT_FALSE(ui().laser);
    EXPECT_EQ(ship().transform().position().x, 1.5f);  // revived where it died, not spawned again
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kGame);

    status().currentHp = 0;
    ui().laser = true;
    gm().Dead();
    EXPECT_FALSE(ui().laser);  // cleared after the scene change was asked for, in the same call
    // The game-over scene waits for the wreck's blast: it loads a second of game time later.
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
    seconds(ShipFeedback::kGameOverHoldSeconds);
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
}

TEST_F(DeathTest, ADeathAfterAContinueGoesStraightToGameOver) {
    enterGame();
    gm().vidaExtra = true;  // a continue: both run flags are set
    gm().Dead();
    seconds(ShipFeedback::kGameOverHoldSeconds);  // the wreck's blast first
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
}

// A storage fault as the ship dies: the failed save is reported, and the death still revives the
// ship (with its own full hit points when the save cannot be read either) or ends the run.
TEST_F(DeathTest, AFailedSaveIsReportedAndTheDeathStillCounts) {
    enterGame();
    status().maxHp = 7;
    std::filesystem::remove(dir.file("save.dat"));
    std::filesystem::create_directory(dir.file("save.dat"));  // neither written nor read any more
    ui().laser = true;
    status().currentHp = 0;
    uint64_t errors = engine.errorCount();
    gm().Dead();
    EXPECT_GE(engine.errorCount(), errors + 2);  // the save and the reread of the hit points
    EXPECT_TRUE(gm().vidaExtra);
    EXPECT_EQ(status().currentHp, 7);
    EXPECT_FALSE(ui().laser);
    status().currentHp = 0;
    gm().Dead();
    seconds(ShipFeedback::kGameOverHoldSeconds);  // the wreck's blast first
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
}

}  // namespace
