#pragma once
#include <cstdint>

#include "platform/core/animation.h"
#include "platform/core/engine.h"
#include "platform/core/template.h"

namespace aw {

// Spawns a companion effect beside its object and remembers it, so that it can be removed with
// the object (a bonus object's sparkle).
class Particle : public platform::Behaviour {
  public:
    platform::Template particle;
    platform::Ref<platform::GameObject> owner;  // the companion spawned

    void start() override;
};

// Spawns an effect at its object's position and forgets it.
class particle : public platform::Behaviour {
  public:
    platform::Template particula;

    void start() override;
};

// Flashes its object's sprite for a moment whenever its EnemyStatus loses hit points and it
// lives on, so that a player sees the hits land on a tough enemy.
class HitFlash : public platform::Behaviour {
  public:
    void lateUpdate() override;

    static constexpr float kSeconds = 0.08f;

  private:
    int32_t lastHp_ = 0;
    bool seen_ = false;
    float left_ = 0.f;
};

// On an animation state: the object stops taking part in physics as the state begins and is
// removed once the state has played (a shot's hit flash).
class DestroyOnExit : public platform::StateHook {
  public:
    void onStateEnter(platform::Animator& animator, const platform::StateInfo& state) override;
};

}  // namespace aw
