// The pause switch and the pause menu of the game scene.
#include "ui/pause.h"

#include "ads/ads_manager.h"
#include "platform/io/log.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "player/joystick.h"
#include "support/game_fixture.h"

using namespace aw;
using platform::GameObject;
using platform::UiButton;

namespace {

// The tests pause and resume through the button, Stillmark::Status, the back key and focus
// changes, then compare the results: the static status, the engine's time scale, the button's
// picture and the panel. The switch sets the time scale itself, while the panel follows its
// broadcast, so the two are checked apart. An advert also stops time, and one test lets it overlap
// with a pause.
class PauseTest : public GameTest {
  protected:
    // The lifecycle state is static and outlives a test, so it is reset on both sides: a focus
    // loss left by one test must not reach the next.
    PauseTest() { platform::Lifecycle::reset(); }
    ~PauseTest() override { platform::Lifecycle::reset(); }
    // Null while the panel is hidden, so the tests read a null as "not shown" and a pointer as
    // "shown".
    GameObject* panel() { return engine.find(name::kPauseMenuPanel); }
    UiButton& pauseButton() { return engine.find(name::kStillmarkButton)->require<UiButton>(); }
    std::string picture() { return engine.find(name::kStillmarkButton)->require<platform::UiImage>().sprite; }
    // True if either circle is drawn, so expecting false demands that both are hidden.
    bool circlesShown() {
        return engine.find(name::kJoystickKnob)->require<platform::SpriteRenderer>().enabled() ||
               engine.find(name::kJoystickBase)->require<platform::SpriteRenderer>().enabled();
    }
    void touch(platform::Vec2 at) {
        platform::Input::get().press(at);
        frame();
        platform::Input::get().release();
        frame();
    }
    // Counts lines, not occurrences: a line holding the text twice adds one.
    int errorLines(const std::string& text) {
        int n = 0;
        for (auto& l : platform::log::lines()) n += l.find(text) != std::string::npos;
        return n;
    }
};

TEST_F(PauseTest, ThePauseButtonFreezesTheGameAndResumeGivesItBack) {
    enterGame();
    EXPECT_EQ(panel(), nullptr);
    EXPECT_EQ(picture(), picture::kPausePlaying);
    pauseButton().click();
    EXPECT_TRUE(Stillmark::status);
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    EXPECT_FALSE(pauseButton().interactable);
    EXPECT_EQ(picture(), picture::kPausePaused);
    ASSERT_NE(panel(), nullptr);
    double t = engine.time().time();
    seconds(1.0);
    // Compared exactly, as a time scale of 0 adds nothing to the clock however many frames run.
    EXPECT_EQ(engine.time().time(), t);
    engine.find(name::kResumeButton)->require<UiButton>().click();
    EXPECT_FALSE(Stillmark::status);
    EXPECT_EQ(engine.time().timeScale(), 1.f);
    EXPECT_TRUE(pauseButton().interactable);
    EXPECT_EQ(picture(), picture::kPausePlaying);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(PauseTest, WritingPausedTwiceStaysPausedAndBroadcastsTwice) {
    enterGame();
    std::vector<bool> told;
    auto id = Stillmark::subscribe([&](bool paused) { told.push_back(paused); });
    Stillmark::Status(true);
    Stillmark::Status(true);
    // The subscriber writes to a local vector by reference, so it must be gone before the vector
    // is.
    Stillmark::unsubscribe(id);
    EXPECT_EQ(told, (std::vector<bool>{true, true}));
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    EXPECT_NE(panel(), nullptr);
}

TEST_F(PauseTest, PausingHidesTheJoystickAndResumingLeavesItHiddenUntilTheNextTouch) {
    enterGame();
    platform::Input::get().press({225.f, 300.f});
    frame();
    ASSERT_TRUE(circlesShown());
    Stillmark::Status(true);
    EXPECT_FALSE(circlesShown());
    // The finger lifts during the pause, so no touch is left on resuming and the circles have no
    // reason to return before the next press.
    platform::Input::get().release();
    frame();
    Stillmark::Status(false);
    frames(3);
    EXPECT_FALSE(circlesShown());
    platform::Input::get().press({225.f, 300.f});
    frame();
    EXPECT_TRUE(circlesShown());
}

TEST_F(PauseTest, QuitWhilePausedReturnsToTheMenuWithTimeRunning) {
    enterGame();
    Stillmark::Status(true);
    engine.find(name::kQuitButton)->require<UiButton>().click();
    EXPECT_FALSE(Stillmark::status);
    frames(1);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
    EXPECT_EQ(engine.time().timeScale(), 1.f);
    seconds(0.5);
    // The bound lies below the half second just run, which leaves room for rounding to whole
    // frames.
    EXPECT_GT(engine.time().time(), 0.4);
}

TEST_F(PauseTest, ASecondSwitchRemovesItselfAndNeverChangesTheLiveOne) {
    enterGame();
    GameObject& other = engine.createObject("OtherSwitch");
    auto& img = other.add<platform::UiImage>();
    img.sprite = "untouched";
    auto& second = other.add<Stillmark>();
    // Marker values: if the second switch took part in the pause below, "wrong" would show up in
    // one of the two pictures.
    second.pausedSprite = second.playingSprite = "wrong";
    Stillmark* live = Stillmark::instance.get();
    frames(1);
    EXPECT_EQ(other.get<Stillmark>(), nullptr);
    EXPECT_NE(engine.find("OtherSwitch"), nullptr);  // the behaviour goes, its object stays
    EXPECT_EQ(Stillmark::instance.get(), live);
    Stillmark::Status(true);
    EXPECT_EQ(picture(), picture::kPausePaused);
    EXPECT_EQ(img.sprite, "untouched");
}

TEST_F(PauseTest, WithoutTheBroadcastPausingFreezesTimeButThePanelStaysHidden) {
    enterGame();
    // With the event off, the switch still stops time but tells no subscriber, and the panel
    // depends on being told.
    Stillmark::instance->useEvent = false;
    Stillmark::Status(true);
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    EXPECT_EQ(panel(), nullptr);
}

TEST_F(PauseTest, TheBackKeyTogglesThePause) {
    enterGame();
    platform::Input::get().pressBack();
    frame();
    EXPECT_TRUE(Stillmark::status);
    EXPECT_NE(panel(), nullptr);
    platform::Input::get().pressBack();
    frame();
    EXPECT_FALSE(Stillmark::status);
    // The game is running here, so a press that was still heard would pause it, as the first one
    // did.
    Stillmark::instance->detectEscapeKey = false;
    platform::Input::get().pressBack();
    frame();
    EXPECT_FALSE(Stillmark::status);
}

TEST_F(PauseTest, LosingFocusDuringPlayPausesAndComingBackDoesNotResume) {
    enterGame();
    platform::Lifecycle::setFocused(false);
    EXPECT_TRUE(Stillmark::status);
    EXPECT_NE(panel(), nullptr);
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    platform::Lifecycle::setFocused(true);
    frames(2);
    EXPECT_TRUE(Stillmark::status);
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    // Already paused: another focus loss changes nothing.
    std::vector<bool> told;
    // Writing the paused state again would broadcast again, so an empty list proves that the focus
    // loss wrote nothing.
    auto id = Stillmark::subscribe([&](bool paused) { told.push_back(paused); });
    platform::Lifecycle::setFocused(false);
    Stillmark::unsubscribe(id);
    EXPECT_TRUE(told.empty());
}

TEST_F(PauseTest, LosingFocusOutsidePlayChangesNothing) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    platform::Lifecycle::setFocused(false);
    EXPECT_FALSE(Stillmark::status);
    EXPECT_EQ(engine.time().timeScale(), 1.f);
    EXPECT_EQ(engine.errorCount(), 0u);
}

// An advert service that is always ready and ends when told to.
struct HeldAdverts : platform::AdvertService {
    // Empty until show is called, so a filled one tells the test that an advert has started. The
    // test calls it to end the advert.
    std::function<void(platform::AdResult)> pending;
    bool isReady(const std::string&) override { return true; }
    void show(const std::string&, std::function<void(platform::AdResult)> onResult) override {
        pending = std::move(onResult);
    }
};

TEST_F(PauseTest, AnAdvertEndingAfterTheAppLostFocusLeavesTheGamePaused) {
    auto service = std::make_unique<HeldAdverts>();
    // Taken before the move, which hands over ownership but leaves the object where it is. The
    // reference holds until the service is replaced at the end of the test.
    HeldAdverts& adverts = *service;
    platform::Adverts::set(std::move(service));
    connectPauseToAdverts();
    enterGame();
    AdsManager::instance->AdsBonus();
    ASSERT_TRUE(adverts.pending);
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    platform::Lifecycle::setFocused(false);  // a call comes in while the advert plays
    platform::Lifecycle::setFocused(true);
    // Time was already stopped by the advert when the focus went, so that loss must count as a
    // pause of its own. Otherwise the advert's end would set the scale back to 1 with nobody at
    // the game.
    adverts.pending(platform::AdResult::Finished);
    EXPECT_EQ(engine.time().timeScale(), 0.f);
    EXPECT_NE(panel(), nullptr);
    engine.find(name::kResumeButton)->require<UiButton>().click();
    EXPECT_EQ(engine.time().timeScale(), 1.f);
    platform::Adverts::set(nullptr);
}

TEST_F(PauseTest, AMenuWithoutItsPanelSaysSoOnceAndPausesWithoutIt) {
    enterGame();
    GameObject& bare = engine.createObject("BarePauseMenu");
    auto& menu = bare.add<PauseMenuExample>();
    // The new menu reports its missing panel within this frame. The count stays at 1 after a pause
    // and a resume, so neither reports it again.
    frames(1);
    EXPECT_EQ(errorLines(PauseMenuExample::kPanelMissing), 1);
    EXPECT_FALSE(menu.panel);
    Stillmark::Status(true);
    Stillmark::Status(false);
    EXPECT_EQ(errorLines(PauseMenuExample::kPanelMissing), 1);
    EXPECT_EQ(engine.errorCount(), 0u);
}

}  // namespace
