/*
 * Collects input events as they are fed and turns them into one fixed state for each frame. The
 * feeding methods append to queue_; beginFrame() then clears the last frame's flags, applies the
 * queue in order and keeps back what must wait, so it has to run once a frame before the state is
 * read. Nothing here locks, so feeding and reading belong on one thread. The names used by scripts
 * and the screen's size are kept beside it.
 */
#include "platform/input/input.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace platform {

namespace {

// An entry's place is its enum value, so the order must follow Key: keyName() indexes with it and
// named() casts the index back. A list longer than Count does not compile, but a shorter one does
// and leaves empty names at its end.
constexpr std::array<std::string_view, static_cast<size_t>(Key::Count)> kKeyNames{
    "left", "right", "up", "down", "w", "a", "s", "d", "space", "enter", "escape", "p", "tab", "shift"};
constexpr std::array<std::string_view, static_cast<size_t>(PadButton::Count)> kPadButtonNames{
    "a",       "b",         "x",         "y",         "back", "start", "leftshoulder", "rightshoulder",
    "dpad_up", "dpad_down", "dpad_left", "dpad_right"};
constexpr std::array<std::string_view, static_cast<size_t>(PadAxis::Count)> kPadAxisNames{"leftx", "lefty"};

template <class E, size_t N>
std::optional<E> named(const std::array<std::string_view, N>& names, std::string_view name) {
    for (size_t i = 0; i < N; ++i)
        if (names[i] == name) return static_cast<E>(i);
    return std::nullopt;
}

template <size_t N>
std::string joined(const std::array<std::string_view, N>& names) {
    std::string out;
    for (std::string_view n : names) {
        if (!out.empty()) out += ", ";
        out += n;
    }
    return out;
}

}  // namespace

std::string_view keyName(Key k) {
    return kKeyNames.at(static_cast<size_t>(k));
}
std::optional<Key> keyNamed(std::string_view name) {
    return named<Key>(kKeyNames, name);
}
std::string_view padButtonName(PadButton b) {
    return kPadButtonNames.at(static_cast<size_t>(b));
}
std::optional<PadButton> padButtonNamed(std::string_view name) {
    return named<PadButton>(kPadButtonNames, name);
}
std::string_view padAxisName(PadAxis a) {
    return kPadAxisNames.at(static_cast<size_t>(a));
}
std::optional<PadAxis> padAxisNamed(std::string_view name) {
    return named<PadAxis>(kPadAxisNames, name);
}
std::string keyNames() {
    return joined(kKeyNames);
}
std::string padButtonNames() {
    return joined(kPadButtonNames);
}
std::string padAxisNames() {
    return joined(kPadAxisNames);
}

// The length is rescaled and the direction kept: raw (0.6, 0) has m = 0.6 and k = 0.4 / 0.8 = 0.5,
// so it gives (0.5, 0). A corner such as (1, 1) has k cut to 1 and gives about (0.71, 0.71).
Vec2 stickDeflection(Vec2 raw) {
    float m = std::sqrt(raw.x * raw.x + raw.y * raw.y);
    // Written as a negation so that a NaN length also counts as no deflection; past this line m is
    // above 0 and may divide.
    if (!(m > kPadDeadZone)) return {};
    float k = std::min(1.f, (m - kPadDeadZone) / (1.f - kPadDeadZone));
    return {raw.x / m * k, raw.y / m * k};
}

Input& Input::get() {
    static Input input;
    return input;
}

void Input::queue(const Event& e) {
    queue_.push_back(e);
    if (!keepFed_) return;
    using K = InputEvent::Kind;
    // Indexed by Event::Kind, so the entries must keep that enum's order, in which Hover comes
    // last.
    static constexpr K kKinds[] = {K::Down,       K::Move,      K::Up,      K::Back, K::Key,
                                   K::PadConnect, K::PadButton, K::PadAxis, K::Hover};
    fed_.push_back({kKinds[e.kind], e.p, e.code, e.down, e.value});
}

void Input::press(Vec2 p) {
    queue({Event::Press, p});
}
void Input::move(Vec2 p) {
    queue({Event::Move, p});
}
void Input::release() {
    queue({Event::Release, {}});
}
void Input::pressBack() {
    queue({Event::Back, {}});
}
void Input::key(Key k, bool down) {
    queue({Event::KeyChange, {}, static_cast<int>(k), down});
}
void Input::padConnect(bool connected) {
    queue({Event::PadPlug, {}, 0, connected});
}
void Input::padButton(PadButton b, bool down) {
    queue({Event::PadPress, {}, static_cast<int>(b), down});
}
void Input::padAxisTo(PadAxis a, float value) {
    // std::clamp would let a NaN through, so it becomes 0 first.
    float v = std::isnan(value) ? 0.f : std::clamp(value, -1.f, 1.f);
    queue({Event::PadMove, {}, static_cast<int>(a), false, v});
}
void Input::hover(Vec2 p) {
    queue({Event::Hover, p});
}

void Input::apply(Button& b, bool down, bool& anyPressed) {
    if (down) {
        // A repeated down, as from a key's auto-repeat, is no new press: only the change from let
        // go to held counts.
        if (!b.held) b.pressed = anyPressed = true;
        b.held = true;
        b.releaseNext = false;
    } else if (b.pressed) {
        b.releaseNext = true;  // let go in the frame it went down: held for this frame still
    } else {
        b.held = false;
    }
}

void Input::nextFrame(Button& b) {
    b.pressed = false;
    if (b.releaseNext) b.held = b.releaseNext = false;
}

namespace {
Vec2 fullDeflection(bool left, bool right, bool up, bool down) {
    Vec2 d{(right ? 1.f : 0.f) - (left ? 1.f : 0.f), (up ? 1.f : 0.f) - (down ? 1.f : 0.f)};
    // Opposite directions cancel to 0; right with up gives (1, 1), scaled to about (0.71, 0.71),
    // so that a diagonal is no faster.
    return d.x != 0.f && d.y != 0.f ? d * (1.f / std::sqrt(2.f)) : d;
}
}  // namespace

Vec2 Input::keySteering() const {
    return fullDeflection(keyHeld(Key::Left) || keyHeld(Key::A), keyHeld(Key::Right) || keyHeld(Key::D),
                          keyHeld(Key::Up) || keyHeld(Key::W), keyHeld(Key::Down) || keyHeld(Key::S));
}

Vec2 Input::padSteering() const {
    if (!padConnected_) return {};
    // The stick's y grows downwards; the game's grows upwards.
    Vec2 stick = stickDeflection({padAxis(PadAxis::LeftX), -padAxis(PadAxis::LeftY)});
    // The stick reads exactly zero inside its dead zone, so the d-pad counts just while the stick
    // rests.
    if (stick.x != 0.f || stick.y != 0.f) return stick;
    return fullDeflection(padHeld(PadButton::DpadLeft), padHeld(PadButton::DpadRight),
                          padHeld(PadButton::DpadUp), padHeld(PadButton::DpadDown));
}

void Input::beginFrame() {
    began_ = ended_ = back_ = false;
    pointerActive_ = anyPressed_ = false;
    // Runs before the queue is applied: last frame's presses end here, and a button tapped within
    // that frame is let go.
    for (Button& b : keys_) nextFrame(b);
    for (Button& b : pad_) nextFrame(b);
    // A press and a release within one frame still count as a began press this frame; the
    // release then shows in the next frame, so that a quick tap is never lost.
    std::vector<Event> later;
    for (size_t i = 0; i < queue_.size(); ++i) {
        const Event& e = queue_[i];
        switch (e.kind) {
            case Event::Press:
                // A second press with no release between waits for the next frame with all that
                // follows it, keys included, so that the order fed is kept.
                if (down_ && began_) {
                    later.assign(queue_.begin() + i, queue_.end());
                    i = queue_.size();
                    break;
                }
                down_ = true;
                began_ = true;
                pointerActive_ = true;
                position_ = e.p;
                break;
            case Event::Move:
                if (down_) position_ = e.p, pointerActive_ = true;
                break;
            case Event::Hover:
                // The mouse seen moving (it does not move the pointer, which is the held button).
                pointerActive_ = true;
                break;
            case Event::KeyChange:
                apply(keys_[static_cast<size_t>(e.code)], e.down, anyPressed_);
                break;
            case Event::PadPlug:
                padConnected_ = e.down;
                if (!e.down) {
                    // The pad's buttons and stick let go with it.
                    for (Button& b : pad_) b = {};
                    axes_ = {};
                }
                break;
            case Event::PadPress:
                if (padConnected_) apply(pad_[static_cast<size_t>(e.code)], e.down, anyPressed_);
                break;
            case Event::PadMove:
                if (padConnected_) axes_[static_cast<size_t>(e.code)] = e.value;
                break;
            case Event::Release:
                if (began_) {
                    later.assign(queue_.begin() + i, queue_.end());
                    i = queue_.size();
                    break;
                }
                if (down_) ended_ = true;
                down_ = false;
                break;
            case Event::Back:
                back_ = true;
                break;
        }
    }
    // What waits comes before anything fed later. A press and a release queued together thus give
    // began and held in this frame, ended in the next.
    queue_ = std::move(later);
    held_ = down_;
}

// Also drops the queued and kept events, the overlay's capture and keepFed_, as every member goes
// back to its initial value.
void Input::reset() {
    *this = Input();
}

namespace {
int screenW = 450, screenH = 800;
}
int Screen::width() {
    return screenW;
}
int Screen::height() {
    return screenH;
}
void Screen::setSize(int w, int h) {
    // A side of 0 or less becomes 1, so the size is never zero to divide by.
    screenW = w > 0 ? w : 1;
    screenH = h > 0 ? h : 1;
}

}  // namespace platform
