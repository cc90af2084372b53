#pragma once
#include <vector>

#include "platform/core/math.h"

namespace platform {

// The primary pointer (a touch on phones, the left mouse button on a desktop) and the back
// key (Escape on a desktop, the back button on Android). Window events and scripted input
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
    bool backPressed() const { return back_ && !captured_; }  // went down in this frame

    // While a full-screen overlay (an advert) covers the game, the pointer and the back key are
    // its own: the game and its interface see none of them, and the overlay reads them here.
    void setCapturedByOverlay(bool on) { captured_ = on; }
    bool capturedByOverlay() const { return captured_; }
    bool overlayPointerBegan() const { return began_; }

    // Feeding, by the window or the script.
    void press(Vec2 screenPoint);
    void move(Vec2 screenPoint);
    void release();
    void pressBack();
    // Applies what was fed since the last frame.
    void beginFrame();
    void reset();

  private:
    struct Event {
        enum Kind { Press, Move, Release, Back } kind;
        Vec2 p;
    };
    std::vector<Event> queue_;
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
