#pragma once
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace aw {

// The floating touch joystick that steers the ship. Wherever a touch begins (outside the
// special and pause buttons) a base circle and a knob appear under the finger; dragging moves
// the knob up to one world unit from the centre, and the ship and its escorts move that way
// at up to `speed` units per second. The arrows and WASD, and a gamepad's left stick and d-pad,
// steer the same way as a knob held at their deflection (no circles show for them; a touch
// steers first); Space, Enter and the pad's A fire the special while its button shows. Keys do
// nothing while the interface takes them (a dialog or the pause panel) or game time is held. It
// also starts the game scene: before its first frame it asks the GameManager to load the save
// and spawn the ship.
class Joystick : public platform::Behaviour {
  public:
    platform::Ref<platform::GameObject> circle;       // the knob
    platform::Ref<platform::GameObject> outerCircle;  // the base circle

    void start() override;
    void update() override;
    void fixedUpdate() override;

    void moveCharacter(platform::Vec2 direction);
    platform::Routine Player();
    platform::Routine NotMove();

    // What steered the ship last.
    enum class Source { None, Touch, Keys, Pad };

    // For tests and the report.
    platform::Vec2 centre() const { return pointA; }
    bool touching() const { return touchStart; }
    Source source() const { return source_; }
    static const char* sourceName(Source s);

  private:
    platform::Vec2 worldPoint(platform::Vec2 screenPoint, const platform::Camera& camera) const;
    void setSpritesShown(bool shown);
    // The keys' or the pad's steering of this step (keys first), or nothing.
    bool keySteering(platform::Vec2& direction, Source& from) const;
    void fireSpecialByKey();
    // Tells the drawing the course the next physics step takes (see platform/core/drawn_pose.h).
    void drawAlongNextStep();

    platform::Ref<platform::Camera> CameraMain;
    float speed = 8.f;
    bool touchStart = false;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> droneE, droneFollowE, droneD, droneFollowD;
    platform::Ref<platform::GameObject> heal;
    platform::Vec2 pointA{}, pointB{};
    Source source_ = Source::None;
};

}  // namespace aw
