#pragma once
#include <cstdint>
#include <utility>

#include "platform/core/engine.h"
#include "platform/core/template.h"
#include "platform/render/render.h"

namespace aw {

// An enemy ship's, asteroid's or bonus object's strength, fixed from the run's difficulty
// counter as it is created; asteroids also spin.
class EnemyStatus : public platform::Behaviour {
  public:
    int32_t hp = 0;     // remaining hit points
    int32_t dano = 0;   // damage dealt to the ship
    int32_t valor = 0;  // points for destroying it

    void start() override { MakeStatus(); }
    void update() override;

    void MakeStatus();

    static constexpr float kSpinDegreesPerSecond = 100.f;
};

// An enemy ship's gun: one shot straight down every 1.5 s, the first one second after creation.
class FireEnemy : public platform::Behaviour {
  public:
    platform::Template BulletPrefab;
    platform::Ref<platform::GameObject> BulletPosition;

    void start() override;
    void Fire();

    static constexpr double kPeriod = 1.5;

  private:
    float interval = 1.f;
};

// Keeps its object's sprite inside the left and right edges of the view.
class TrackEnemy : public platform::Behaviour {
  public:
    void start() override;
    void update() override;
    void lateUpdate() override;

  private:
    platform::Vec2 screenBounds{};
    std::pair<int, int> screenSize{};  // the screen's size in pixels when screenBounds was taken
    float objectWidth = 0.f;
};

}  // namespace aw
