#pragma once
#include <cstdint>

#include "platform/core/engine.h"

// Where things are drawn between physics steps.
//
// Bodies, and whatever the game moves in fixedUpdate, move only on the 50 Hz physics steps, while
// frames come at the screen's rate (60, 120, 144 Hz): drawn where they are, they would stand still
// in the frames that have no step. So each frame draws everything the last physics step moved
// carried on along that step's motion for the game time since the step (at most one step):
//   drawn = where the last step left it + (its move over that step) * (time since the step / step)
// For an object moving at a steady pace this is exactly where it is at the frame's game time, so
// it moves in every frame. A behaviour that knows the course the next step takes (the joystick,
// from the finger) can say so with drawAhead(): the object is then carried along that course
// instead, so a new course shows in the very frame that read it.
//
// Nothing here feeds back into play: the game reads transforms, bodies and positions exactly as
// the steps leave them; only the pixels are placed ahead. A jump is drawn at once where it lands:
// an object moved outside the steps (set by code in update or lateUpdate), made during the last
// step, moved under another parent, or moved further in one step than any body can move (2
// units) is drawn where it is. Depth (z) and scale are drawn as they are.

namespace platform {

struct DrawnPose {
    // The engine, as each physics step begins (before any fixedUpdate; `firstSerial`: the serial
    // the next object made will have) and after it ends. Only the transforms the step changes
    // are noted.
    static void stepBegins(int64_t stepTicks, uint64_t firstSerial);
    static void stepEnded();

    // Where `t` is drawn this frame (world), and at what angle.
    static Vec3 position(const Transform& t);
    static float rotation(const Transform& t);
    // The world velocity `t` is drawn moving at this frame (zero when it is drawn where it is).
    static Vec2 velocity(const Transform& t);

    // The next physics step moves `t` at `velocity` (world units a second): this frame draws it
    // that far along for the game time since the last step. Holds for the current frame only.
    static void drawAhead(Transform& t, Vec2 velocity);
};

// Counts, for the run report, how one object is drawn while it moves: the frames in which it is
// drawn moving (and was the frame before), and those of them that drew it where the frame before
// did ("held"), beside the same count for its plain transform position, which moves only on
// physics steps. An engine service (the runner makes one; the joystick names the ship).
class DrawnMotionCount : public Subsystem {
  public:
    explicit DrawnMotionCount(Engine& engine);
    ~DrawnMotionCount() override;
    DrawnMotionCount(const DrawnMotionCount&) = delete;
    DrawnMotionCount& operator=(const DrawnMotionCount&) = delete;

    // The object counted from now on (the live count, if any); counts start again.
    static void watch(GameObject& object);

    void draw() override;

    uint64_t movingFrames() const { return moving_; }
    uint64_t heldFrames() const { return held_; }
    uint64_t heldPlainFrames() const { return heldPlain_; }

  private:
    Engine& engine_;
    Ref<GameObject> watched_;
    bool seen_ = false, wasMoving_ = false;
    Vec2 lastDrawn_{}, lastPlain_{};
    uint64_t moving_ = 0, held_ = 0, heldPlain_ = 0;
};

}  // namespace platform
