#pragma once
// The game's window (or, headless, its offscreen frame), its events and the pacing of frames.
//
// Windowed: a resizable, high-DPI aware portrait window (450 x 800 on a desktop, shrunk to fit a
// small display; full screen on a phone) showing the 450 x 800 logical screen letterboxed. F11
// toggles full screen, F3 the statistics overlay. The left mouse button or the first finger is the
// pointer, Escape or Android's back button the back key. Frames wait for the display's vertical
// sync; where frames come back faster than 8 ms (no vertical sync), they are held to 60 a second.
//
// Headless: no window and no audio device (SDL's "dummy" drivers); a software renderer draws onto
// an offscreen 450 x 800 surface.
#include <cstdint>
#include <functional>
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
    // The seconds since the previous call (the first call: 1/60), after holding to 60 frames a
    // second when the display has no vertical sync.
    double nextFrameTime();
    // Forgets the time since the last frame (after a suspension).
    void resetPacing();
    bool frameCapOn() const { return capped_; }

    void toggleFullscreen();

    // Called with a window's (or headless frame's) SDL_Renderer just before it is destroyed, so that
    // caches of textures made on it (text, interface) can let go of them. Textures' own uploads
    // are released in any case.
    static void addRendererReleaser(std::function<void(SDL_Renderer*)> release);

  private:
    void emit(const InputEvent& e);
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

    uint64_t lastCounter_ = 0;
    bool capped_ = false;
    std::vector<double> recent_;  // frame times measured while checking for vertical sync
};

}  // namespace platform
