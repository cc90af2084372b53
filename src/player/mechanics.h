#pragma once
#include "platform/core/engine.h"
#include "platform/core/template.h"

namespace aw {

// The ship's own fire and escorts: lights the engine flame, spawns the two side drones and the
// two follow drones on their markers and starts the three guns. The main gun is silent while
// the special laser runs; the drones keep firing.
class Mechanics : public platform::Behaviour {
  public:
    // Scene data of the ship template.
    platform::Template bullet;
    platform::Ref<platform::GameObject> leftBullet;
    platform::Ref<platform::GameObject> rightBullet;
    platform::Template fireMotor;
    platform::Ref<platform::GameObject> motor;
    platform::Template DroneE;
    platform::Template DroneFollowE;
    platform::Template DroneD;
    platform::Template DroneFollowD;
    platform::Template bulletDrone;
    platform::Template bulletDroneFollow;

    void start() override;

    void Fire();
    void FireDrone();
    void FireDroneFollow();

    // The main gun's shots leave this far above and to the left of each gun point.
    static constexpr float kMuzzleRise = 1.7f;
    static constexpr float kMuzzleShift = -0.05f;

  private:
    platform::Ref<platform::GameObject> DroneTiroE;
    platform::Ref<platform::GameObject> DroneFollowTiroE;
    platform::Ref<platform::GameObject> DroneTiroD;
    platform::Ref<platform::GameObject> DroneFollowTiroD;
};

// Gives a straight-flying object its fixed velocity by tag (enemy ships, asteroids, bonus
// objects, consumables, enemy shots, player shots) and removes it when it leaves the view.
class ContinuosVelocity : public platform::Behaviour {
  public:
    void start() override;
    void lateUpdate() override;
    void onBecameInvisible() override;

    // The vertical speed for a tag, if the tag travels by itself.
    static bool velocityFor(const std::string& tag, float& vy);
};

// How far beyond the view's edges objects still meet: the spawners stand 1.2 units above the top
// edge, and the largest thing they send reaches about 1.5 units from its centre.
inline constexpr float kOffViewReach = 3.f;

// Whether an object lies wholly outside the main camera's view, more than kOffViewReach beyond
// its edge, and its body carries it further away. Such an object can never come back into view
// nor meet anything: it is removed even when it was never seen (a shot fired from beyond the
// view's edge), which the leave-the-view hook alone would miss. Closer, it is kept: a shot fired
// from the ship at the top edge still meets an enemy entering above.
bool outsideViewMovingAway(const platform::GameObject& o);

}  // namespace aw
