#pragma once
// The game's window (or, headless, its offscreen frame), its events and the pacing of frames.
//
// Windowed: a resizable, high-DPI aware portrait window (450 x 800 on a desktop, shrunk to fit a
// small display; full screen on a phone) showing the 450 x 800 logical screen letterboxed. F11
// toggles full screen, F3 the statistics overlay. The left mouse button or the first finger is the
// pointer, Android's back button the back key; the keys the game reads (Input's Key: arrows, WASD,
// Space, Enter, Escape, P, Tab, Shift) and every gamepad that SDL's game-controller layer knows
// (plugged in before or while the game runs) are fed as key and pad events. Frames wait for the display's
// vertical sync where presenting a frame waits for it; otherwise, from the first frame, the loop sleeps until
// the next frame is due, one display period (1/60 s when the display does not say) after the last. Frames
// longer than 1.5 periods are counted as missed.
//
// Headless: no window and no audio device (SDL's "dummy" drivers); a software renderer draws onto
// an offscreen 450 x 800 surface.
#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/input/script.h"

struct SDL_Window;
struct SDL_Renderer;
struct SDL_Surface;
union SDL_Event;

namespace platform {

// Focus of the application: lost when the window loses the keyboard focus, is minimized or the app
// goes to the background; regained on return. Services subscribe (audio pauses, the game may
// pause).
class Lifecycle {
  public:
    using Id = int;
    static Id onFocusChanged(std::function<void(bool focused)> handler);
    static void off(Id id);
    static bool focused();
    // Called by the window; the handlers run, in subscription order, when the focus changes.
    static void setFocused(bool focused);
    // Forgets every handler and assumes focus (tests).
    static void reset();
};

// The input step of the frame: applies what the window and the script fed since the last frame.
class InputStep : public Subsystem {
  public:
    void input() override;
};

struct WindowConfig {
    bool headless = false;
    int width = 450, height = 800;  // the logical screen
    std::string title;
    // Stop running frames while the app is out of focus (a played game pauses; scripted runs
    // keep going).
    bool suspendWhenUnfocused = true;
    // Called once SDL's video system has started, before the window is made: work that runs
    // beside the making of the window, and that would wait for the libraries SDL loads as it
    // starts, begins here.
    std::function<void()> videoStarted;
};

// How the frames of a window are paced, decided from how its presents went: by the display
// (the present waits for the vertical blank) or by the frame loop sleeping. Starts with the loop
// holding the frames. Also counts the frames longer than 1.5 display periods.
class FramePacer {
  public:
    // The display's refresh period; anything outside 1/500 to 1/20 s means 1/60.
    void setPeriod(double seconds);
    double period() const { return period_; }
    // After each present: how long it took, and the seconds since the previous present returned
    // (0 for the first).
    void presented(double presentSeconds, double sinceLastPresent);
    // True while the display paces the frames (no sleeping needed).
    bool displayPaces() const { return displayPaces_; }
    // Counts a frame of `seconds`; true when it missed a refresh.
    bool frame(double seconds);
    uint64_t missedFrames() const { return missed_; }

  private:
    double period_ = 1.0 / 60.0;
    bool displayPaces_ = false;
    std::array<double, 4> intervals_{};  // seconds between the last presents
    uint64_t presents_ = 0;
    uint64_t lookAgainAt_ = 0;  // the present after which unheld frames are tried again
    int earlyRun_ = 0;          // frames in a row that came back early while not held
    uint64_t missed_ = 0;
};

class Window {
  public:
    // Starts SDL's video and events; a failure raises std::runtime_error with SDL's message.
    explicit Window(const WindowConfig& config);
    ~Window();
    Window(const Window&) = delete;
    Window& operator=(const Window&) = delete;

    bool headless() const { return config_.headless; }
    SDL_Renderer* renderer() const { return renderer_; }
    SDL_Surface* frameSurface() const { return surface_; }  // headless only
    SDL_Window* sdlWindow() const { return window_; }

    // Where pointer and back-key events go (default: feedInput).
    std::function<void(const InputEvent&)> onInput;
    // F3.
    std::function<void()> onToggleOverlay;

    // Handles every pending event.
    void pollEvents();
    // One event: the pointer (mouse or touch, each physical input once), keys, lifecycle, quit.
    void handleEvent(const SDL_Event& e);
    bool quitRequested() const { return quit_; }

    // True while frames should not run (out of focus, when suspending is on).
    bool suspended() const;
    // Waits, handling events, until not suspended or quitting.
    void waitWhileSuspended();
    // True once after the app came back into focus (the caller then forgets the time away).
    bool takeRefocused() { return std::exchange(refocused_, false); }

    // Shows the drawn frame (windowed).
    void present();
    // The seconds since the previous call (the first call: one display period), after sleeping
    // until the frame is due when the last present did not wait for the display.
    double nextFrameTime();
    // Forgets the time since the last frame (after a suspension).
    void resetPacing();
    // Whether the last frame was held by sleeping (rather than by the display, or not at all).
    bool frameCapOn() const { return capped_; }
    // Whether the display paces the frames (else the loop sleeps).
    bool presentWaits() const { return pacer_.displayPaces(); }
    // The display's refresh period in seconds.
    double displayPeriod() const { return pacer_.period(); }
    // Frames (since the window opened) that took longer than 1.5 display periods, the first
    // frame after the start or a return from the background aside. Always 0 headless, where
    // frame times are fixed.
    uint64_t missedFrames() const { return pacer_.missedFrames(); }

    void toggleFullscreen();

    // Starts SDL's game-controller layer (the runner does, windowed, after the first frame, so that
    // a start does not wait for the devices to be scanned). Pads come and go from then on.
    void startGamepads();

    // Called with a window's (or headless frame's) SDL_Renderer just before it is destroyed, so that
    // caches of textures made on it (text, interface) can let go of them. Textures' own uploads
    // are released in any case.
    static void addRendererReleaser(std::function<void(SDL_Renderer*)> release);

  private:
    void emit(const InputEvent& e);
    void handleGamepad(const SDL_Event& e);
    void closeGamepads();
    void updateFocus();
    Vec2 fromLogicalPixels(float x, float y) const;

    WindowConfig config_;
    SDL_Window* window_ = nullptr;
    SDL_Renderer* renderer_ = nullptr;
    SDL_Surface* surface_ = nullptr;
    bool quit_ = false;
    bool hasFocus_ = true, inBackground_ = false, minimized_ = false;
    bool refocused_ = false;

    enum class Pointer { None, Mouse, Finger };
    Pointer pointer_ = Pointer::None;
    int64_t finger_ = 0;
    bool keysSinceHover_ = false;  // a key or pad button was used since the mouse was last seen

    bool gamepadsStarted_ = false;
    std::map<int, void*> pads_;  // open SDL_GameController by joystick instance id
    std::array<float, 2> lastAxis_{};

    void updateDisplayPeriod();

    uint64_t lastCounter_ = 0;
    uint64_t lastPresent_ = 0;                          // when the last present returned
    std::chrono::steady_clock::time_point deadline_{};  // when the next frame is due
    FramePacer pacer_;
    bool firstFrame_ = false;  // the frame being timed is the first since the start or a reset
    bool capped_ = false;
};

}  // namespace platform
