#include "ui/hud.h"

#include <algorithm>
#include <cmath>

#include "combat/effects.h"
#include "platform/ui/ui.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

namespace {

bool extraLifeUnspent() {
    return GameManager::Status::extraLife == 1 && GameManager::instance && !GameManager::instance->vidaExtra;
}

// Fades every text and picture under `o` to `alpha`.
void setAlpha(platform::GameObject& o, float alpha) {
    if (auto* t = o.get<platform::UiText>()) t->color.a = alpha;
    if (auto* i = o.get<platform::UiImage>()) i->color.a = alpha;
    for (platform::GameObject* child : o.transform().children()) setAlpha(*child, alpha);
}

constexpr float kSpecialSize = 84.f;

}  // namespace

void Hud::awake() {
    instance = this;  // the game scene's own: it goes with the scene
}

void Hud::start() {
    // A continue starts with the extra life spent: that is no revive to announce.
    spentSeen_ = !extraLifeUnspent();
    show(lastLife, false);
}

void Hud::shipSteered() {
    if (instance) instance->steered_ = true;
}

void Hud::show(platform::Ref<platform::GameObject>& o, bool shown) {
    if (o && o->activeSelf() != shown) o->setActive(shown);
}

bool Hud::hintShown() const {
    return steerHint && steerHint->activeSelf();
}

bool Hud::lastLifeShown() const {
    return lastLife && lastLife->activeSelf();
}

bool Hud::extraLifeShown() const {
    return extraLifeIcon && extraLifeIcon->activeSelf();
}

void Hud::update() {
    const float dt = platform::engine().time().deltaTime();
    clock_ += dt;

    // The run's end clears the screen for the wreck's blast.
    ShipFeedback* ship = shipFeedback();
    const bool over = ship && ship->down();
    if (over) lastLifeLeft_ = 0.f;
    show(steerHint, !steered_ && !over);
    if (hintShown()) setAlpha(*steerHint, 0.7f + 0.3f * std::sin(clock_ * 4.f));

    const bool unspent = extraLifeUnspent();
    show(extraLifeIcon, unspent);
    if (!unspent && !spentSeen_) lastLifeLeft_ = kLastLifeSeconds;  // spent just now: the revive
    spentSeen_ = !unspent;
    show(lastLife, lastLifeLeft_ > 0.f);
    if (lastLifeShown()) setAlpha(*lastLife, std::clamp(lastLifeLeft_ / 0.5f, 0.f, 1.f));
    lastLifeLeft_ = std::max(0.f, lastLifeLeft_ - dt);

    // The laser button breathes while the special is ready to fire.
    UIManager* ui = UIManager::instance.get();
    if (ui && ui->special && ui->special->activeSelf()) {
        const float s = kSpecialSize * (1.f + 0.07f * std::sin(clock_ * 6.f));
        ui->special->require<platform::UiRect>().sizeDelta = {s, s};
    }
}

}  // namespace aw
