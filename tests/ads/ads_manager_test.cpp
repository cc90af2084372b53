/*
 * Plays adverts with a scripted outcome through the three places that offer them: the shop, the
 * bonus offer during play and the continue after game over. A test sets the outcome on the house
 * service, enters a scene with a prepared save, taps a button and runs frames until the advert
 * ends, then compares the banked score, the run's score or the active scene. The time scale is the
 * state they all share: an open offer or a playing advert holds it at 0, and the result must give
 * it back unless a pause still wants it. Flags on the manager keep repeated taps from showing or
 * paying twice.
 */
#include "ads/ads_manager.h"

#include "economy/score_manager.h"
#include "state/cenas_manager.h"
#include "support/shop_fixture.h"
#include "ui/pause.h"

using namespace aw;
using platform::AdOutcome;
using platform::AdResult;
using Status = GameManager::Status;

namespace {

class AdsManagerTest : public AdvertGameTest {
  protected:
    // The game scene with the levels hp and dano, the offer dialog open as a bonus kill opens it.
    void enterGameWithOffer(int32_t hp = 1, int32_t dano = 1) {
        enterWith(scene::kGame, 0, hp, dano);
        openOffer();
    }
    // Starts the dialog on the alert's animator, then runs one frame. After that frame the offer
    // counts as open and time stands still, which the callers rely on. It can be called again in
    // the same scene for a further offer.
    void openOffer() {
        engine.find(name::kAlert)->require<platform::Animator>().play(anim::kDialog);
        frame();
    }
    // How much of the offer dialog shows: its box's opacity, 0 while the box is hidden.
    float offerShown() {
        platform::GameObject* box = engine.find(std::string(name::kAlert) + "Box");
        return box && box->activeSelf() ? box->require<platform::UiImage>().color.a : 0.f;
    }
    // Summed over the placements, because the manager picks one of two at random and a test cannot
    // know which count will rise.
    uint64_t shownCount() {
        uint64_t n = 0;
        for (auto& [placement, count] : ads().shown()) n += count;
        return n;
    }
};

// The points SetScore adds for an award: the award with the score bonus.
int32_t withBonus(int32_t award) {
    // The cast drops the fraction: an award of 11 gives 16.5 and so 16 points, 7 gives 10, and 12
    // gives 18. The product is a double, so awards near the 32-bit end lose nothing before the
    // cast.
    return static_cast<int32_t>(award * 1.5);
}

TEST_F(AdsManagerTest, ThePlacementIsVideoOrRewardedVideoHalfTheTimeEach) {
    enterWith(scene::kMenu, 0);
    int video = 0, rewarded = 0;
    for (int i = 0; i < 4000; ++i) {
        std::string p = ads().ChoosePlacement();
        video += p == placement::kVideo;
        rewarded += p == placement::kRewardedVideo;
    }
    // The two counts must add up to every draw, so no third placement is ever chosen. The
    // tolerance of 150 is more than four standard deviations (about 32 each) of a fair coin over
    // 4000 draws, wide enough not to fail by chance.
    EXPECT_EQ(video + rewarded, 4000);
    EXPECT_NEAR(video, 2000, 150);
}

TEST_F(AdsManagerTest, TheShopAdvertBanksItsRewardAtOnceAndGivesTheTimeBack) {
    struct Case {
        AdOutcome outcome;
        int32_t reward;
        bool shown;
    };
    // From a bank of 25, a finished advert gives 29 and a skipped one 27. A failure counts as
    // shown but pays nothing, while None means no advert was ready, so nothing is shown at all.
    for (const Case& c : std::initializer_list<Case>{{AdOutcome::Finish, 4, true},
                                                     {AdOutcome::Skip, 2, true},
                                                     {AdOutcome::Fail, 0, true},
                                                     {AdOutcome::None, 0, false}}) {
        house->setOutcome(c.outcome);
        enterWith(scene::kShop, 25);
        // Taken anew in each round, since the counts run on across the scene changes of this loop.
        uint64_t before = shownCount();
        tap(name::kAds);
        EXPECT_EQ(shownCount() - before, c.shown ? 1u : 0u);
        if (c.outcome == AdOutcome::Finish || c.outcome == AdOutcome::Skip) {
            EXPECT_TRUE(house->isOpen());
            EXPECT_EQ(timeScale(), 0.f) << "the shop runs on behind its advert";
        }
        untilAdvertEnds();
        EXPECT_EQ(saved().saveHighscore, 25 + c.reward) << static_cast<int>(c.outcome);
        EXPECT_EQ(timeScale(), 1.f);
        // A show left pending would make the manager refuse the next tap.
        EXPECT_FALSE(ads().showPending());
    }
    // Four rounds, but one result of each kind: with no advert ready, none of the three counters
    // moves.
    EXPECT_EQ(ads().results(AdResult::Finished), 1u);
    EXPECT_EQ(ads().results(AdResult::Skipped), 1u);
    EXPECT_EQ(ads().results(AdResult::Failed), 1u);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(AdsManagerTest, ARewardThatCannotBeSavedIsKeptForTheNextSaveAndGivesTheTimeBack) {
    enterWith(scene::kShop, 40);
    // From here a save fails and logs an error, so the reward of 4 is held only in memory and the
    // file still says 40.
    blockSaves(true);
    uint64_t before = engine.errorCount();
    tap(name::kAds);
    untilAdvertEnds();
    EXPECT_GT(engine.errorCount(), before);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_FALSE(ads().showPending());
    EXPECT_EQ(saved().saveHighscore, 40);
    frames(3);  // the frames after it do not drop the reward
    blockSaves(false);
    tap(name::kUpgradeHp);  // the next save: the buy, with the kept reward
    // The bank of 40 and the reward of 4 less the price of 30 make 14. A lost reward would leave
    // 10, so the sum tells the two apart.
    EXPECT_EQ(saved().saveHighscore, 40 + 4 - 30);
    EXPECT_EQ(saved().saveHp, 2);
    frame();
    EXPECT_EQ(engine.find(name::kHighScore)->require<platform::UiText>().text, "14");
}

TEST_F(AdsManagerTest, AResultAfterTheManagerIsGoneStillGivesTheTimeBack) {
    enterWith(scene::kShop, 0);
    tap(name::kAds);
    ASSERT_TRUE(house->isOpen());
    EXPECT_EQ(timeScale(), 0.f);
    // The result arrives with no manager left to receive it, yet the time scale must not stay at
    // 0, or the game would be frozen for good.
    engine.destroy(ads().gameObject());
    // Watches the house service, as the manager is gone. The limit of 600 frames, ten seconds,
    // keeps a stuck advert from hanging the test.
    for (int i = 0; i < 600 && house->isOpen(); ++i) frame();
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(AdsManagerTest, RepeatedTapsBeforeTheAdvertCoversTheScreenShowItOnce) {
    enterWith(scene::kShop, 0);
    // Two calls fall before any frame has run and a third comes one frame later. All but the first
    // must be refused, so the bank holds 4 and not 8 or 12.
    ads().Bonus();
    ads().Bonus();
    frame();
    ads().Bonus();
    untilAdvertEnds();
    EXPECT_EQ(shownCount(), 1u);
    EXPECT_EQ(saved().saveHighscore, 4);
}

TEST_F(AdsManagerTest, AResultGivesBackTheTimeScaleThePauseSwitchCallsFor) {
    bool paused = false;
    // The manager asks this switch when a result comes in, so changing the local variable during
    // an advert changes the answer.
    AdsManager::pauseSwitch = [&paused] { return paused; };
    for (bool pauseMeanwhile : {true, false}) {
        // The shop advert.
        enterWith(scene::kShop, 0);
        tap(name::kAds);
        ASSERT_TRUE(house->isOpen());
        paused = pauseMeanwhile;  // say the window lost its focus while the advert played
        untilAdvertEnds();
        // A pause that began during the advert wins and time stays at 0. The reward is paid either
        // way.
        EXPECT_EQ(timeScale(), pauseMeanwhile ? 0.f : 1.f);
        EXPECT_EQ(saved().saveHighscore, 4);
        // Cleared before the next scene is entered, so that the second half starts unpaused.
        paused = false;
        // The bonus advert.
        enterGameWithOffer();
        int32_t before = ScoreManager::score;
        tap(name::kSim);
        ASSERT_TRUE(house->isOpen());
        paused = pauseMeanwhile;
        untilAdvertEnds();
        EXPECT_EQ(timeScale(), pauseMeanwhile ? 0.f : 1.f);
        EXPECT_EQ(ScoreManager::score - before, withBonus(11));
        paused = false;
    }
}

TEST_F(AdsManagerTest, TheOpenOfferTakesTheKeysAndItsAnswersArePressedByThem) {
    enterGameWithOffer();
    auto alert = countAlertStates();
    float x = ship().transform().position().x;
    // One frame with the key down and one with it up, so that two calls in a row are read as two
    // presses and not as one held key.
    auto press = [&](platform::Key k) {
        platform::Input::get().key(k, true);
        framesWithInput(1);
        platform::Input::get().key(k, false);
        framesWithInput(1);
    };
    press(platform::Key::Down);  // shows the focus on YES
    ASSERT_NE(platform::focusedInterfaceElement(), nullptr);
    EXPECT_EQ(platform::focusedInterfaceElement()->gameObject().name(), name::kSim);
    press(platform::Key::Right);
    EXPECT_EQ(platform::focusedInterfaceElement()->gameObject().name(), name::kNao);
    // Enter answers with the focused NO: the dialog closes once and no advert is shown.
    press(platform::Key::Enter);
    seconds(1.0);
    EXPECT_EQ(alert->entered[anim::kDialogClose], 1);
    EXPECT_EQ(shownCount(), 0u);
    // Closed, the keys are the ship's again.
    platform::Input::get().key(platform::Key::Right, true);
    framesWithInput(10);
    EXPECT_GT(ship().transform().position().x, x);
}

TEST_F(AdsManagerTest, TheBonusAdvertAddsRunPointsFromTheLevels) {
    struct Case {
        AdOutcome outcome;
        int32_t hp, dano;
        int32_t award;  // what SetScore is given; 0: no points
    };
    // The award is half the sum of both levels, rounded down, plus 10 for a finished advert or 6
    // for a skipped one. Levels 1 and 1 give 11 or 7; levels 3 and 2 give 5 / 2 = 2 and so 12 or
    // 8.
    for (const Case& c : std::initializer_list<Case>{{AdOutcome::Finish, 1, 1, 11},
                                                     {AdOutcome::Skip, 1, 1, 7},
                                                     {AdOutcome::Finish, 3, 2, 12},
                                                     {AdOutcome::Skip, 3, 2, 8},
                                                     {AdOutcome::Fail, 3, 2, 0},
                                                     {AdOutcome::None, 3, 2, 0}}) {
        house->setOutcome(c.outcome);
        enterGameWithOffer(c.hp, c.dano);
        int32_t before = ScoreManager::score;
        tap(name::kSim);
        // The offer closes with the answer itself, before any result is known. From then on the
        // advert, if there is one, holds the time.
        EXPECT_FALSE(ads().offerOpen());
        if (c.outcome == AdOutcome::Finish || c.outcome == AdOutcome::Skip) {
            EXPECT_EQ(timeScale(), 0.f) << "play goes on behind the advert";
        }
        untilAdvertEnds();
        EXPECT_EQ(ScoreManager::score - before, c.award ? withBonus(c.award) : 0) << c.award;
        EXPECT_FALSE(ads().jaSim);
        EXPECT_EQ(timeScale(), 1.f);
        // One second covers the 0.8 s of the closing animation, whose end must neither stop the
        // time again nor leave jaNao set.
        seconds(1.0);
        EXPECT_EQ(timeScale(), 1.f) << "the closing of the offer froze the game";
        EXPECT_FALSE(ads().jaNao);
    }
}

// Levels a save can hold up to the 32-bit end: their sum is taken in 64 bits, and points beyond
// the end stop there, on the score and on the screen.
TEST_F(AdsManagerTest, TheBonusAdvertOnLevelsNearTheEndOfTheRangeNeverWraps) {
    struct Case {
        int32_t hp, dano;
        int32_t score;
    };
    // In the first and third cases the sum is 2147483648, one past the 32-bit end; half of it plus
    // 10 is 1073741834, and the bonus makes that 1610612751, which fits. In the second, half the
    // sum is already 2147483647, so the score stops there.
    for (const Case& c : std::initializer_list<Case>{{2147483647, 1, withBonus(1073741824 + 10)},
                                                     {2147483647, 2147483647, 2147483647},
                                                     {1073741824, 1073741824, withBonus(1073741824 + 10)}}) {
        SCOPED_TRACE(std::to_string(c.hp) + " + " + std::to_string(c.dano));
        house->setOutcome(AdOutcome::Finish);
        enterGameWithOffer(c.hp, c.dano);
        // Starts from 0 so that the score afterwards is the bonus alone.
        ScoreManager::score = 0;
        tap(name::kSim);
        untilAdvertEnds();
        EXPECT_EQ(ScoreManager::score, c.score);
        // The score text follows the value with the next frame.
        frame();
        EXPECT_EQ(engine.require(name::kScore).require<platform::UiText>().text, std::to_string(c.score));
    }
}

TEST_F(AdsManagerTest, TheOfferHoldsTheFightUntilItIsAnswered) {
    struct Case {
        const char* answer;
        AdOutcome outcome;
        bool advert;  // an advert is shown, and holds the time itself until its result
    };
    // The three ways out of the offer: declined, accepted with no advert ready, and accepted with
    // one. The first two give the time back at once, the third only when the advert's result
    // comes.
    for (const Case& c : std::initializer_list<Case>{{name::kNao, AdOutcome::Finish, false},
                                                     {name::kSim, AdOutcome::None, false},
                                                     {name::kSim, AdOutcome::Finish, true}}) {
        SCOPED_TRACE(std::string(c.answer) + (c.advert ? " with an advert" : ""));
        house->setOutcome(c.outcome);
        enterGameWithOffer();
        EXPECT_TRUE(ads().offerOpen());
        EXPECT_EQ(timeScale(), 0.f);
        const double asked = engine.time().time();
        const platform::Vec3 at = ship().transform().position();
        frames(60);
        EXPECT_EQ(engine.time().time(), asked) << "the fight ran on behind the question";
        EXPECT_EQ(ship().transform().position().y, at.y);
        // Full opacity is reached while game time stands still, so the dialog must animate on a
        // clock that ignores the time scale. On game time it would never open, and the player
        // could not answer.
        EXPECT_EQ(offerShown(), 1.f) << "the dialog did not open while the fight stood still";
        tap(c.answer);
        EXPECT_FALSE(ads().offerOpen());
        EXPECT_EQ(house->isOpen(), c.advert);
        if (c.advert) {
            EXPECT_EQ(timeScale(), 0.f);
            untilAdvertEnds();
        }
        EXPECT_EQ(timeScale(), 1.f);
        seconds(1.0);
        // A second of frames has passed since the hold ended; 0.9 leaves a margin for rounding.
        EXPECT_GT(engine.time().time(), asked + 0.9);
        EXPECT_EQ(offerShown(), 0.f);
        EXPECT_FALSE(ads().jaNao);
    }
}

TEST_F(AdsManagerTest, ThePauseKeepsTheOfferHoldAndQuittingClearsIt) {
    connectPauseToAdverts();
    enterGameWithOffer();
    // Pausing and resuming must not simply set the scale to 1: the question is still unanswered,
    // so time stays at 0 after the resume.
    Stillmark::Status(true);
    Stillmark::Status(false);  // resumed while the question is open
    EXPECT_EQ(timeScale(), 0.f);
    const double asked = engine.time().time();
    frames(30);
    EXPECT_EQ(engine.time().time(), asked);
    // Answered, then paused at once: the dialog still closes and its closing still ends.
    tap(name::kNao);
    EXPECT_EQ(timeScale(), 1.f);
    Stillmark::Status(true);
    // 60 frames are a full second, longer than the 0.8 s closing. The dialog has to finish with
    // the time scale at 0, because the pause holds it throughout.
    frames(60);
    EXPECT_EQ(offerShown(), 0.f);
    EXPECT_FALSE(ads().jaNao);
    Stillmark::Status(false);
    EXPECT_EQ(timeScale(), 1.f);
    // Quitting from the pause while the question is open: the menu runs.
    openOffer();
    Stillmark::Status(true);
    // Clicked directly with the offer still unanswered. Its hold belongs to the game scene, and if
    // it were carried along the menu would start frozen.
    engine.find(name::kQuitButton)->require<platform::UiButton>().click();
    frames(2);
    ASSERT_EQ(engine.activeScene(), scene::kMenu);
    EXPECT_FALSE(ads().offerOpen());
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(AdsManagerTest, ADeclinedOfferLeavesPlayRunning) {
    enterGameWithOffer();
    auto alert = countAlertStates();
    double before = engine.time().time();
    tap(name::kNao);
    seconds(2.0);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_GT(engine.time().time(), before + 1.9);
    // A second closing would show here as a count of 2.
    EXPECT_EQ(alert->entered[anim::kDialogClose], 1);
    EXPECT_EQ(shownCount(), 0u);
    EXPECT_FALSE(ads().jaNao);
}

TEST_F(AdsManagerTest, AnOfferWithNoAdvertReadyLeavesSimWorking) {
    house->setOutcome(AdOutcome::None);
    enterGameWithOffer();
    tap(name::kSim);
    seconds(1.0);
    // No result will come to clear the flag, so it must be dropped at once. Left set, it would
    // block the next offer's YES.
    EXPECT_FALSE(ads().jaSim);
    EXPECT_EQ(timeScale(), 1.f);
    // The next offer, with an advert ready, shows it.
    house->setOutcome(AdOutcome::Finish);
    openOffer();
    int32_t before = ScoreManager::score;
    tap(name::kSim);
    EXPECT_TRUE(house->isOpen());
    untilAdvertEnds();
    EXPECT_EQ(ScoreManager::score - before, withBonus(11));
}

TEST_F(AdsManagerTest, TwoQuickTapsOnSimShowOneAdvertAndCloseOnce) {
    enterGameWithOffer();
    auto alert = countAlertStates();
    int32_t before = ScoreManager::score;
    // Two direct calls and then a tap: only the first may be taken as the answer. The single
    // closing and the 16 points prove the others did nothing.
    ads().AdsBonus();
    ads().AdsBonus();
    tap(name::kSim);
    untilAdvertEnds();
    EXPECT_EQ(shownCount(), 1u);
    EXPECT_EQ(alert->entered[anim::kDialogClose], 1);
    EXPECT_EQ(ScoreManager::score - before, withBonus(11));
}

// A second offer opened while the first one's closing still runs (a bonus kill within 0.8 s of a
// "Nao") is one offer like any other: "Sim" closes it and pays once.
TEST_F(AdsManagerTest, AnOfferOpenedDuringTheLastClosingPaysOnce) {
    enterGameWithOffer();
    tap(name::kNao);
    // Makes sure the first closing is still running, without which the overlap under test would
    // not happen.
    ASSERT_TRUE(ads().jaNao);
    openOffer();
    ASSERT_TRUE(ads().jaNao) << "the first closing ended before the second offer opened";
    auto alert = countAlertStates();
    const int32_t before = ScoreManager::score;
    // The second pass taps only if the first left the offer open. A dialog that needed two answers
    // would therefore show up as a second advert, a second award or another closing.
    for (int taps = 0; taps < 2; ++taps) {
        if (engine.find(name::kSim) && ads().offerOpen()) tap(name::kSim);
        untilAdvertEnds();
    }
    EXPECT_FALSE(ads().offerOpen());
    EXPECT_EQ(shownCount(), 1u);
    EXPECT_EQ(ScoreManager::score - before, withBonus(11));
    EXPECT_EQ(alert->entered[anim::kDialogClose], 1);
    seconds(1.0);
    EXPECT_FALSE(ads().jaNao);
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(AdsManagerTest, AClosedOfferTakesNoTaps) {
    enterGameWithOffer();
    tap(name::kNao);
    seconds(1.0);
    // Counting starts after the first closing has ended, so the expected 0 below means that the
    // clicks set off no further one.
    auto alert = countAlertStates();
    // Whether or not its buttons can still be hit, a closed dialog answers nothing.
    ASSERT_TRUE(ads().Yes && ads().No);
    ads().Yes->click();
    ads().No->click();
    frames(2);
    EXPECT_EQ(shownCount(), 0u);
    EXPECT_FALSE(ads().jaSim);
    EXPECT_EQ(alert->entered[anim::kDialogClose], 0);
    // Opened again, it answers again.
    openOffer();
    tap(name::kSim);
    EXPECT_EQ(shownCount(), 1u);
}

TEST_F(AdsManagerTest, LeavingTheGameRightAfterTheOfferClosesStartsTheMenuRunning) {
    enterGameWithOffer();
    tap(name::kNao);
    passScene(scene::kMenu);  // the pause menu's quit, within the 0.8 s of the closing
    frames(1);
    ASSERT_EQ(engine.activeScene(), scene::kMenu);
    // Waits well past the 0.8 s, so that a late end of the closing, reaching into the menu, would
    // show in the time scale.
    seconds(2.0);
    EXPECT_EQ(timeScale(), 1.f);
}

TEST_F(AdsManagerTest, EverySceneLoadStartsWithTimeRunning) {
    enterWith(scene::kMenu, 0);
    for (int s : {scene::kShop, scene::kGameOver, scene::kMenu}) {
        // Stopped by hand, so the 1 expected after the load can only come from the load itself.
        engine.time().setTimeScale(0.f);
        engine.loadScene(s);
        frames(1);
        EXPECT_EQ(timeScale(), 1.f) << s;
    }
}

// ---- the continue ------------------------------------------------------------------------

class ContinueTest : public AdsManagerTest {
  protected:
    // A run that died a second time at (x, y), with its score and difficulty, as the death does.
    void dieAt(platform::Vec3 at, int32_t score, int32_t difficulty) {
        enterWith(scene::kGame, 0, 2, 3);
        ship().transform().setPosition(at);
        GameManager::instance->vidaExtra = true;
        GameManager::instance->contEnemy = difficulty;
        ScoreManager::score = score;
        // Position, difficulty and score must all be set before this call: the scene change
        // removes the ship, and the continue has to bring these values back.
        GameManager::instance->Save();
        passScene(scene::kGameOver);
        frames(2);
    }
};

TEST_F(ContinueTest, AWatchedContinueBringsTheShipBackWhereItDied) {
    dieAt({2.f, -3.5f, 0.f}, 120, 37);
    tap(name::kContinue);
    EXPECT_EQ(timeScale(), 0.f);
    untilAdvertEnds();
    frames(2);
    ASSERT_EQ(engine.activeScene(), scene::kGame);
    // Marks the run's one continue as used, which is what refuses the next.
    EXPECT_TRUE(ads().jaVisto);
    EXPECT_EQ(timeScale(), 1.f);
    EXPECT_NEAR(ship().transform().position().x, 2.f, 1e-4);
    EXPECT_NEAR(ship().transform().position().y, -3.5f, 1e-4);
    EXPECT_EQ(GameManager::instance->contEnemy, 37);
    EXPECT_EQ(ScoreManager::score, 120);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(ContinueTest, ASecondContinueIsRefusedUntilTheMenuClearsTheRun) {
    dieAt({0.f, -2.f, 0.f}, 10, 5);
    tap(name::kContinue);
    untilAdvertEnds();
    frames(2);
    ASSERT_EQ(engine.activeScene(), scene::kGame);
    // Enters game over again without passing through the menu, so the used continue still counts
    // and the tap must show nothing.
    passScene(scene::kGameOver);  // the second game over of the run
    frames(2);
    tap(name::kContinue);
    EXPECT_FALSE(house->isOpen());
    EXPECT_EQ(shownCount(), 1u);
    // The menu clears it before its first frame; the next run may continue again.
    ads().jaVisto = false;
    tap(name::kContinue);
    EXPECT_TRUE(house->isOpen());
}

TEST_F(ContinueTest, AContinueNotWatchedToTheEndLeavesTheGameOverScreen) {
    for (AdOutcome o : {AdOutcome::Skip, AdOutcome::Fail, AdOutcome::None}) {
        house->setOutcome(o);
        // Builds a new death for each outcome, so no round depends on how the one before it ended.
        dieAt({0.f, -2.f, 0.f}, 10, 5);
        tap(name::kContinue);
        untilAdvertEnds();
        frames(2);
        EXPECT_EQ(engine.activeScene(), scene::kGameOver) << static_cast<int>(o);
        // Still false, as only an advert watched to its end uses up the continue.
        EXPECT_FALSE(ads().jaVisto);
        EXPECT_EQ(timeScale(), 1.f);
    }
}

TEST_F(ContinueTest, GameTimeStandsStillWhileTheContinueAdvertPlays) {
    house->setOutcome(AdOutcome::Skip);
    dieAt({0.f, -2.f, 0.f}, 10, 5);
    double before = engine.time().time();
    tap(name::kContinue);
    frames(50);  // most of the scripted skip's second
    EXPECT_TRUE(house->isOpen());
    // The two frames of the tap ran; none since.
    EXPECT_NEAR(engine.time().time(), before + 2.0 / 60.0, 1e-5) << "the game-over timer ran on";
    untilAdvertEnds();
    seconds(1.0);
    EXPECT_GT(engine.time().time(), before + 0.9);
}

TEST_F(ContinueTest, TwoQuickTapsOnContinueLoadTheGameOnce) {
    dieAt({0.f, -2.f, 0.f}, 10, 5);
    // Read after dieAt, which loads scenes of its own. Only the load made by the continue may be
    // added.
    size_t loads = engine.sceneLoads().size();
    // Both calls come before the advert has opened, so the second must be refused while the first
    // is pending. Otherwise the game would be loaded twice.
    ads().AdsBtn();
    ads().AdsBtn();
    untilAdvertEnds();
    frames(2);
    EXPECT_EQ(shownCount(), 1u);
    EXPECT_EQ(engine.sceneLoads().size(), loads + 1);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
}

}  // namespace
