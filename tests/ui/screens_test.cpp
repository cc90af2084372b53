// The menu, the game scene's backdrop and the game-over screen.
#include "ui/screens.h"

#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "scenes/scene_kit.h"
#include "state/best_run.h"
#include "support/game_fixture.h"

using namespace aw;
using platform::GameObject;
using platform::UiButton;

namespace {

// The helpers use what they find by name without checking it, so they suit names the current scene
// is known to hold. Where an object may be absent, the tests compare `engine.find` with nullptr
// themselves.
class ScreensTest : public GameTest {
  protected:
    GameObject& object(const char* n) { return *engine.find(n); }
    UiButton& button(const char* n) { return object(n).require<UiButton>(); }
    // Goes straight to the button's own click, with no screen position, so it tells nothing about
    // what lies over the button. Tests that care about that press and release through
    // `platform::Input` instead.
    void click(const char* n) { button(n).click(); }
    Login& login() { return engine.find("MenuCanvas")->require<Login>(); }
    // A reload of the same scene counts again: each match adds 1, each other entry 0.
    int loadsOf(int scene) {
        int n = 0;
        for (int s : engine.sceneLoads()) n += s == scene;
        return n;
    }
    std::string textOf(const char* n) { return object(n).require<platform::UiText>().text; }
    // The run's play ends with `score` points: the game over shows.
    void gameOverWith(int32_t score) {
        // The score goes in before the load, because the game-over screen shows it and judges the
        // run by it. Of the two frames, the first does the load and the second is the screen's
        // own.
        ScoreManager::score = score;
        engine.loadScene(scene::kGameOver);
        frames(2);
    }
    // The best another program run left in the data folder, read as this one starts.
    void keptBest(const RunRecord& best) {
        // The file must be in place before `open`, which replaces the best held in memory. Cases
        // in a loop rely on this: a best raised by one case is gone in the next.
        platform::files::writeAtomic(dir.file("best.json"), encodeBest(best));
        BestRun::get().open(dir.file("best.json"));
    }
    // Matches a part of a line, so text written around the message does not matter.
    bool logged(const std::string& line) {
        for (auto& l : platform::log::lines())
            if (l.find(line) != std::string::npos) return true;
        return false;
    }
};

TEST_F(ScreensTest, TheMenuBeginsANewRunBeforeItsFirstFrame) {
    enterGame();
    // The flags are made true first, so that finding them false in the menu proves a reset and not
    // just an untouched default.
    GameManager::instance->vidaExtra = true;
    ASSERT_TRUE(GameManager::instance->jaCarregado);
    AdsManager::instance->jaVisto = true;
    engine.loadScene(scene::kMenu);
    frames(2);  // the load, then the menu's first frame
    EXPECT_FALSE(GameManager::instance->jaCarregado);
    EXPECT_FALSE(GameManager::instance->vidaExtra);
    EXPECT_FALSE(AdsManager::instance->jaVisto);
}

TEST_F(ScreensTest, StartSwitchesTheMenuOffAndLoadsTheGameOnceTwoSecondsLater) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    click(name::kStart);
    EXPECT_FALSE(button(name::kStart).interactable);
    // The menu is switched off in three ways: the start button stays but takes no taps, these
    // three are disabled, and the shop and exit can no longer be found.
    EXPECT_FALSE(button(name::kSettings).enabled());
    EXPECT_FALSE(button(name::kAchievs).enabled());
    EXPECT_FALSE(button(name::kAchievsOut).enabled());
    EXPECT_EQ(engine.find(name::kShop), nullptr);
    EXPECT_EQ(engine.find(name::kExit), nullptr);
    // A second tap on the greyed button starts nothing.
    platform::Input::get().press(*platform::interfaceCentreOf(name::kStart));
    frame();
    platform::Input::get().release();
    frame();
    // Still short of the two seconds, even with the two frames of the tap; the 0.2 s that follow
    // pass them.
    seconds(1.9);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
    seconds(0.2);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
    // Waits long enough for a second load, had the extra tap started one, to happen and be
    // counted.
    seconds(3.0);
    EXPECT_EQ(loadsOf(scene::kGame), 1);
}

TEST_F(ScreensTest, TheMenuButtonsLeadToTheShopAndTheAchievementsAndTheirBackButtonsReturn) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    struct Case {
        const char* button;
        int scene;
    };
    // The medal and the ring around it are separate buttons with the same target, so both are
    // tried.
    for (Case c : {Case{name::kShop, scene::kShop}, Case{name::kAchievs, scene::kAchievements},
                   Case{name::kAchievsOut, scene::kAchievements}}) {
        SCOPED_TRACE(c.button);
        click(c.button);
        frames(1);
        // Fatal, since the click on the back button below needs the new scene to be there. The
        // click before it just asks for the load, and the frame after carries it out.
        ASSERT_EQ(engine.activeScene(), c.scene);
        frames(1);
        click(name::kBack);
        frames(1);
        EXPECT_EQ(engine.activeScene(), scene::kMenu);
        frames(1);
    }
    // The medal lies over the turning ring: a finger on it reaches the ring.
    platform::Input::get().press(*platform::interfaceCentreOf(name::kAchievsOut));
    frame();
    platform::Input::get().release();
    frame();
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kAchievements);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(ScreensTest, LeftUntouchedForFiveMinutesTheMenuQuitsWithItsBatteryMessage) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    // Quarter-second frames keep the five minutes cheap: 1199 of them stay under 300 s, and the
    // two after them bring the sum to 300.25 s, past the limit.
    frames(1199, 0.25);  // 299.75 s
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_FALSE(logged(Login::kBatteryMessage));
    frames(2, 0.25);
    EXPECT_TRUE(engine.quitRequested());
    EXPECT_TRUE(logged(Login::kBatteryMessage));
}

TEST_F(ScreensTest, ExitQuitsTheApplication) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    click(name::kExit);
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ScreensTest, WhereTheAppCannotCloseExitStopsTheGameBehindACardThatATapDismisses) {
    // With quitting refused, the exit button has to take the other path: time stops and the card
    // appears.
    engine.setCanQuit(false);
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    click(name::kExit);
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    ASSERT_NE(engine.find(name::kQuitCard), nullptr);
    // The card covers the menu: a tap on where PLAY was lands on the card.
    platform::Vec2 play = *platform::interfaceCentreOf(name::kStart);
    // Asks which object would receive a finger there, before the real tap is made.
    EXPECT_EQ(platform::interfaceObjectAt(play)->name(), name::kQuitCard);
    platform::Input::get().press(play);
    frame();
    platform::Input::get().release();
    frame();
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
    // The second load of the menu is the one made by dismissing the card. No load of the game
    // shows that the tap did not go through to the start button underneath.
    EXPECT_EQ(loadsOf(scene::kMenu), 2);
    EXPECT_EQ(loadsOf(scene::kGame), 0);
    EXPECT_EQ(engine.find(name::kQuitCard), nullptr);
    // The time scale must come back with the menu, or everything that runs on scaled time would
    // stay frozen.
    EXPECT_EQ(engine.time().timeScale(), 1.f);
}

TEST_F(ScreensTest, TheAutoQuitOfAPageShowsTheCardAndStillWritesTheMessage) {
    engine.setCanQuit(false);
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    // 1201 x 0.25 s = 300.25 s, just past the limit of the untouched menu.
    frames(1201, 0.25);
    EXPECT_FALSE(engine.quitRequested());
    EXPECT_NE(engine.find(name::kQuitCard), nullptr);
    EXPECT_TRUE(logged(Login::kBatteryMessage));
}

TEST_F(ScreensTest, TheBackdropsScrollAndTheDecorationTurns) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    // Start values are kept and differences compared, because the frame already run has moved the
    // backdrop and the ring.
    platform::Vec2 before = login().quad->textureOffset;
    float turn = object(name::kAchievsOut).transform().localRotation();
    seconds(1.0);
    platform::Vec2 after = login().quad->textureOffset;
    // Over one second the differences are the speeds themselves: 0.02 across and 0.04 up for the
    // backdrop, -10 for the rotation.
    EXPECT_NEAR(after.x - before.x, 0.02f, 1e-4f);
    EXPECT_NEAR(after.y - before.y, 0.04f, 1e-4f);
    EXPECT_NEAR(object(name::kAchievsOut).transform().localRotation() - turn, -10.f, 1e-3f);

    engine.loadScene(scene::kGame);
    frames(2);
    auto& quad = object("Background").require<platform::BackgroundQuad>();
    float y = quad.textureOffset.y;
    seconds(1.0);
    // The game's backdrop moves along y alone, so x is compared exactly, with no tolerance.
    EXPECT_NEAR(quad.textureOffset.y - y, 0.1f, 1e-4f);
    EXPECT_EQ(quad.textureOffset.x, 0.f);
}

TEST_F(ScreensTest, TheGameSceneShowsTheHitPointBarAsItStarts) {
    enterGame();
    // Needs both pictures of the bar, the fill and its base, so it turns false as soon as either
    // goes off.
    auto shown = [&] {
        return object(name::kHp).require<platform::UiImage>().enabled() &&
               object(name::kBaseHp).require<platform::UiImage>().enabled();
    };
    EXPECT_TRUE(shown());
    seconds(3.1);
    EXPECT_FALSE(shown());
}

TEST_F(ScreensTest, TheGameOverScreenReturnsToTheMenuAfterTwelveAndAHalfSeconds) {
    enterGame();
    engine.loadScene(scene::kGameOver);
    frames(1);
    ASSERT_EQ(engine.activeScene(), scene::kGameOver);
    // The continue (no advert ready here: the test's service has none) does not stop the timer.
    click(name::kContinue);
    // The waits add up around 12.5 s: 1.0 + 11.4 = 12.4 s is still the game-over screen, and 12.6
    // s is the menu. After the first second about 11.5 s remain, which the countdown shows as 12.
    seconds(1.0);
    EXPECT_EQ(object("ReturnCountdown").require<platform::UiText>().text, "Back to the menu in 12");
    seconds(11.4);
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
    seconds(0.2);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
}

TEST_F(ScreensTest, TheGameOverMenuButtonReturnsAtOnce) {
    enterGame();
    engine.loadScene(scene::kGameOver);
    frames(1);
    click(name::kMenuButton);
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
}

TEST_F(ScreensTest, TheGameOverShowsTheBestAndNewBestOnlyWhenTheRunBeatTheBestBeforeIt) {
    struct Case {
        int32_t score;
        bool newBest;
        const char* best;
    };
    // Below, equal to and above a kept best of 50: an equal score is no new best, so 50 shows
    // "BEST 50" without the mark.
    for (const Case& c :
         {Case{40, false, "BEST 50"}, Case{50, false, "BEST 50"}, Case{70, true, "BEST 70"}}) {
        // Put back for each case, so that every score is judged against 50 whatever the case
        // before it left.
        keptBest({50, 6, 42.f});
        enterGame();
        gameOverWith(c.score);
        EXPECT_EQ(textOf(name::kScore), std::to_string(c.score));
        EXPECT_EQ(textOf(name::kBestRun), c.best) << c.score;
        EXPECT_EQ(engine.find(name::kNewBest) != nullptr, c.newBest) << c.score;
    }
    // A first run of no points has no best to show, as the menu says.
    keptBest({0, 0, 0.f});
    enterGame();
    gameOverWith(0);
    EXPECT_EQ(textOf(name::kBestRun), "NO BEST RUN YET");
    EXPECT_EQ(engine.find(name::kNewBest), nullptr);
    // The score is static and outlives the scene, so it is cleared here and not left to whatever
    // runs next.
    ScoreManager::score = 0;
}

TEST_F(ScreensTest, AContinueCarriesTheRunsSecondsOnAndThePauseCountsNone) {
    keptBest({10, 1, 5.f});
    enterGame();
    seconds(2.0);
    // The second spent between these two calls must not count: 2.0 s of play, 1.0 s of pause, and
    // a record of about 2.0 s.
    Stillmark::Status(true);
    seconds(1.0);
    Stillmark::Status(false);
    gameOverWith(30);
    EXPECT_NEAR(BestRun::get().best().seconds, 2.0, 0.05);
    ASSERT_NE(engine.find(name::kNewBest), nullptr);
    // The continue takes the run back to play; its second game over beats its first.
    engine.loadScene(scene::kGame);
    frames(2);
    // One more second of play on the same run: 2.0 + 1.0 gives the 3.0 s expected below. A clock
    // restarted by the continue would give about 1.0. The wider tolerance leaves room for the
    // frames around the loads.
    seconds(1.0);
    gameOverWith(45);
    EXPECT_EQ(BestRun::get().best().score, 45);
    EXPECT_NEAR(BestRun::get().best().seconds, 3.0, 0.1);
    EXPECT_NE(engine.find(name::kNewBest), nullptr);
    EXPECT_EQ(textOf(name::kBestRun), "BEST 45");
    ScoreManager::score = 0;
}

TEST_F(ScreensTest, TheMenuShowsTheBestWithItsKillsAndTime) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    EXPECT_EQ(textOf(name::kBestRun), "NO BEST RUN YET");
    EXPECT_EQ(textOf(name::kBestRunDetail), "");
    struct Case {
        RunRecord best;
        const char* line;
        const char* detail;
    };
    // The time is cut, not rounded: 55.9 s reads 0:55. Past an hour a third part appears: 3725 =
    // 3600 + 2 x 60 + 5 reads 1:02:05. A single kill takes the singular.
    for (const Case& c : {Case{{47, 23, 55.9f}, "BEST 47", "23 kills in 0:55"},
                          Case{{1200, 1, 3725.f}, "BEST 1200", "1 kill in 1:02:05"}}) {
        keptBest(c.best);
        // The menu is loaded again after the best is replaced, so its texts are built from the new
        // record.
        engine.loadScene(scene::kMenu);
        frames(2);
        EXPECT_EQ(textOf(name::kBestRun), c.line);
        EXPECT_EQ(textOf(name::kBestRunDetail), c.detail);
    }
}

TEST_F(ScreensTest, QuittingARunFromThePauseJudgesItBeforeItsScoreIsBanked) {
    enterGame();
    ScoreManager::score = 80;
    Stillmark::Status(true);
    // The quit button belongs to the pause, so the run is paused before the button is looked up.
    engine.find(name::kQuitButton)->require<UiButton>().click();
    frames(2);
    ASSERT_EQ(engine.activeScene(), scene::kMenu);
    // Leaving the run also sets the score to 0, as checked last. Had that come before the judging,
    // the best would be 0 and not 80. Memory and file are checked apart, since the record must
    // also survive a restart.
    EXPECT_EQ(BestRun::get().best().score, 80);
    EXPECT_EQ(decodeBest(TempDir::read(dir.file("best.json"))).score, 80);
    EXPECT_EQ(textOf(name::kBestRun), "BEST 80");
    EXPECT_EQ(GameManager::Status::highscore, 80) << "the run is banked as before";
    EXPECT_EQ(ScoreManager::score, 0);
}

// Every screen's title, and those of the pause panel and the quit card, in the one look.
TEST_F(ScreensTest, EveryTitleHasTheOneTitleLook) {
    struct Case {
        int scene;
        const char* title;
    };
    for (Case c : {Case{scene::kMenu, "Title"},
                   {scene::kMenu, "QuitCardTitle"},
                   {scene::kGame, "PauseTitle"},
                   {scene::kGameOver, "Title"},
                   {scene::kShop, "Title"},
                   {scene::kAchievements, "Title"}}) {
        engine.loadSceneNow(c.scene);
        frames(1);
        const platform::UiText* text = nullptr;
        // Walks the whole object list to reach titles that are not shown yet. Objects marked for
        // destruction are skipped, because several scenes use the name "Title" and one from the
        // scene before could be taken instead.
        for (auto& o : engine.objects())  // the panels' titles are hidden until shown
            if (o->name() == c.title && !o->destroyRequested()) text = o->get<platform::UiText>();
        ASSERT_NE(text, nullptr) << c.scene << " " << c.title;
        EXPECT_TRUE(text->bold) << c.scene << " " << c.title;
        EXPECT_EQ(text->fontSize, kit::kTitleSize) << c.scene << " " << c.title;
        // One colour but for the game-over screen's, which warns.
        if (c.scene != scene::kGameOver) {
            // The game-over title is held to the same weight and size, but its colour is left
            // unchecked.
            EXPECT_EQ(text->color, kit::kTitleColor) << c.title;
        }
    }
}

}  // namespace
