#pragma once
#include "platform/core/engine.h"

namespace aw {

// The game scene's heads-up display around the bars: the hint that teaches steering (shown until
// the ship is first steered), the icon of the run's extra life (while it is unspent), the
// "LAST LIFE" word as the extra life revives the ship, and the laser button's pulse while it is
// ready. It only shows what the run's state already says; it changes none of it.
class Hud : public platform::Behaviour {
  public:
    static inline platform::Ref<Hud> instance;

    platform::Ref<platform::GameObject> steerHint;      // "SteerHint"
    platform::Ref<platform::GameObject> lastLife;       // "LastLife"
    platform::Ref<platform::GameObject> extraLifeIcon;  // "ExtraLifeIcon"

    void awake() override;
    void start() override;
    void update() override;

    // The ship was steered (the joystick's moveCharacter): the hint has taught what it had to.
    static void shipSteered();

    bool hintShown() const;
    bool lastLifeShown() const;
    bool extraLifeShown() const;

    static constexpr float kLastLifeSeconds = 2.2f;

  private:
    void show(platform::Ref<platform::GameObject>& o, bool shown);

    bool steered_ = false;
    bool spentSeen_ = false;  // the run's extra life was already spent when last looked at
    float lastLifeLeft_ = 0.f, clock_ = 0.f;
};

}  // namespace aw
