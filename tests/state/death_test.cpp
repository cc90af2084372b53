#include "player/track_player.h"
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
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
}

TEST_F(DeathTest, ADeathAfterAContinueGoesStraightToGameOver) {
    enterGame();
    gm().vidaExtra = true;  // a continue: both run flags are set
    gm().Dead();
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
}

TEST_F(DeathTest, AFailedSaveLeavesTheRunAsItWas) {
    enterGame();
    std::filesystem::create_directory(dir.file("save.dat.tmp." + std::to_string(::getpid())));
    ui().laser = true;
    status().currentHp = 0;
    EXPECT_THROW(gm().Dead(), std::exception);
    EXPECT_FALSE(gm().vidaExtra);
    EXPECT_TRUE(ui().laser);
    EXPECT_EQ(status().currentHp, 0);
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
}

}  // namespace
