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

// The screen shake of the game scene, on its camera: a short jolt of what the camera draws that
// dies away. Only the drawing moves (the camera's drawOffset): the camera itself, touches, the
// conversions between screen and world, physics and the interface stay where they are. The
// stored setting "Shake" at 0 turns it off. It keeps its own clock and draws no random numbers,
// so a run with it plays exactly as one without.
class ScreenShake : public platform::Behaviour {
  public:
    static inline platform::Ref<ScreenShake> instance;

    void awake() override;
    void lateUpdate() override;

    // Shakes by up to `strength` world units, dying away over `seconds`; a stronger shake than the
    // one running takes its place. Nothing where there is no live shake or the setting is off.
    static void kick(float strength, float seconds);
    // How far the view is shaken now, in world units.
    float amplitude() const;

    static constexpr float kShipHit = 0.16f, kShipHitSeconds = 0.25f;
    static constexpr float kBigKill = 0.14f, kBigKillSeconds = 0.3f;
    static constexpr float kShipDeath = 0.4f, kShipDeathSeconds = 0.7f;

  private:
    float strength_ = 0.f, seconds_ = 0.f, left_ = 0.f, clock_ = 0.f;
};

// What a player sees and hears of the ship's own fate. A hit: the ship flashes white-red, the
// screen jolts and the hit sound plays. A death: the ship's wreck blows up (a large blast with
// debris and its own sound, and a hard shake). The revive by the extra life: the ship blinks back
// in while the "LAST LIFE" word shows. The run's end: the ship leaves play at once (hidden, no
// more contact, guns and spawns stopped) and the game-over scene loads once its wreck has been
// seen, kGameOverHoldSeconds of game time later. All of it is look and sound: hit points,
// lockouts and timers are the damage routine's alone.
class ShipFeedback : public platform::Behaviour {
  public:
    void lateUpdate() override;

    void hit();
    void wrecked();
    void revived();
    void endRun();

    bool flashing() const { return flashLeft_ > 0.f; }
    bool blinking() const { return blinkLeft_ > 0.f; }
    // The run is over: the ship is out of play until the game-over scene loads.
    bool down() const { return down_; }

    static constexpr float kFlashSeconds = 0.16f;
    static constexpr float kBlinkSeconds = 1.6f;
    static constexpr double kGameOverHoldSeconds = 1.0;

  private:
    platform::Routine gameOverAfterWreck();

    float flashLeft_ = 0.f, blinkLeft_ = 0.f;
    bool down_ = false;
};

// The ShipFeedback of the live ship, or nullptr.
ShipFeedback* shipFeedback();

// Spawns the spark where a shot lands.
void sparkAt(platform::Vec3 where);
// The scale that fits a blast to what died: its picture's size on screen.
float blastScaleFor(const platform::GameObject& dead);

// On an animation state: the object stops taking part in physics as the state begins and is
// removed once the state has played (a shot's hit flash).
class DestroyOnExit : public platform::StateHook {
  public:
    void onStateEnter(platform::Animator& animator, const platform::StateInfo& state) override;
};

}  // namespace aw
