#pragma once
#include <string>

#include "combat/enemy.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "player/track_player.h"

namespace aw {

// The contact rule of every player shot: it cancels enemy shots, damages enemy ships,
// asteroids and bonus objects through the ship's TiraHp, passes through the ship, other player
// shots and pickups, and ends on anything else.
class Damage : public platform::Behaviour {
  public:
    void start() override;
    void lateUpdate() override;
    void onBecameInvisible() override;
    void onCollisionEnter(const platform::Collision2D& collision) override;
    void onTriggerEnter(platform::Collider2D& other) override;

    // Whether a shot of this spawned name is removed at once when it ends (the others play
    // their hit animation).
    static bool endsAtOnce(const std::string& objectName);
};

// The ship's contact rule, and TiraHp: the one damage routine of the game, for both sides,
// with its global lockout of 0.1 s after every accepted exchange.
class Naves : public platform::Behaviour {
  public:
    bool inCd = false;

    void onTriggerEnter(platform::Collider2D& other) override;

    void TiraHp(platform::Ref<EnemyStatus> e, platform::Ref<StatusP> p, const std::string& id);
    platform::Routine cd(float delay);
    platform::Routine SomeExplosao(platform::Ref<platform::GameObject> g);

    static constexpr float kLockout = 0.1f;
    static constexpr double kHealEffectSeconds = 5.0;
    static constexpr double kExplosionSeconds = 1.0;

  private:
    void kill(EnemyStatus& e, const std::string& id);
};

// The Naves of the object tagged "Ship" (an error when there is none).
Naves& shipNaves();

}  // namespace aw
