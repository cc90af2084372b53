#pragma once
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/core/template.h"

namespace aw {

// The charged special: while the interface manager's laser period runs, a vertical beam from
// this object (at the ship's nose; its up axis is the beam's direction) to the first thing in
// its path, at most 14 units away, with the laser's hum. The beam is three pieces spawned as
// children of this object: the start at the ship, the end at the hit, and the middle stretched
// between them. The pieces carry the player's shot contact rule, which ends them on what they
// hurt; a missing piece comes back in the next frame, so the beam keeps hurting what stands in it.
// What the player sees is the beam's picture, laid out over the pieces every frame of the period:
// it lasts as long as the ship, so a piece ended by a contact leaves no gap in the beam.
class Laser : public platform::Behaviour {
  public:
    // Scene data of the ship template: the pieces' templates, which spawn as "Laser1(Clone)",
    // "Laser2(Clone)" and "Laser3(Clone)".
    platform::Template laserStart;
    platform::Template laserMiddle;
    platform::Template laserEnd;
    // The beam's picture: a hidden child with the flare "LaserFlare", the body "LaserBody" and
    // the splash "LaserSplash".
    platform::Ref<platform::GameObject> picture;

    void start() override;
    void update() override;

    // The live pieces (or none), for tests.
    platform::GameObject* startPiece() const { return start_.get(); }
    platform::GameObject* middlePiece() const { return middle.get(); }
    platform::GameObject* endPiece() const { return end.get(); }

    // The beam's longest reach, in world units.
    static constexpr float kReach = 14.f;
    // The layers rays cast without a mask see: all but the ship's ("Ignore Raycast"), the
    // beam's own, and those of the player's shots and escorts, so that the first hit of the
    // beam's ray is what stands in front of the ship.
    static uint32_t rayLayers();
    // Ray casts that hit something while the beam was on, over the whole program run (the run
    // report's "laser_hits"); a new run starts it again.
    static inline uint64_t hits = 0;

  private:
    // Lays out a beam `length` long: its start (`startHeight` tall now) at the origin, the end at
    // the hit, the middle between them.
    static void layOut(platform::Transform& start, platform::Transform& middle, platform::Transform& end,
                       float startHeight, float length);

    // The live pieces: start, middle and end (the start's field is named apart from the hook
    // that runs before the first frame).
    platform::Ref<platform::GameObject> start_;
    platform::Ref<platform::GameObject> middle;
    platform::Ref<platform::GameObject> end;
};

}  // namespace aw
