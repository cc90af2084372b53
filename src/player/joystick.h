#pragma once
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace aw {

// The floating touch joystick that steers the ship. Wherever a touch begins (outside the
// special and pause buttons) a base circle and a knob appear under the finger; dragging moves
// the knob up to one world unit from the centre, and the ship and its escorts move that way
// at up to `speed` units per second. It also starts the game scene: before its first frame it
// asks the GameManager to load the save and spawn the ship.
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

    // For tests and the report.
    platform::Vec2 centre() const { return pointA; }
    bool touching() const { return touchStart; }

  private:
    platform::Vec2 worldPoint(platform::Vec2 screenPoint, const platform::Camera& camera) const;
    void setSpritesShown(bool shown);

    platform::Ref<platform::Camera> CameraMain;
    float speed = 8.f;
    bool touchStart = false;
    platform::Ref<platform::GameObject> player;
    platform::Ref<platform::GameObject> droneE, droneFollowE, droneD, droneFollowD;
    platform::Ref<platform::GameObject> heal;
    platform::Vec2 pointA{}, pointB{};
};

}  // namespace aw
