/*
 * Keeps one manager attached to whatever scene is active: update runs each frame and binds the
 * menu's or the game's objects whose references are empty, and BarMana and Special rely on
 * bindGame having filled theirs. Two waits run as routines and share state with the calls that
 * start them: ativo marks a pending hide of the hit-point bar, and laserPeriod_ tells a laser
 * timer whether its period is still the current one. The switches write to the stored settings,
 * from which bindMenu redraws their pictures.
 */
#include "ui/ui_manager.h"

#include <string>

#include "audio/audio_manager.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "platform/io/settings.h"
#include "state/game_manager.h"
#include "state/scene_objects.h"
#include "state/single_instance.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"

namespace aw {

using platform::GameObject;
using platform::MissingReferenceError;
using platform::Ref;

namespace {

// Looked up by name on each call, so no image reference has to survive a scene change.
platform::UiImage& imageOf(const char* name) {
    return sceneObject(name).require<platform::UiImage>();
}

// Binds a click of the button `name` to `action` of the live manager and returns the button.
template <class F>
platform::UiButton& bindButton(const char* name, UIManager& manager, F action) {
    auto& button = sceneObject(name).require<platform::UiButton>();
    button.addClickListener([self = Ref<UIManager>(manager), action] { ((*self).*action)(); });
    return button;
}

void showSwitch(const Ref<platform::UiButton>& button, bool on, const std::string& onPicture,
                const std::string& offPicture) {
    button->gameObject().require<platform::UiImage>().sprite = on ? onPicture : offPicture;
}

}  // namespace

void UIManager::awake() {
    // A manager that fails the claim leaves here, before it can register a scene listener of its
    // own.
    if (!claimSingleInstance(*this, instance)) return;
    // A laser period belongs to the scene it was fired in.
    platform::engine().onSceneLoaded(*this, [self = Ref<UIManager>(this)](int, int) { self->EndLaser(); });
}

void UIManager::start() {
    if (g) g->setActive(false);
    // The switches show what is stored; the sources must agree with them from the start, or
    // the first click would only store the same value again.
    auto& stored = platform::Settings::get();
    if (musica) musica->setMute(stored.getInt(setting::kSom) != 1);
    if (FX) FX->setMute(stored.getInt(setting::kFX) != 1);
}

void UIManager::update() {
    ScoreManager::instance->UpdateScore();
    const int active = platform::engine().activeScene();
    if (active == scene::kMenu) bindMenu();
    if (active == scene::kGame) bindGame();
}

void UIManager::bindMenu() {
    // An empty g stands for the whole block: the click listener is added only when the bar is
    // looked up anew, so the settings button doesn't collect one per frame.
    if (!g) {
        GameObject& settingsButton = sceneObject(name::kSettings);
        GameObject& bar = sceneObject(name::kSettingsBar);
        settingsButton.require<platform::UiButton>().addClickListener(
            [self = Ref<UIManager>(this)] { self->OpenSettings(); });
        g = bar;
        bar.setActive(false);
    }
    // The switches are bound and redrawn only while the bar is active; then every frame redraws
    // them, so a click needs no picture code of its own.
    if (!g->activeSelf()) return;
    if (!btnSom) btnSom = bindButton(name::kSom, *this, &UIManager::LigaDesligaSom);
    if (!btnFx) btnFx = bindButton(name::kFX, *this, &UIManager::LigaDesligaFX);
    if (!btnShake) btnShake = bindButton(name::kShake, *this, &UIManager::LigaDesligaShake);
    auto& stored = platform::Settings::get();
    showSwitch(btnSom, stored.getInt(setting::kSom) == 1, somLigado, somDesligado);
    showSwitch(btnFx, stored.getInt(setting::kFX) == 1, fxLigado, fxDesligado);
    showSwitch(btnShake, shakeOn(), shakeLigado, shakeDesligado);
}

void UIManager::bindGame() {
    if (!special) {
        GameObject& s = sceneObject(name::kSpecial);
        bindButton(name::kSpecial, *this, &UIManager::Special);
        special = s;
        s.setActive(false);
    }
    if (!pauseOn) pauseOn = bindButton(name::kStillmarkButton, *this, &UIManager::HpPauseOn);
    // The resume button is looked up only once the pause panel can be found.
    if (platform::engine().find(name::kPauseMenuPanel) && !resume)
        resume = bindButton(name::kResumeButton, *this, &UIManager::HpPauseOff);
}

void UIManager::BarHp(int hp) {
    HpOut();
    // 3 of 4 hit points fill 0.75 of the bar; full hit points of zero give an empty bar instead of
    // a division by zero.
    const auto full = static_cast<float>(GameManager::Status::hp);
    imageOf(name::kHp).setFillAmount(full > 0.f ? static_cast<float>(hp) / full : 0.f);
}

void UIManager::HpOut() {
    // With ativo set, hits in quick succession share one pending hide.
    if (platform::engine().activeScene() != scene::kGame || ativo) return;
    imageOf(name::kBaseHp).setEnabled(true);
    imageOf(name::kHp).setEnabled(true);
    platform::engine().startRoutine(*this, someHpBar(), "someHpBar");
}

platform::Routine UIManager::someHpBar() {
    ativo = true;
    co_await platform::waitSeconds(kHpBarShownSeconds);
    try {
        auto& e = platform::engine();
        // After a scene change there is no bar to hide, and while the pause panel is found the bar
        // stays up: HpPauseOff takes it down.
        if (e.activeScene() == scene::kGame && !e.find(name::kPauseMenuPanel)) {
            imageOf(name::kHp).setEnabled(false);
            imageOf(name::kBaseHp).setEnabled(false);
        }
    } catch (...) {
        ativo = false;  // a later change must still be able to show the bar
        throw;
    }
    ativo = false;
}

void UIManager::BarMana(float mana) {
    // Mana that arrives during the laser period or while the button waits to be pressed is
    // dropped, not saved up.
    if (laser || special->activeSelf()) return;
    platform::UiImage& charge = imageOf(name::kMana);
    const float fill = charge.fillAmount() + mana / kManaForSpecial;
    charge.setFillAmount(fill);
    // Mana beyond a full charge is lost: at 0.95, a mana of 2 makes 1.05, and the bar restarts
    // from 0.
    if (fill >= 1.f) {
        special->setActive(true);
        charge.setFillAmount(0.f);
    }
}

void UIManager::Special() {
    laser = true;
    // Counted before the routine starts, because CdLaser takes this number as its own.
    ++laserPeriod_;
    special->setActive(false);
    platform::engine().startRoutine(*this, CdLaser(), "CdLaser");
}

platform::Routine UIManager::CdLaser() {
    // Copied before the wait. If period 1 is cut short, EndLaser moves the count to 2 and the next
    // Special to 3, so the old timer wakes with 1 and leaves the new laser alone.
    const uint64_t period = laserPeriod_;
    co_await platform::waitSeconds(kLaserSeconds);
    if (period == laserPeriod_) EndLaser();
}

void UIManager::EndLaser() {
    // Also keeps a scene load without a running laser from stopping sonsFX.
    if (!laser) return;
    laser = false;
    ++laserPeriod_;
    AudioManager::instance->sonsFX->stop();  // the laser's hum is the source's own clip
}

void UIManager::OpenSettings() {
    // Closing only plays the animation; the object stays active until SettingsBar hides it on
    // leaving the slide-out state.
    if (g->activeSelf())
        g->require<platform::Animator>().play(anim::kHiddenSettings);
    else
        g->setActive(true);
}

void UIManager::LigaDesligaSom() {
    musica->setMute(!musica->mute());
    // Stored from the source's state after the flip, so setting and sound agree: muted is 0,
    // audible is 1.
    platform::Settings::get().setInt(setting::kSom, musica->mute() ? 0 : 1);
}

void UIManager::LigaDesligaFX() {
    FX->setMute(!FX->mute());
    platform::Settings::get().setInt(setting::kFX, FX->mute() ? 0 : 1);
}

void UIManager::LigaDesligaShake() {
    platform::Settings::get().setInt(setting::kShake, shakeOn() ? 0 : 1);
}

// Starts no timer, unlike HpOut, so the bar stays until HpPauseOff.
void UIManager::HpPauseOn() {
    showHpBar(true);
}

void UIManager::HpPauseOff() {
    showHpBar(false);
}

void UIManager::showHpBar(bool shown) {
    imageOf(name::kBaseHp).setEnabled(shown);
    imageOf(name::kHp).setEnabled(shown);
}

}  // namespace aw
