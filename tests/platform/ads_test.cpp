/*
 * Checks the house adverts, which stand in for an ad service by drawing a card over the game. A
 * show opens the card, or is refused, and the handler gets its single result from a later frame
 * step, not from inside show. Meanwhile the countdown runs by frames, and the card takes pointer
 * and keys away from the game behind it. The tests drive input by hand: a press must be followed
 * by beginFrame to be seen, and then by engine frames to be answered.
 */
#include "platform/ads/ads.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>

#include "platform/input/input.h"
#include "support/engine_fixture.h"
#include "support/software_surface.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// A card with a plain disc for its picture, shown in two placements.
AdvertCard card() {
    // Both placement names lead to this one card; a name not listed here, such as "banner", is
    // refused.
    return {
        {"video", "rewardedVideo"}, "REWARD CARD", [](CardPainter& p, SDL_FPoint centre, float size, float) {
            p.disc(centre, size, cardColor(0x39E6FF));
        }};
}

class AdsTest : public EngineTest {
  protected:
    // The input object is shared by the whole process, so it is reset before and after each test.
    // The fixed screen size gives the close button a known place.
    AdsTest() {
        Input::get().reset();
        Screen::setSize(450, 800);
    }
    ~AdsTest() override { Input::get().reset(); }

    // Shows an advert; each result lands in `results` with the frame it came in.
    void show(const std::string& placement = "rewardedVideo") {
        // The frame number is stored with the result so that a test can check when it came, not
        // just that it did.
        ads.show(placement, [this](AdResult r) { results.push_back({r, engine.time().frameCount()}); });
    }
    // The press is held through one engine frame before it is let go; beginFrame publishes each of
    // the two changes.
    void tap(Vec2 p) {
        Input::get().press(p);
        Input::get().beginFrame();
        frames(1);
        Input::get().release();
        Input::get().beginFrame();
    }

    struct Got {
        AdResult result;
        uint64_t frame;
    };
    HouseAdverts ads{engine, card()};
    std::vector<Got> results;
};

// At 60 frames a second the full card lasts 5 s and a skip comes after 1 s, while a failure is
// told at the next frame.
TEST_F(AdsTest, EachOutcomeEndsOnceAtItsTime) {
    struct Case {
        AdOutcome outcome;
        AdResult want;
        int frames;  // after the show
    };
    for (const Case& c : std::initializer_list<Case>{{AdOutcome::Finish, AdResult::Finished, 300},
                                                     {AdOutcome::Skip, AdResult::Skipped, 60},
                                                     {AdOutcome::Fail, AdResult::Failed, 1}}) {
        results.clear();
        ads.setOutcome(c.outcome);
        ASSERT_TRUE(ads.isReady("video"));
        ASSERT_TRUE(ads.isReady("rewardedVideo"));
        uint64_t shownAt = engine.time().frameCount();
        show();
        EXPECT_TRUE(results.empty()) << "the handler ran inside show()";
        // Stops one frame short, so that the following single frame pins down the exact moment.
        frames(c.frames - 1);
        EXPECT_TRUE(results.empty()) << toString(c.want) << " came early";
        frames(1);
        ASSERT_EQ(results.size(), 1u) << toString(c.want);
        EXPECT_EQ(results[0].result, c.want);
        EXPECT_EQ(results[0].frame, shownAt + c.frames);
        EXPECT_FALSE(ads.isOpen());
        // Longer than a whole countdown, so a card still running unseen would have time to report
        // again.
        frames(400);
        EXPECT_EQ(results.size(), 1u) << "a second result for " << toString(c.want);
    }
}

// Covers both reasons for refusal: a placement the card does not have, and the outcome that makes
// none ready.
TEST_F(AdsTest, NoneIsNeverReadyAndRefusalsFailAtTheNextFrame) {
    EXPECT_FALSE(ads.isReady("banner"));
    show("banner");
    EXPECT_FALSE(ads.isOpen());
    ads.setOutcome(AdOutcome::None);
    EXPECT_FALSE(ads.isReady("video"));
    EXPECT_FALSE(ads.isReady("rewardedVideo"));
    show("video");
    EXPECT_TRUE(results.empty());
    frames(1);
    // The two refusals wait side by side and are both delivered in the same frame step.
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].result, AdResult::Failed);
    EXPECT_EQ(results[1].result, AdResult::Failed);
}

TEST_F(AdsTest, ASecondShowWhileOneIsOpenFails) {
    show();
    frames(10);
    show("video");
    frames(1);
    ASSERT_EQ(results.size(), 1u);
    // This is the refused second show; the first card stays open and undisturbed.
    EXPECT_EQ(results[0].result, AdResult::Failed);
    EXPECT_TRUE(ads.isOpen());
    // Completes the first card's 300 frames: 10 + 1 + 289.
    frames(289);
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[1].result, AdResult::Finished);
}

// With the time scale at zero, game time stands still but the card must still end, as a game may
// be paused behind it.
TEST_F(AdsTest, CountdownRunsOnUnscaledTime) {
    engine.time().setTimeScale(0.f);
    show();
    EXPECT_EQ(ads.secondsLeft(), 5);
    frames(150);
    // After 150 frames 2.5 s remain, and the part second is rounded up to 3.
    EXPECT_EQ(ads.secondsLeft(), 3);
    frames(150);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, AdResult::Finished);
    EXPECT_EQ(engine.time().time(), 0.0);
}

TEST_F(AdsTest, CloseButtonSkipsAndTheOverlayBlocksInputMeanwhile) {
    EXPECT_FALSE(ads.blocksInput());
    show();
    EXPECT_TRUE(ads.blocksInput());
    frames(30);
    Rect close = HouseAdverts::closeButton(Screen::width(), Screen::height());
    // Still on the overlay, so the tap is swallowed by the card without closing it.
    tap({close.x - 40.f, close.y - 40.f});  // beside the button
    frames(1);
    EXPECT_TRUE(results.empty());
    // The game does not see the pointer while the overlay covers it.
    Input::get().press({close.x - 40.f, close.y - 40.f});
    Input::get().beginFrame();
    EXPECT_FALSE(Input::get().pointerBegan());
    EXPECT_FALSE(Input::get().pointerHeld());
    // The card reads the pointer through this separate query, which stays open to it while the
    // game's own queries are blocked.
    EXPECT_TRUE(Input::get().overlayPointerBegan());
    Input::get().release();
    Input::get().beginFrame();
    frames(1);
    tap({close.x + close.w / 2, close.y + close.h / 2});
    EXPECT_TRUE(results.empty());  // answered from the next frame step
    frames(1);
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].result, AdResult::Skipped);
    EXPECT_FALSE(ads.blocksInput());
    Input::get().press({10.f, 10.f});
    Input::get().beginFrame();
    EXPECT_TRUE(Input::get().pointerBegan());  // the game has its pointer back
}

TEST_F(AdsTest, EnterAOrTheBackKeyCloseTheCardAndTheGameDoesNotSeeThem) {
    struct Case {
        const char* what;
        std::function<void()> press;
    } cases[] = {
        {"enter", [] { Input::get().key(Key::Enter, true); }},
        {"escape", [] { Input::get().key(Key::Escape, true); }},
        {"back key", [] { Input::get().pressBack(); }},
        {"pad a", [] { Input::get().padConnect(true), Input::get().padButton(PadButton::A, true); }},
        {"pad b", [] { Input::get().padConnect(true), Input::get().padButton(PadButton::B, true); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A reset drops the keys and the pad connection left by the previous case, so that each
        // press is a fresh one.
        Input::get().reset();
        results.clear();
        show();
        frames(2);
        Input::get().key(Key::Space, true);  // not a key of the card
        Input::get().beginFrame();
        frames(2);
        EXPECT_TRUE(results.empty());
        c.press();
        Input::get().beginFrame();
        // These are the queries the game itself would use; the press is kept from them even though
        // it closes the card.
        EXPECT_FALSE(Input::get().backPressed());  // the game behind sees nothing
        EXPECT_FALSE(Input::get().keyPressed(Key::Enter));
        frames(2);
        ASSERT_EQ(results.size(), 1u);
        EXPECT_EQ(results[0].result, AdResult::Skipped);
        Input::get().beginFrame();
    }
}

// An exception from a handler is counted as an engine error and does not escape the frame. The
// result is still tallied, and the handler is not called again.
TEST_F(AdsTest, HandlerRunsInsideTheErrorGuard) {
    ads.show("video", [](AdResult) { throw std::runtime_error("reward failed"); });
    frames(300);
    EXPECT_EQ(engine.errorCount(), 1u);
    EXPECT_EQ(ads.count(AdResult::Finished), 1u);
    frames(1);
    EXPECT_EQ(engine.errorCount(), 1u);
}

// With no service installed, nothing is ready and show throws, so callers must ask isReady first.
TEST_F(AdsTest, ProcessServiceAndOutcomeNames) {
    EXPECT_FALSE(Adverts::get().isReady("video"));
    EXPECT_THROW(Adverts::get().show("video", [](AdResult) {}), std::logic_error);
    Adverts::set(std::make_unique<HouseAdverts>(engine, card(), AdOutcome::Skip));
    EXPECT_TRUE(Adverts::get().isReady("video"));
    // Taken out again before the test ends, because the service refers to this fixture's engine.
    Adverts::set(nullptr);
    EXPECT_FALSE(Adverts::get().isReady("video"));

    EXPECT_EQ(parseAdOutcome("finish"), AdOutcome::Finish);
    EXPECT_EQ(parseAdOutcome("skip"), AdOutcome::Skip);
    EXPECT_EQ(parseAdOutcome("fail"), AdOutcome::Fail);
    EXPECT_EQ(parseAdOutcome("none"), AdOutcome::None);
    // Names are matched with their case; an unknown one gives an empty result.
    EXPECT_FALSE(parseAdOutcome("Finish"));
}

// Draws the overlay with SDL's software renderer and writes the picture as a PNG.
TEST_F(AdsTest, OverlayDrawsOverTheFrame) {
    SoftwareSurface out;
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    out.clear(40, 120, 200);
    ads.drawOverlay(out.renderer);  // nothing open: the frame stays as it is
    SDL_RenderPresent(out.renderer);
    EXPECT_EQ(out.pixel(10, 10), (std::array<int, 3>{40, 120, 200}));

    show();
    frames(100);
    ads.drawOverlay(out.renderer);
    SDL_RenderPresent(out.renderer);
    // Near the bottom of the picture, away from the card's content; the blue of 200 drops below 40
    // under the backdrop.
    EXPECT_LT(out.pixel(10, 790)[2], 40);  // darkened backdrop
    Rect close = HouseAdverts::closeButton(450, 800);
    // The button's rectangle is measured upwards from the bottom, while pixel rows count down from
    // the top, hence the subtraction from the height of 800.
    auto centre =
        out.pixel(static_cast<int>(close.x + close.w / 2), 800 - static_cast<int>(close.y + close.h / 2));
    // Pure white would sum to 765, so the threshold leaves room for blended edges.
    EXPECT_GT(centre[0] + centre[1] + centre[2], 600);  // the white cross
    TempDir dir;
    EXPECT_EQ(IMG_SavePNG(out.surface, dir.file("overlay.png").c_str()), 0) << SDL_GetError();
}

}  // namespace
