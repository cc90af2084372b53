// Keys, the gamepad and the lines that script them.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/input/input.h"
#include "platform/input/script.h"

using namespace platform;

namespace {

using Kind = InputEvent::Kind;

// Every test works on the one shared Input object, so the fixture resets it before and after each;
// otherwise a key left down in one test would still be down in the next. The tests mostly feed
// events, call beginFrame() and then ask what that frame sees.
class KeysTest : public ::testing::Test {
  protected:
    KeysTest() { Input::get().reset(); }
    ~KeysTest() override { Input::get().reset(); }
    Input& in = Input::get();
};

TEST_F(KeysTest, WhileKeptEverythingFedIsTakenOnceInTheOrderFed) {
    in.press({1.f, 2.f});  // before the keeping starts: not kept
    in.keepFed(true);
    in.press({3.f, 4.f});
    in.move({5.f, 6.f});
    in.release();
    in.pressBack();
    in.key(Key::Left, true);
    in.padConnect(true);
    in.padButton(PadButton::A, false);
    in.padAxisTo(PadAxis::LeftY, 2.f);
    in.hover({7.f, 8.f});
    // The fields after the kind are position, key, button or axis number, down flag and axis
    // value. A row names only what its event carries; the rest must stay at their defaults for the
    // comparison to hold.
    const std::vector<InputEvent> expected = {
        {Kind::Down, {3.f, 4.f}},
        {Kind::Move, {5.f, 6.f}},
        {Kind::Up, {}},
        {Kind::Back, {}},
        {Kind::Key, {}, static_cast<int>(Key::Left), true},
        {Kind::PadConnect, {}, 0, true},
        {Kind::PadButton, {}, static_cast<int>(PadButton::A), false},
        {Kind::PadAxis, {}, static_cast<int>(PadAxis::LeftY), false, 1.f},  // as clamped
        {Kind::Hover, {7.f, 8.f}},
    };
    EXPECT_EQ(in.takeFed(), expected);
    // Taking the events also empties the list, so a second take straight away finds nothing.
    EXPECT_TRUE(in.takeFed().empty());
    in.keepFed(false);
    in.release();
    EXPECT_TRUE(in.takeFed().empty());
}

TEST_F(KeysTest, AKeyPressedAndLetGoInOneFrameIsHeldForThatFrame) {
    // Both changes arrive before beginFrame(). If only the last state counted, a quick tap would
    // be lost.
    in.key(Key::Space, true);
    in.key(Key::Space, false);
    in.beginFrame();
    EXPECT_TRUE(in.keyPressed(Key::Space));
    EXPECT_TRUE(in.keyHeld(Key::Space));
    EXPECT_TRUE(in.anyKeyPressed());
    in.beginFrame();
    EXPECT_FALSE(in.keyPressed(Key::Space));
    EXPECT_FALSE(in.keyHeld(Key::Space));

    // No release is fed here, so the second beginFrame() ends the press but not the hold.
    in.key(Key::Left, true);
    in.beginFrame();
    in.beginFrame();
    EXPECT_TRUE(in.keyHeld(Key::Left));
    EXPECT_FALSE(in.keyPressed(Key::Left));  // went down one frame ago
    EXPECT_FALSE(in.anyKeyPressed());
}

TEST_F(KeysTest, ArrowsAndWasdSteerAtFullDeflectionWithDiagonalsOfLengthOne) {
    // About 0.7071: two axes at this value give a vector of length 1, so a diagonal is no faster
    // than a straight line.
    const float d = 1.f / std::sqrt(2.f);
    struct Case {
        std::vector<Key> held;
        Vec2 steer;
    } cases[] = {
        {{}, {0.f, 0.f}},
        {{Key::Right}, {1.f, 0.f}},
        {{Key::A}, {-1.f, 0.f}},
        {{Key::Up, Key::D}, {d, d}},
        {{Key::S, Key::Left}, {-d, -d}},
        {{Key::Left, Key::Right}, {0.f, 0.f}},  // opposite keys cancel
        {{Key::W, Key::Up}, {0.f, 1.f}},        // two keys for one way count once
        {{Key::Space, Key::Enter, Key::Tab}, {0.f, 0.f}},
    };
    for (const Case& c : cases) {
        // Without this the keys of the earlier rows would still be held and add to this row's
        // steering.
        in.reset();
        for (Key k : c.held) in.key(k, true);
        in.beginFrame();
        Vec2 s = in.keySteering();
        EXPECT_NEAR(s.x, c.steer.x, 1e-6f);
        EXPECT_NEAR(s.y, c.steer.y, 1e-6f);
    }
    // While an advert covers the game the keys are its own.
    in.reset();
    in.key(Key::Right, true);
    in.beginFrame();
    // The capture works at once, with no new beginFrame(): the same press vanishes from
    // keyPressed() and keySteering() but still shows through overlayKeyPressed().
    in.setCapturedByOverlay(true);
    EXPECT_EQ(in.keySteering().x, 0.f);
    EXPECT_FALSE(in.keyPressed(Key::Right));
    EXPECT_TRUE(in.overlayKeyPressed(Key::Right));
}

TEST_F(KeysTest, TheStickHasADeadZoneAndIsRescaledPastItToFullDeflection) {
    // The rows fit a dead zone of 0.2 with the rest stretched over 0 to 1: (0.6 - 0.2) / 0.8 = 0.5
    // and (0.22 - 0.2) / 0.8 = 0.025. A push of exactly 0.2 still counts as none. The corner (1,
    // 1) has length 1.414 and is cut to 1 with its direction kept.
    struct Case {
        Vec2 raw, knob;
    } cases[] = {
        {{0.19f, 0.f}, {0.f, 0.f}},  // inside the dead zone
        {{0.f, -0.2f}, {0.f, 0.f}},
        {{0.22f, 0.f}, {0.025f, 0.f}},  // just past it: a small deflection
        {{0.6f, 0.f}, {0.5f, 0.f}},     // half deflection
        {{0.f, 1.f}, {0.f, 1.f}},
        {{1.f, 1.f}, {1.f / std::sqrt(2.f), 1.f / std::sqrt(2.f)}},  // never past length 1
    };
    for (const Case& c : cases) {
        Vec2 k = stickDeflection(c.raw);
        EXPECT_NEAR(k.x, c.knob.x, 1e-5f) << c.raw.x << "," << c.raw.y;
        EXPECT_NEAR(k.y, c.knob.y, 1e-5f) << c.raw.x << "," << c.raw.y;
    }
}

TEST_F(KeysTest, ThePadSteersWithItsStickYDownOrItsDpadAndLetsGoWhenUnplugged) {
    in.padAxisTo(PadAxis::LeftX, 1.f);  // no pad yet: nothing
    in.beginFrame();
    EXPECT_EQ(in.padSteering().x, 0.f);

    in.padConnect(true);
    // The raw axis grows downwards while steering grows upwards, so the sign flips: -0.6 raw
    // becomes (0.6 - 0.2) / 0.8 = +0.5.
    in.padAxisTo(PadAxis::LeftY, -0.6f);  // pushed up half way
    in.beginFrame();
    EXPECT_TRUE(in.padConnected());
    EXPECT_NEAR(in.padSteering().y, 0.5f, 1e-5f);
    EXPECT_NEAR(in.padSteering().x, 0.f, 1e-6f);

    // The stick is centred first, so that the -1 below can come only from the D-pad.
    in.padAxisTo(PadAxis::LeftY, 0.f);
    in.padButton(PadButton::DpadDown, true);
    in.padButton(PadButton::Start, true);
    in.beginFrame();
    EXPECT_NEAR(in.padSteering().y, -1.f, 1e-6f);
    EXPECT_TRUE(in.pauseKeyPressed());

    // No button-up is fed for the D-pad; unplugging alone has to clear it, or the ship would go on
    // steering with no pad to stop it.
    in.padConnect(false);
    in.beginFrame();
    EXPECT_FALSE(in.padConnected());
    EXPECT_FALSE(in.padHeld(PadButton::DpadDown));
    EXPECT_EQ(in.padSteering().y, 0.f);
}

TEST_F(KeysTest, EscapePAndThePadsBAndStartAreTheBackAndPauseKeys) {
    // Each input that means back also means pause, but P and Start pause without going back.
    struct Case {
        std::function<void()> feed;
        bool back, pause;
    } cases[] = {
        {[&] { in.pressBack(); }, true, true},
        {[&] { in.key(Key::Escape, true); }, true, true},
        {[&] { in.key(Key::P, true); }, false, true},
        {[&] { in.padConnect(true), in.padButton(PadButton::B, true); }, true, true},
        {[&] { in.padConnect(true), in.padButton(PadButton::Start, true); }, false, true},
        {[&] { in.key(Key::Enter, true); }, false, false},
    };
    for (const Case& c : cases) {
        in.reset();
        // The row's events are fed only now, after the reset, which is why the pad rows connect
        // the pad themselves.
        c.feed();
        in.beginFrame();
        EXPECT_EQ(in.backPressed(), c.back);
        EXPECT_EQ(in.pauseKeyPressed(), c.pause);
    }
}

TEST(KeyScriptTest, KeyMouseAndPadLinesReadAsTheirEventsAndRecordBackTheSame) {
    // A line is a time followed by an event. Several lines may share a time, and their events must
    // come out in the order written.
    const std::string text =
        "0 key right down\n"
        "0.5 key right up\n"
        "0.5 key back\n"
        "1 mouse 10 20\n"
        "1 pad connect\n"
        "1 pad button dpad_left down\n"
        "1.25 pad axis lefty -0.5\n"
        "1.5 pad button a up\n"
        "2 pad disconnect\n";
    Script s = Script::parse(text);
    std::vector<InputEvent> fed;
    // 10 lies well past the last line's time of 2, so this one call hands over every event.
    s.advance(10.0, [&](const InputEvent& e) { fed.push_back(e); });
    const std::vector<InputEvent> expected = {
        {Kind::Key, {}, static_cast<int>(Key::Right), true},
        {Kind::Key, {}, static_cast<int>(Key::Right), false},
        {Kind::Back, {}},
        {Kind::Hover, {10.f, 20.f}},
        {Kind::PadConnect, {}, 0, true},
        {Kind::PadButton, {}, static_cast<int>(PadButton::DpadLeft), true},
        {Kind::PadAxis, {}, static_cast<int>(PadAxis::LeftY), false, -0.5f},
        {Kind::PadButton, {}, static_cast<int>(PadButton::A), false},
        {Kind::PadConnect, {}, 0, false},
    };
    EXPECT_EQ(fed, expected);

    // Recorded, they read back as the same events at the same times.
    ScriptRecorder rec;
    rec.frame(1.0);
    double t = 0.0;
    // The time grows before it is passed on, so the first event is recorded at 0.25 and the ninth
    // at 2.25. Quarters are exact in binary, so no rounding creeps into the written times.
    for (const InputEvent& e : expected) rec.event(t += 0.25, e);
    Script again = Script::parse(rec.text(), "rec.txt");
    std::vector<InputEvent> replayed;
    again.advance(10.0, [&](const InputEvent& e) { replayed.push_back(e); });
    EXPECT_EQ(replayed, expected);
    EXPECT_NE(rec.text().find("0.25 key right down\n"), std::string::npos);
    // The search starts at the space after the time, so only the event's wording is checked here.
    EXPECT_NE(rec.text().find(" pad axis lefty -0.5\n"), std::string::npos);
}

}  // namespace
