// The game scene's HUD: the steering hint until the ship is first steered, the extra life's icon
// while it is unspent, and the "LAST LIFE" word of the revive.
#include "ui/hud.h"
#include "player/joystick.h"
#include "support/game_fixture.h"

using namespace aw;

namespace {

class HudTest : public GameTest {
  protected:
    Hud& hud() { return *Hud::instance; }
    Joystick& joystick() { return engine.find(name::kMainCamera)->require<Joystick>(); }
    void newRun() {
        engine.loadScene(scene::kMenu);
        frames(2);
        engine.loadScene(scene::kGame);
        frames(2);
    }
};

TEST_F(HudTest, TheSteerHintShowsUntilTheShipIsFirstSteeredAndEveryRunAgain) {
    enterGame();
    EXPECT_TRUE(hud().hintShown());
    seconds(5.0);
    EXPECT_TRUE(hud().hintShown());  // a player who has not flown yet still needs it
    joystick().moveCharacter({0.f, 0.f});
    frames(1);
    EXPECT_FALSE(hud().hintShown());
    seconds(1.0);
    EXPECT_FALSE(hud().hintShown());
    newRun();
    EXPECT_TRUE(hud().hintShown());
}

TEST_F(HudTest, TheExtraLifeIconGoesWhenTheRevivesSpendsItAndComesBackOnANewRun) {
    enterGame();
    EXPECT_TRUE(hud().extraLifeShown());
    EXPECT_FALSE(hud().lastLifeShown());
    GameManager::instance->Dead();  // the first death: the extra life revives the ship
    frames(1);
    EXPECT_FALSE(hud().extraLifeShown());
    EXPECT_TRUE(hud().lastLifeShown());
    seconds(Hud::kLastLifeSeconds);
    EXPECT_FALSE(hud().lastLifeShown());
    EXPECT_FALSE(hud().extraLifeShown());

    // A continue goes back to play with the extra life spent: no icon, and nothing to announce.
    engine.loadScene(scene::kGame);
    frames(2);
    EXPECT_FALSE(hud().extraLifeShown());
    EXPECT_FALSE(hud().lastLifeShown());

    newRun();
    EXPECT_TRUE(hud().extraLifeShown());
    EXPECT_FALSE(hud().lastLifeShown());
}

}  // namespace
