#pragma once
#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace aw {

// The follow drones' homing shot: before its first frame it picks a target among the enemy
// ships and asteroids, with a random preference between the two, then in every physics step
// flies straight at it at `speed` while its picture turns smoothly to face it. When its target
// is destroyed it looks for another; while no enemy ship or asteroid exists it is held upright.
// What it does on contact is the player's shot contact rule; a shot that chases nothing keeps
// whatever motion its template gives it.
class ShotDroneFollow : public platform::Behaviour {
  public:
    void start() override;
    void fixedUpdate() override;

    // Turns the shot a step toward `targetP` (world units): its up axis ends up pointing there.
    void RotateTowards(platform::Vec2 targetP);

    // Scene data of the shot template.
    float speed = 7.f;           // world units per second
    float rotationSpeed = 10.f;  // the share of the remaining turn done per second

    // For tests and the run report.
    platform::GameObject* currentTarget() const { return target.get(); }
    bool chasing() const { return haveTarget; }

  private:
    void search();

    platform::Ref<platform::GameObject> target;
    bool haveTarget = false;  // a target was found once; never reset
};

}  // namespace aw
