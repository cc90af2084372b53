#pragma once
#include <array>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace platform {

// The keys the game reads (a desktop keyboard, a tablet's keyboard in the browser).
enum class Key { Left, Right, Up, Down, W, A, S, D, Space, Enter, Escape, P, Tab, Shift, Count };
// The buttons and sticks of a gamepad, as SDL's game-controller layer names them (A is the lower
// face button, B the right one).
enum class PadButton {
    A,
    B,
    X,
    Y,
    Back,
    Start,
    LeftShoulder,
    RightShoulder,
    DpadUp,
    DpadDown,
    DpadLeft,
    DpadRight,
    Count
};
// Left stick; each axis runs from -1 to 1, x positive to the right, y positive DOWN (SDL's way).
enum class PadAxis { LeftX, LeftY, Count };

// The names used by scripts and recordings ("left", "enter", "dpad_left", "leftx", ...).
std::string_view keyName(Key k);
std::optional<Key> keyNamed(std::string_view name);
std::string_view padButtonName(PadButton b);
std::optional<PadButton> padButtonNamed(std::string_view name);
std::string_view padAxisName(PadAxis a);
std::optional<PadAxis> padAxisNamed(std::string_view name);
// Every name of one kind, joined by ", " (for error messages and help).
std::string keyNames();
std::string padButtonNames();
std::string padAxisNames();

// A stick's deflection as a knob's: nothing inside the dead zone, then rescaled so that just past
// it is a small deflection and full deflection has length 1.
constexpr float kPadDeadZone = 0.2f;
Vec2 stickDeflection(Vec2 raw);

// One input event as it is fed to Input (by the window, a script or the built-in pilot).
struct InputEvent {
    enum class Kind { Down, Move, Up, Back, Key, Hover, PadConnect, PadButton, PadAxis } kind = Kind::Down;
    Vec2 point{};     // screen point, for Down, Move and Hover
    int code = 0;     // Key: a platform::Key; PadButton: a platform::PadButton; PadAxis: a platform::PadAxis
    bool on = false;  // Key, PadButton: down; PadConnect: connected
    float value = 0;  // PadAxis: -1 to 1
    constexpr bool operator==(const InputEvent&) const = default;
};

// The primary pointer (a touch on phones, the left mouse button on a desktop), the back key
// (Escape on a desktop, the back button on Android, B on a pad), the keyboard and one gamepad
// (every connected pad feeds it). Window events and scripted input
// both feed it; what they feed takes effect at the next beginFrame(), so that a frame sees
// one consistent state. Positions are screen points in pixels, origin at the bottom-left
// corner, y up.
class Input {
  public:
    static Input& get();

    bool pointerBegan() const { return began_ && !captured_; }  // pressed in this frame
    bool pointerHeld() const { return held_ && !captured_; }    // down in this frame
    bool pointerEnded() const { return ended_ && !captured_; }  // released in this frame
    Vec2 pointerPosition() const { return position_; }
    // Went down in this frame: the back key, Escape or the pad's B.
    bool backPressed() const {
        return !captured_ && (back_ || keyPressed(Key::Escape) || padPressed(PadButton::B));
    }
    // The back key, or a key that pauses: P, the pad's Start.
    bool pauseKeyPressed() const {
        return backPressed() || keyPressed(Key::P) || padPressed(PadButton::Start);
    }

    // Keys: held in this frame, went down in this frame.
    bool keyHeld(Key k) const { return !captured_ && keys_[index(k)].held; }
    bool keyPressed(Key k) const { return !captured_ && keys_[index(k)].pressed; }
    // The pad: connected, its buttons held / gone down in this frame, its raw axes.
    bool padConnected() const { return padConnected_; }
    bool padHeld(PadButton b) const { return !captured_ && pad_[index(b)].held; }
    bool padPressed(PadButton b) const { return !captured_ && pad_[index(b)].pressed; }
    float padAxis(PadAxis a) const { return captured_ ? 0.f : axes_[static_cast<size_t>(a)]; }
    // Steering as a knob's deflection (length at most 1, y up): the arrows and WASD at full
    // deflection (diagonals of length 1); the pad's left stick past its dead zone, else its d-pad.
    Vec2 keySteering() const;
    Vec2 padSteering() const;
    // The pointer was pressed or moved in this frame (a held finger, or the mouse hovering).
    bool pointerActive() const { return pointerActive_; }
    // A key or pad button went down in this frame (the overlay's capture aside).
    bool anyKeyPressed() const { return anyPressed_; }

    // While a full-screen overlay (an advert) covers the game, the pointer and the back key are
    // its own: the game and its interface see none of them, and the overlay reads them here.
    void setCapturedByOverlay(bool on) { captured_ = on; }
    bool capturedByOverlay() const { return captured_; }
    bool overlayPointerBegan() const { return began_; }
    bool overlayKeyPressed(Key k) const { return keys_[index(k)].pressed; }
    bool overlayBackPressed() const {
        return back_ || keys_[index(Key::Escape)].pressed || pad_[index(PadButton::B)].pressed;
    }
    bool overlayPadPressed(PadButton b) const { return pad_[index(b)].pressed; }

    // The back press of this frame was answered (the interface pressed a BACK with it): nobody
    // else sees it.
    void consumeBack() {
        back_ = false;
        keys_[index(Key::Escape)].pressed = false;
        pad_[index(PadButton::B)].pressed = false;
    }

    // Feeding, by the window or the script.
    void press(Vec2 screenPoint);
    void move(Vec2 screenPoint);
    void release();
    void pressBack();
    void key(Key k, bool down);
    void padConnect(bool connected);
    void padButton(PadButton b, bool down);
    void padAxisTo(PadAxis a, float value);  // clamped to -1..1
    void hover(Vec2 screenPoint);            // the mouse moves with no button held
    // Applies what was fed since the last frame.
    void beginFrame();
    // While a run is recorded, everything fed (from any feeder) is also kept, in the order fed,
    // until taken: what the game was given, whoever gave it.
    void keepFed(bool on) {
        keepFed_ = on;
        fed_.clear();
    }
    std::vector<InputEvent> takeFed() { return std::exchange(fed_, {}); }
    void reset();

  private:
    struct Event {
        enum Kind { Press, Move, Release, Back, KeyChange, PadPlug, PadPress, PadMove, Hover } kind;
        Vec2 p;
        int code = 0;
        bool down = false;
        float value = 0.f;
    };
    // A key or button: held, went down this frame, and let go in the frame it went down (it is
    // then released at the next frame, so that a quick press is seen held once).
    struct Button {
        bool held = false, pressed = false, releaseNext = false;
    };
    static size_t index(Key k) { return static_cast<size_t>(k); }
    static size_t index(PadButton b) { return static_cast<size_t>(b); }
    static void apply(Button& b, bool down, bool& anyPressed);
    static void nextFrame(Button& b);
    void queue(const Event& e);
    std::vector<Event> queue_;
    std::vector<InputEvent> fed_;
    bool keepFed_ = false;
    std::array<Button, static_cast<size_t>(Key::Count)> keys_{};
    std::array<Button, static_cast<size_t>(PadButton::Count)> pad_{};
    std::array<float, static_cast<size_t>(PadAxis::Count)> axes_{};
    bool padConnected_ = false;
    bool pointerActive_ = false, anyPressed_ = false;
    bool began_ = false, held_ = false, ended_ = false, back_ = false;
    bool down_ = false;
    bool captured_ = false;
    Vec2 position_{};
};

// The size of the drawing surface in pixels (the game's logical screen).
struct Screen {
    static int width();
    static int height();
    static void setSize(int w, int h);
};

}  // namespace platform
