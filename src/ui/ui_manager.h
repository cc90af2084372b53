#pragma once
#include <cstdint>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/template.h"
#include "platform/ui/ui.h"

namespace aw {

// The interface manager of the whole game. In the game scene: the hit-point bar (shown for 3 s
// after each change and while paused), the charge bar toward the special, the special button
// and the 5 s laser period it starts. In the menu: the settings button, the sliding settings
// bar, its two sound switches and its screen-shake switch. Each frame it first lets the score refresh its
// texts. A resident manager placed in the scenes; it outlives them, so it finds the scene's buttons again by
// name after every scene change and binds each once.
class UIManager : public platform::Behaviour {
  public:
    static inline platform::Ref<UIManager> instance;

    // The hit-point bar stays this long after a change.
    static constexpr double kHpBarShownSeconds = 3.0;
    // The laser period the special starts.
    static constexpr double kLaserSeconds = 5.0;
    // A kill brings mana 1; this much mana fills the charge bar and shows the special.
    static constexpr float kManaForSpecial = 20.f;

    platform::Ref<platform::AudioSource> musica;  // muted by the "Som" switch
    platform::Ref<platform::AudioSource> FX;      // muted by the "FX" switch
    std::string somLigado, somDesligado;          // pictures of the music switch: on, off
    std::string fxLigado, fxDesligado;            // pictures of the effects switch: on, off
    std::string shakeLigado, shakeDesligado;      // pictures of the screen-shake switch: on, off
    platform::Ref<platform::UiButton> btnSom;
    platform::Ref<platform::UiButton> btnFx;
    platform::Ref<platform::UiButton> btnShake;
    platform::Ref<platform::UiButton> pauseOn;
    platform::Ref<platform::UiButton> resume;
    bool ativo = false;                           // a hide of the hit-point bar is pending
    platform::Ref<platform::GameObject> g;        // the menu's settings bar
    platform::Ref<platform::GameObject> special;  // the game scene's laser button
    platform::Template heal;                      // the heal effect shown on the ship
    bool laser = false;                           // the laser period is running

    void awake() override;
    void start() override;
    void update() override;

    // Shows the bar for kHpBarShownSeconds with `hp` of the full hit points.
    void BarHp(int hp);
    // Shows the bar and starts its hide, in the game scene only.
    void HpOut();
    platform::Routine someHpBar();
    // Adds mana / kManaForSpecial to the charge; a full charge shows the special button.
    void BarMana(float mana);
    // The special button: starts the laser period.
    void Special();
    platform::Routine CdLaser();
    // Ends the laser period now, whatever ends it (its five seconds, a death, a scene change):
    // the flag clears and the laser's hum stops with the beam. A period already over: nothing.
    void EndLaser();
    void OpenSettings();
    void LigaDesligaSom();
    void LigaDesligaFX();
    // The screen-shake switch: stores "Shake" 0 or 1.
    void LigaDesligaShake();
    void HpPauseOn();
    void HpPauseOff();

  private:
    void bindMenu();
    void bindGame();
    void showHpBar(bool shown);

    // Counts laser periods, so that the timer of a period cut short ends no later one.
    uint64_t laserPeriod_ = 0;
};

}  // namespace aw
