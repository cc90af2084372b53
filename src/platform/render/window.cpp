#include "platform/render/window.h"

#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <optional>
#include <stdexcept>
#include <thread>
#include <utility>

#include "platform/input/input.h"
#include "platform/io/log.h"
#include "platform/render/render.h"

namespace platform {

// ---- Lifecycle -----------------------------------------------------------------------------------

namespace {
struct LifecycleState {
    std::vector<std::pair<Lifecycle::Id, std::function<void(bool)>>> handlers;
    Lifecycle::Id nextId = 1;
    bool focused = true;
};
LifecycleState& lifecycle() {
    static LifecycleState s;
    return s;
}

constexpr double kDefaultPeriod = 1.0 / 60.0;
// A present that returns sooner than this share of the display's period did not wait for the
// vertical blank.
constexpr double kBlockingPresent = 0.25;
constexpr double kFilledFrame = 0.6;
constexpr uint64_t kHeldBeforeLookingAgain = 120;
// A frame longer than this many display periods missed at least one refresh.
constexpr double kMissedFrame = 1.5;

double secondsSince(uint64_t counter, uint64_t now) {
    return static_cast<double>(now - counter) / static_cast<double>(SDL_GetPerformanceFrequency());
}

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + SDL_GetError());
}
}  // namespace

Lifecycle::Id Lifecycle::onFocusChanged(std::function<void(bool)> handler) {
    auto& s = lifecycle();
    s.handlers.emplace_back(s.nextId, std::move(handler));
    return s.nextId++;
}

void Lifecycle::off(Id id) {
    auto& h = lifecycle().handlers;
    for (auto it = h.begin(); it != h.end(); ++it)
        if (it->first == id) {
            h.erase(it);
            return;
        }
}

bool Lifecycle::focused() {
    return lifecycle().focused;
}

void Lifecycle::setFocused(bool focused) {
    auto& s = lifecycle();
    if (s.focused == focused) return;
    s.focused = focused;
    auto handlers = s.handlers;  // a handler may subscribe or leave
    for (auto& [id, fn] : handlers) {
        try {
            fn(focused);
        } catch (const std::exception& e) {
            log::error(std::string("focus handler: ") + e.what());
        }
    }
}

void Lifecycle::reset() {
    lifecycle() = LifecycleState{};
}

void InputStep::input() {
    Input::get().beginFrame();
}

// ---- Window --------------------------------------------------------------------------------------

namespace {
constexpr const char* kDisplayAdvice =
    "): run with --headless, or set DISPLAY (or WAYLAND_DISPLAY) to the display to show the window on";
}  // namespace

Window::Window(const WindowConfig& config) : config_(config) {
    onInput = feedInput;
    if (config_.headless) {
        // The environment may name a real driver: a headless run overrides it.
#ifdef SDL_HINT_VIDEODRIVER
        SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "dummy", SDL_HINT_OVERRIDE);
#else
        SDL_setenv("SDL_VIDEODRIVER", "dummy", 1);
#endif
#ifdef SDL_HINT_AUDIODRIVER
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
#else
        SDL_setenv("SDL_AUDIODRIVER", "dummy", 1);
#endif
    }
#if !defined(__EMSCRIPTEN__) && !defined(__ANDROID__) && !defined(__IPHONEOS__)
    // The game reads no typed text, so the input method needs no compose table: reading the
    // locale's (thousands of lines) is a third of what starting the video system takes. A table
    // the user names is kept.
    if (!config_.headless) SDL_setenv("XCOMPOSEFILE", "/dev/null", 0);
#endif
    SDL_SetHint(SDL_HINT_ANDROID_TRAP_BACK_BUTTON, "1");
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "linear");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        if (config_.headless) fail("SDL_InitSubSystem(video, events)");
        throw std::runtime_error(std::string("no usable display (") + SDL_GetError() + kDisplayAdvice);
    }
    if (config_.videoStarted) config_.videoStarted();
    if (!config_.headless) {
        // Without a display SDL falls back to a driver that shows nothing: a window nobody sees
        // would run for ever. Those drivers count only when asked for by name.
        const char* driver = SDL_GetCurrentVideoDriver();
        const char* asked = SDL_getenv("SDL_VIDEODRIVER");
        const std::string name = driver ? driver : "";
        if ((name == "offscreen" || name == "dummy") && !(asked && name == asked)) {
            SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
            throw std::runtime_error("no usable display (SDL found only its '" + name + "' video driver" +
                                     kDisplayAdvice);
        }
    }

    int w = config_.width, h = config_.height;
    if (config_.headless) {
        surface_ = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
        if (!surface_) fail("SDL_CreateRGBSurfaceWithFormat");
        renderer_ = SDL_CreateSoftwareRenderer(surface_);
        if (!renderer_) fail("SDL_CreateSoftwareRenderer");
    } else {
        // Made for OpenGL from the start: the renderer would otherwise replace the window it
        // is given with a new one made for OpenGL, mapped a second time.
        Uint32 flags = SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI | SDL_WINDOW_OPENGL;
#if defined(__ANDROID__) || defined(__IPHONEOS__)
        flags |= SDL_WINDOW_FULLSCREEN;
#else
        // A display shorter than the window: keep the portrait shape, fit under the title bar.
        SDL_Rect usable;
        if (SDL_GetDisplayUsableBounds(0, &usable) == 0) {
            int room = usable.h - 48;
            if (room >= 160 && h > room) w = w * room / h, h = room;
        } else {
            sdlFailed("SDL_GetDisplayUsableBounds");
        }
#endif
#ifdef __EMSCRIPTEN__
        // The page's backdrop shows through the bars round the letterboxed screen: the canvas
        // needs an alpha channel.
        SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 8);
#endif
        window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, w,
                                   h, flags);
        if (!window_ && (flags & SDL_WINDOW_OPENGL)) {
            // A video driver without OpenGL (SDL's dummy driver): a window the software renderer draws.
            sdlFailed("SDL_CreateWindow(OpenGL)");
            window_ = SDL_CreateWindow(config_.title.c_str(), SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED,
                                       w, h, flags & ~SDL_WINDOW_OPENGL);
        }
        if (!window_) fail("SDL_CreateWindow");
        SDL_SetWindowMinimumSize(window_, config_.width / 5, config_.height / 5);
        renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC);
        if (!renderer_) {
            sdlFailed("SDL_CreateRenderer(accelerated, vsync)");
            renderer_ = SDL_CreateRenderer(window_, -1, SDL_RENDERER_PRESENTVSYNC);
        }
        if (!renderer_) renderer_ = SDL_CreateRenderer(window_, -1, 0);
        if (!renderer_) fail("SDL_CreateRenderer");
        // The logical screen, letterboxed into whatever size the window has.
        if (SDL_RenderSetLogicalSize(renderer_, config_.width, config_.height) != 0)
            sdlFailed("SDL_RenderSetLogicalSize");
        SDL_RendererInfo info;
        if (SDL_GetRendererInfo(renderer_, &info) == 0)
            log::info(std::string("drawing with SDL's ") + info.name + " renderer" +
                      ((info.flags & SDL_RENDERER_PRESENTVSYNC) ? ", vertical sync on" : ""));
        updateDisplayPeriod();
    }
}

namespace {
std::vector<std::function<void(SDL_Renderer*)>>& rendererReleasers() {
    static std::vector<std::function<void(SDL_Renderer*)>> all;
    return all;
}
}  // namespace

void Window::addRendererReleaser(std::function<void(SDL_Renderer*)> release) {
    rendererReleasers().push_back(std::move(release));
}

namespace {

std::optional<Key> keyOf(SDL_Scancode sc) {
    switch (sc) {
        case SDL_SCANCODE_LEFT:
            return Key::Left;
        case SDL_SCANCODE_RIGHT:
            return Key::Right;
        case SDL_SCANCODE_UP:
            return Key::Up;
        case SDL_SCANCODE_DOWN:
            return Key::Down;
        case SDL_SCANCODE_W:
            return Key::W;
        case SDL_SCANCODE_A:
            return Key::A;
        case SDL_SCANCODE_S:
            return Key::S;
        case SDL_SCANCODE_D:
            return Key::D;
        case SDL_SCANCODE_SPACE:
            return Key::Space;
        case SDL_SCANCODE_RETURN:
        case SDL_SCANCODE_KP_ENTER:
            return Key::Enter;
        case SDL_SCANCODE_ESCAPE:
            return Key::Escape;
        case SDL_SCANCODE_P:
            return Key::P;
        case SDL_SCANCODE_TAB:
            return Key::Tab;
        case SDL_SCANCODE_LSHIFT:
        case SDL_SCANCODE_RSHIFT:
            return Key::Shift;
        default:
            return std::nullopt;
    }
}

std::optional<PadButton> padButtonOf(Uint8 button) {
    switch (button) {
        case SDL_CONTROLLER_BUTTON_A:
            return PadButton::A;
        case SDL_CONTROLLER_BUTTON_B:
            return PadButton::B;
        case SDL_CONTROLLER_BUTTON_X:
            return PadButton::X;
        case SDL_CONTROLLER_BUTTON_Y:
            return PadButton::Y;
        case SDL_CONTROLLER_BUTTON_BACK:
            return PadButton::Back;
        case SDL_CONTROLLER_BUTTON_START:
            return PadButton::Start;
        case SDL_CONTROLLER_BUTTON_LEFTSHOULDER:
            return PadButton::LeftShoulder;
        case SDL_CONTROLLER_BUTTON_RIGHTSHOULDER:
            return PadButton::RightShoulder;
        case SDL_CONTROLLER_BUTTON_DPAD_UP:
            return PadButton::DpadUp;
        case SDL_CONTROLLER_BUTTON_DPAD_DOWN:
            return PadButton::DpadDown;
        case SDL_CONTROLLER_BUTTON_DPAD_LEFT:
            return PadButton::DpadLeft;
        case SDL_CONTROLLER_BUTTON_DPAD_RIGHT:
            return PadButton::DpadRight;
        default:
            return std::nullopt;
    }
}

// A stick's axis to -1..1 in steps of 1/128: finer than a thumb holds, and a resting stick's
// jitter does not fill a recording.
float axisValue(Sint16 v) {
    float f = std::clamp(static_cast<float>(v) / 32767.f, -1.f, 1.f);
    return std::round(f * 128.f) / 128.f;
}

}  // namespace

void Window::startGamepads() {
    if (gamepadsStarted_) return;
    gamepadsStarted_ = true;
    // SDL's built-in mapping database names the buttons of the common pads; pads plugged in
    // already arrive as added devices, like the ones plugged in later.
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        sdlFailed("SDL_InitSubSystem(game controller)");
        gamepadsStarted_ = false;
    }
}

void Window::closeGamepads() {
    for (auto& [id, pad] : pads_) SDL_GameControllerClose(static_cast<SDL_GameController*>(pad));
    pads_.clear();
    if (gamepadsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
    gamepadsStarted_ = false;
}

void Window::handleGamepad(const SDL_Event& e) {
    switch (e.type) {
        case SDL_CONTROLLERDEVICEADDED: {
            SDL_GameController* pad = SDL_GameControllerOpen(e.cdevice.which);
            if (!pad) {
                sdlFailed("SDL_GameControllerOpen");
                break;
            }
            int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(pad));
            if (pads_.count(id)) {
                SDL_GameControllerClose(pad);  // opened twice: SDL counts the opens
                break;
            }
            const char* name = SDL_GameControllerName(pad);
            log::info(std::string("gamepad connected: ") + (name ? name : "(no name)"));
            pads_[id] = pad;
            if (pads_.size() == 1) emit({InputEvent::Kind::PadConnect, {}, 0, true});
            break;
        }
        case SDL_CONTROLLERDEVICEREMOVED: {
            auto it = pads_.find(e.cdevice.which);
            if (it == pads_.end()) break;
            SDL_GameControllerClose(static_cast<SDL_GameController*>(it->second));
            pads_.erase(it);
            log::info("gamepad disconnected");
            if (pads_.empty()) {
                lastAxis_ = {};
                emit({InputEvent::Kind::PadConnect, {}, 0, false});
            }
            break;
        }
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
            if (!pads_.count(e.cbutton.which)) break;
            if (auto b = padButtonOf(e.cbutton.button)) {
                keysSinceHover_ = true;
                emit({InputEvent::Kind::PadButton,
                      {},
                      static_cast<int>(*b),
                      e.type == SDL_CONTROLLERBUTTONDOWN});
            }
            break;
        case SDL_CONTROLLERAXISMOTION: {
            if (!pads_.count(e.caxis.which)) break;
            PadAxis axis;
            if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTX)
                axis = PadAxis::LeftX;
            else if (e.caxis.axis == SDL_CONTROLLER_AXIS_LEFTY)
                axis = PadAxis::LeftY;
            else
                break;
            float v = axisValue(e.caxis.value);
            float& last = lastAxis_[static_cast<size_t>(axis)];
            if (v == last) break;
            last = v;
            emit({InputEvent::Kind::PadAxis, {}, static_cast<int>(axis), false, v});
            break;
        }
        default:
            break;
    }
}

Window::~Window() {
    closeGamepads();
    if (renderer_) {
        for (auto& release : rendererReleasers()) release(renderer_);
        Textures::releaseUploads(renderer_);
        SDL_DestroyRenderer(renderer_);
    }
    if (surface_) SDL_FreeSurface(surface_);
    if (window_) SDL_DestroyWindow(window_);
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void Window::pollEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e)) handleEvent(e);
}

Vec2 Window::fromLogicalPixels(float x, float y) const {
    return {x, static_cast<float>(config_.height) - y};
}

void Window::emit(const InputEvent& e) {
    if (onInput) onInput(e);
}

void Window::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
        case SDL_APP_TERMINATING:
            quit_ = true;
            break;
        case SDL_APP_WILLENTERBACKGROUND:
        case SDL_APP_DIDENTERBACKGROUND:
            inBackground_ = true;
            updateFocus();
            break;
        case SDL_APP_DIDENTERFOREGROUND:
            inBackground_ = false;
            updateFocus();
            break;
        case SDL_WINDOWEVENT:
            switch (e.window.event) {
                case SDL_WINDOWEVENT_FOCUS_LOST:
                    hasFocus_ = false;
                    break;
                case SDL_WINDOWEVENT_FOCUS_GAINED:
                    hasFocus_ = true;
                    break;
                case SDL_WINDOWEVENT_MINIMIZED:
                case SDL_WINDOWEVENT_HIDDEN:
                    minimized_ = true;
                    break;
                case SDL_WINDOWEVENT_DISPLAY_CHANGED:
                    updateDisplayPeriod();
                    break;
                case SDL_WINDOWEVENT_RESTORED:
                case SDL_WINDOWEVENT_MAXIMIZED:
                case SDL_WINDOWEVENT_SHOWN:
                    minimized_ = false;
                    break;
                default:
                    break;
            }
            updateFocus();
            break;
        case SDL_KEYUP:
            if (e.key.keysym.scancode == SDL_SCANCODE_ESCAPE) break;
            if (auto k = keyOf(e.key.keysym.scancode))
                emit({InputEvent::Kind::Key, {}, static_cast<int>(*k), false});
            break;
        case SDL_KEYDOWN: {
            if (e.key.repeat) break;
            SDL_Scancode sc = e.key.keysym.scancode;
            if (sc == SDL_SCANCODE_ESCAPE || sc == SDL_SCANCODE_AC_BACK) {
                // Escape is the back key, as Android's back button.
                keysSinceHover_ = true;
                emit({InputEvent::Kind::Back, {}});
            } else if (auto k = keyOf(sc)) {
                keysSinceHover_ = true;
                emit({InputEvent::Kind::Key, {}, static_cast<int>(*k), true});
            } else if (sc == SDL_SCANCODE_F11) {
                toggleFullscreen();
            } else if (sc == SDL_SCANCODE_F3 && onToggleOverlay) {
                onToggleOverlay();
            }
            break;
        }
        // SDL also turns touches into mouse events (and may turn the mouse into touches): those
        // copies are skipped, so each physical input arrives once. SDL has already converted the
        // window's coordinates to logical pixels (origin top-left).
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_ != Pointer::None) break;
            pointer_ = Pointer::Mouse;
            emit({InputEvent::Kind::Down, fromLogicalPixels(float(e.button.x), float(e.button.y))});
            break;
        case SDL_MOUSEMOTION:
            if (e.motion.which == SDL_TOUCH_MOUSEID) break;
            // The mouse moved after keys were used: it hides the keys' focus (told once, so that
            // a recording does not list every motion).
            if (pointer_ == Pointer::None && keysSinceHover_) {
                keysSinceHover_ = false;
                emit({InputEvent::Kind::Hover, fromLogicalPixels(float(e.motion.x), float(e.motion.y))});
            }
            if (pointer_ != Pointer::Mouse) break;
            emit({InputEvent::Kind::Move, fromLogicalPixels(float(e.motion.x), float(e.motion.y))});
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.which == SDL_TOUCH_MOUSEID || e.button.button != SDL_BUTTON_LEFT) break;
            if (pointer_ != Pointer::Mouse) break;
            pointer_ = Pointer::None;
            emit({InputEvent::Kind::Up, {}});
            break;
        // Fingers come normalized to the logical screen (0..1, origin top-left). Only the first
        // finger down is the pointer, until it is lifted.
        case SDL_FINGERDOWN:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || pointer_ != Pointer::None) break;
            pointer_ = Pointer::Finger;
            finger_ = e.tfinger.fingerId;
            emit({InputEvent::Kind::Down,
                  fromLogicalPixels(e.tfinger.x * config_.width, e.tfinger.y * config_.height)});
            break;
        case SDL_FINGERMOTION:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || pointer_ != Pointer::Finger ||
                e.tfinger.fingerId != finger_)
                break;
            emit({InputEvent::Kind::Move,
                  fromLogicalPixels(e.tfinger.x * config_.width, e.tfinger.y * config_.height)});
            break;
        case SDL_FINGERUP:
            if (e.tfinger.touchId == SDL_MOUSE_TOUCHID || pointer_ != Pointer::Finger ||
                e.tfinger.fingerId != finger_)
                break;
            pointer_ = Pointer::None;
            emit({InputEvent::Kind::Up, {}});
            break;
        case SDL_CONTROLLERDEVICEADDED:
        case SDL_CONTROLLERDEVICEREMOVED:
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP:
        case SDL_CONTROLLERAXISMOTION:
            handleGamepad(e);
            break;
        default:
            break;
    }
}

void Window::updateFocus() {
    bool focused = hasFocus_ && !inBackground_ && !minimized_;
    if (focused == Lifecycle::focused()) return;
    // A finger held while the app leaves is lifted, so it is not stuck down on return.
    if (!focused && pointer_ != Pointer::None) {
        pointer_ = Pointer::None;
        emit({InputEvent::Kind::Up, {}});
    }
    if (focused) refocused_ = true;
    Lifecycle::setFocused(focused);
}

bool Window::suspended() const {
    return config_.suspendWhenUnfocused && !config_.headless && !(hasFocus_ && !inBackground_ && !minimized_);
}

void Window::waitWhileSuspended() {
    while (suspended() && !quit_) {
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, 250)) handleEvent(e);
    }
}

void Window::updateDisplayPeriod() {
    SDL_DisplayMode mode;
    int display = window_ ? SDL_GetWindowDisplayIndex(window_) : -1;
    if (display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0)
        pacer_.setPeriod(1.0 / mode.refresh_rate);
    else
        pacer_.setPeriod(kDefaultPeriod);
}

// ---- FramePacer ---------------------------------------------------------------------------------

void FramePacer::setPeriod(double seconds) {
    period_ = seconds >= 1.0 / 500.0 && seconds <= 1.0 / 20.0 ? seconds : kDefaultPeriod;
}

// Where the present waits for the display, the display paces the frames; where it returns at
// once (no vertical sync, or a driver that ignores it), the loop holds the frames by sleeping, as
// it does from the first frame. A held frame whose present still waited long is followed by frames
// that are not held, to see: they stay so while the presents keep waiting and the frames fill
// their periods (the last four frames together, so that a frame catching up after a late one, or a
// driver letting a frame through early, still counts). A present that is merely slow (a software
// rasterizer finishing the frame) shows as frames that come back early; after three of them in a
// row the loop holds the frames again, for two seconds before it looks again.
void FramePacer::presented(double presentSeconds, double sinceLastPresent) {
    ++presents_;
    bool waited = presentSeconds >= kBlockingPresent * period_;
    intervals_[presents_ % intervals_.size()] = sinceLastPresent > 0.0 ? sinceLastPresent : period_;
    if (!displayPaces_) {
        displayPaces_ = waited && presents_ >= lookAgainAt_;
        earlyRun_ = 0;
        return;
    }
    double recent = 0.0;
    for (double t : intervals_) recent += t;
    bool early = !waited || recent < static_cast<double>(intervals_.size()) * kFilledFrame * period_;
    earlyRun_ = early ? earlyRun_ + 1 : 0;
    if (earlyRun_ >= 3) {
        displayPaces_ = false;
        lookAgainAt_ = presents_ + kHeldBeforeLookingAgain;
    }
}

bool FramePacer::frame(double seconds) {
    bool missed = seconds > kMissedFrame * period_;
    missed_ += missed;
    return missed;
}

// ---- Window (pacing) -------------------------------------------------------------------------------

void Window::present() {
    if (!window_ || !renderer_) return;
    uint64_t before = SDL_GetPerformanceCounter();
    SDL_RenderPresent(renderer_);
    uint64_t after = SDL_GetPerformanceCounter();
    pacer_.presented(secondsSince(before, after), lastPresent_ ? secondsSince(lastPresent_, after) : 0.0);
    lastPresent_ = after;
}

double Window::nextFrameTime() {
    uint64_t now = SDL_GetPerformanceCounter();
    if (lastCounter_ == 0) {
        lastCounter_ = now;
        deadline_ = std::chrono::steady_clock::now();
        firstFrame_ = true;
        return pacer_.period();
    }
#ifndef __EMSCRIPTEN__  // the browser paces the frames itself
    capped_ = !config_.headless && !pacer_.displayPaces();
    if (capped_) {
        // The next frame is due one period after the last one was due, so that the rate holds on
        // average although a sleep ends a little late; a frame that ran over starts the count anew.
        auto period = std::chrono::duration_cast<std::chrono::steady_clock::duration>(
            std::chrono::duration<double>(pacer_.period()));
        auto wake = std::chrono::steady_clock::now();
        deadline_ += period;
        if (deadline_ < wake - period) deadline_ = wake;
        if (deadline_ > wake) {
            std::this_thread::sleep_until(deadline_);
            now = SDL_GetPerformanceCounter();
        }
    } else {
        deadline_ = std::chrono::steady_clock::now();
    }
#endif
    double dt = secondsSince(lastCounter_, now);
    lastCounter_ = now;
    // The first frame after the start (or a return from the background) holds the loading of
    // what it shows: that wait is the start-up's, not a frame missed while playing.
    if (!config_.headless && !firstFrame_) pacer_.frame(dt);
    firstFrame_ = false;
    return dt;
}

void Window::resetPacing() {
    lastCounter_ = 0;
    lastPresent_ = 0;
}

void Window::toggleFullscreen() {
    if (!window_) return;
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN) != 0;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        sdlFailed("SDL_SetWindowFullscreen");
}

}  // namespace platform
