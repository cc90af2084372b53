#pragma once
#include "platform/core/engine.h"
#include "platform/render/render.h"

namespace aw {

// Keeps the ship inside the visible screen, above a fixed floor, and after every frame's
// updates puts the escorts back where they belong: each drone on its marker point, the heal
// effect on the ship.
class TrackPlayer : public platform::Behaviour {
  public:
    void start() override;
    void update() override;
    void lateUpdate() override;

    static constexpr float kFloor = -6.74f;

    platform::Vec2 bounds() const { return screenBounds; }

  private:
    platform::Vec2 screenBounds{};
    float objectWidth = 0.f;
    float objectHeight = 0.f;
};

// The ship's hit points and damage for the current scene, from the status record.
class StatusP : public platform::Behaviour {
  public:
    int32_t currentHp = 0;
    int32_t maxHp = 0;
    int32_t dano = 0;

    void start() override;
};

}  // namespace aw
