/*
 * Queues pointer and back-key events and turns them into per-frame state when beginFrame() runs.
 * Events it cannot show in the same frame stay queued, in order, for the next one. The drawing
 * surface size is kept here as well, apart from that state.
 */
#include "platform/input/input.h"

namespace platform {

Input& Input::get() {
    static Input input;
    return input;
}

void Input::press(Vec2 p) {
    queue_.push_back({Event::Press, p});
}
void Input::move(Vec2 p) {
    queue_.push_back({Event::Move, p});
}
void Input::release() {
    queue_.push_back({Event::Release, {}});
}
void Input::pressBack() {
    queue_.push_back({Event::Back, {}});
}

void Input::beginFrame() {
    began_ = ended_ = back_ = false;
    // A press and a release within one frame still count as a began press this frame; the
    // release then shows in the next frame, so that a quick tap is never lost.
    std::vector<Event> later;
    for (size_t i = 0; i < queue_.size(); ++i) {
        const Event& e = queue_[i];
        switch (e.kind) {
            case Event::Press:
                // A second press in one frame is put off with everything behind it, so each press
                // gets its own began frame.
                if (down_ && began_) {
                    later.assign(queue_.begin() + i, queue_.end());
                    i = queue_.size();
                    break;
                }
                down_ = true;
                began_ = true;
                position_ = e.p;
                break;
            case Event::Move:
                if (down_) position_ = e.p;
                break;
            case Event::Release:
                // Press, release, press in one frame shows a press now; the next frame then
                // reports both the release and the second press.
                if (began_) {
                    later.assign(queue_.begin() + i, queue_.end());
                    i = queue_.size();
                    break;
                }
                // A release with no press before it reports nothing.
                if (down_) ended_ = true;
                down_ = false;
                break;
            case Event::Back:
                back_ = true;
                break;
        }
    }
    queue_ = std::move(later);
    held_ = down_;
}

// Queued events and the overlay capture are cleared too.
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
    // The floor of 1 lets callers divide by the size.
    screenW = w > 0 ? w : 1;
    screenH = h > 0 ? h : 1;
}

}  // namespace platform
