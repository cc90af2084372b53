// The whole way a player goes through the screens, by taps alone, with the real scenes.
#include "achievements/achievements_control.h"
#include "ads/ads_manager.h"
#include "audio/audio_manager.h"
#include "combat/combat_fixture.h"
#include "economy/score_manager.h"
#include "state/cenas_manager.h"
#include "ui/ui_manager.h"

using namespace aw;

namespace {

class ScreenFlowTest : public CombatTest {
  protected:
    template <class T>
    int live() {
        // Objects already marked for destruction are skipped, so a second manager that has removed
        // itself while still listed does not count as a duplicate.
        int n = 0;
        for (auto& o : engine.objects())
            if (!o->destroyRequested() && o->get<T>()) ++n;
        return n;
    }
    // After every frame: exactly one live instance of each resident manager.
    void checkedFrame() {
        frame();
        int counts[] = {live<CenasManager>(),       live<GameManager>(), live<ScoreManager>(),
                        live<AdsManager>(),         live<UIManager>(),   live<AudioManager>(),
                        live<AchievementsControl>()};
        // Faults are added up rather than asserted here, so a bad frame does not stop the run; the
        // test checks the total once at its end.
        for (int n : counts)
            if (n != 1) ++managerFaults;
    }
    void run(double s) {
        // The added 0.5 rounds to the nearest frame: 2.1 s gives 126 frames even if the product
        // falls just under 126.
        for (int i = 0; i < static_cast<int>(s * 60.0 + 0.5); ++i) checkedFrame();
    }
    void tap(const char* button) {
        auto at = platform::interfaceCentreOf(button);
        // A failed ASSERT leaves only this helper, so the calling test goes on and fails at its
        // next scene check.
        ASSERT_TRUE(at) << button;
        platform::Input::get().press(*at);
        checkedFrame();
        platform::Input::get().release();
        checkedFrame();
    }
    int managerFaults = 0;
};

TEST_F(ScreenFlowTest, MenuGameTwoDeathsGameOverMenuThenShopAndAchievementsAndBack) {
    engine.loadSceneNow(scene::kMenu);
    checkedFrame();
    tap(name::kStart);
    run(2.1);
    ASSERT_EQ(engine.activeScene(), scene::kGame);
    // The ship is left alone: the enemies end the run, the extra life first. A bonus offer holds
    // the fight until it is answered: the player says no.
    bool revived = false;
    for (int i = 0; i < 60 * 600 && engine.activeScene() == scene::kGame; ++i) {
        if (platform::interfaceCentreOf(name::kNao)) tap(name::kNao);
        checkedFrame();
        revived = revived || GameManager::instance->vidaExtra;
    }
    ASSERT_EQ(engine.activeScene(), scene::kGameOver);
    EXPECT_TRUE(revived);
    run(12.4);
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
    run(0.2);
    ASSERT_EQ(engine.activeScene(), scene::kMenu);
    EXPECT_FALSE(GameManager::instance->vidaExtra);

    for (const char* button : {name::kShop, name::kAchievs}) {
        run(0.1);
        tap(button);
        EXPECT_EQ(engine.activeScene(), button == name::kShop ? scene::kShop : scene::kAchievements);
        run(0.5);
        tap(name::kBack);
        EXPECT_EQ(engine.activeScene(), scene::kMenu);
    }
    EXPECT_EQ(engine.sceneLoads(), (std::vector<int>{0, 1, 2, 0, 3, 0, 4, 0}));
    EXPECT_EQ(managerFaults, 0);
}

}  // namespace
