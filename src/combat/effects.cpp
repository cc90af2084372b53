#include "combat/effects.h"

#include <algorithm>
#include <cmath>

#include "audio/audio_manager.h"
#include "combat/damage.h"
#include "combat/enemy.h"
#include "combat/spawners.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/mechanics.h"
#include "state/cenas_manager.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

using platform::engine;
using platform::GameObject;

void Particle::start() {
    owner = engine().spawn(particle, transform().position(), 0.f);
}

void particle::start() {
    engine().spawn(particula, transform().position(), 0.f);
}

void HitFlash::lateUpdate() {
    int32_t hp = gameObject().require<EnemyStatus>().hp;
    // The first pass only records hp, since there is no earlier value to compare with. A further
    // hit during a flash restarts the full time.
    if (seen_ && hp < lastHp_) left_ = kSeconds;
    seen_ = true;
    lastHp_ = hp;
    auto& r = gameObject().require<platform::SpriteRenderer>();
    r.color = left_ > 0.f ? platform::Color{1.f, 0.35f, 0.3f, 1.f} : platform::Color{};
    left_ -= engine().time().deltaTime();
}

// ---- the screen shake ----------------------------------------------------------------------------

void ScreenShake::awake() {
    instance = this;  // the camera of the scene shown: it goes with its scene
}

void ScreenShake::kick(float strength, float seconds) {
    if (!instance || !shakeOn()) return;
    ScreenShake& s = *instance;
    if (strength < s.amplitude()) return;
    s.strength_ = strength;
    s.seconds_ = seconds;
    s.left_ = seconds;
}

float ScreenShake::amplitude() const {
    if (left_ <= 0.f || seconds_ <= 0.f) return 0.f;
    const float k = left_ / seconds_;
    return strength_ * k * k;
}

void ScreenShake::lateUpdate() {
    auto* camera = gameObject().get<platform::Camera>();
    if (!camera) return;
    const float dt = engine().time().deltaTime();
    clock_ += dt;
    left_ = std::max(0.f, left_ - dt);
    // Switched off mid-shake: the view is still at once.
    if (!shakeOn()) left_ = 0.f;
    const float a = amplitude();
    // Two unrelated quick wobbles per axis: a jolt that never settles into a visible rhythm.
    const float x = std::sin(clock_ * 71.f) * 0.6f + std::sin(clock_ * 113.f + 1.3f) * 0.4f;
    const float y = std::sin(clock_ * 89.f + 0.7f) * 0.6f + std::sin(clock_ * 131.f + 2.1f) * 0.4f;
    camera->drawOffset = {a * x, a * y};
}

// ---- the ship's feedback -------------------------------------------------------------------------

namespace {

void playEffect(int index) {
    AudioManager::instance->SonsFXToca(index);
}

// Hides every picture of `o` and of what it carries.
void hideTree(GameObject& o) {
    if (auto* r = o.get<platform::SpriteRenderer>()) r->setEnabled(false);
    for (GameObject* child : o.transform().children()) hideTree(*child);
}

}  // namespace

ShipFeedback* shipFeedback() {
    GameObject* ship = engine().findWithTag(tag::kShip);
    return ship ? ship->get<ShipFeedback>() : nullptr;
}

void ShipFeedback::hit() {
    flashLeft_ = kFlashSeconds;
    ScreenShake::kick(ScreenShake::kShipHit, ScreenShake::kShipHitSeconds);
    playEffect(effect::kHit);
}

void ShipFeedback::wrecked() {
    flashLeft_ = 0.f;
    platform::Template wreck = platform::Resources::loadTemplate(resource::kShipWreck);
    GameObject& blast = engine().spawn(wreck, transform().position(), 0.f);
    engine().destroy(blast, 1.2);
    ScreenShake::kick(ScreenShake::kShipDeath, ScreenShake::kShipDeathSeconds);
    playEffect(effect::kShipDeath);
}

void ShipFeedback::revived() {
    blinkLeft_ = kBlinkSeconds;
}

void ShipFeedback::endRun() {
    if (down_) return;
    down_ = true;
    flashLeft_ = blinkLeft_ = 0.f;
    // Out of play: nothing touches the wreck, its guns fall silent and nothing new flies in, so
    // the run ends as it stood at the death.
    hideTree(gameObject());
    for (auto* c : gameObject().getAll<platform::Collider2D>()) c->setEnabled(false);
    if (auto* guns = gameObject().get<Mechanics>()) engine().cancelInvoke(*guns);
    for (const char* n : {spawned::kDroneE, spawned::kDroneD, spawned::kDroneFollowE, spawned::kDroneFollowD,
                          spawned::kHealPlayer})
        if (GameObject* o = engine().find(n)) hideTree(*o);
    if (GameObject* motor = engine().find(name::kMotor)) hideTree(*motor);
    // The laser button too: there is no ship left to fire it.
    if (UIManager* ui = UIManager::instance.get(); ui && ui->special) ui->special->setActive(false);
    for (const char* n : {spawner::kEnemies, spawner::kConsumables})
        if (GameObject* o = engine().find(n))
            for (auto* b : o->getAll<platform::Behaviour>()) engine().cancelInvoke(*b);
    engine().startRoutine(*this, gameOverAfterWreck(), "gameOverAfterWreck");
}

platform::Routine ShipFeedback::gameOverAfterWreck() {
    co_await platform::waitSeconds(kGameOverHoldSeconds);
    passScene(scene::kGameOver);
}

void ShipFeedback::lateUpdate() {
    if (down_) return;
    const float dt = engine().time().deltaTime();
    auto& r = gameObject().require<platform::SpriteRenderer>();
    platform::Color c{};
    if (flashLeft_ > 0.f) {
        const float k = flashLeft_ / kFlashSeconds;
        c = {1.f, 1.f - 0.6f * k, 1.f - 0.65f * k, 1.f};
    }
    if (blinkLeft_ > 0.f) {
        // Eight blinks a second, the ship coming in from faint to whole.
        const float shown = std::fmod(blinkLeft_ * 8.f, 1.f) < 0.5f ? 1.f : 0.2f;
        c.a = std::max(shown, 1.f - blinkLeft_ / kBlinkSeconds);
    }
    r.color = c;
    // The flash: a red-white glow over the ship that dies with the tint.
    if (GameObject* glow = gameObject().findChild(point::kHitGlow)) {
        auto& g = glow->require<platform::SpriteRenderer>();
        g.setEnabled(flashLeft_ > 0.f);
        g.color = {1.f, 0.6f, 0.5f, 0.9f * flashLeft_ / kFlashSeconds};
    }
    flashLeft_ = std::max(0.f, flashLeft_ - dt);
    blinkLeft_ = std::max(0.f, blinkLeft_ - dt);
}

// ---- sparks and blasts ---------------------------------------------------------------------------

void sparkAt(platform::Vec3 where) {
    platform::Template spark = platform::Resources::loadTemplate(resource::kSpark);
    GameObject& s = engine().spawn(spark, where, 0.f);
    engine().destroy(s, 0.2);
}

float blastScaleFor(const GameObject& dead) {
    // The explosion's picture is about one unit of fire across at scale 1: a blast half as wide
    // again as what died reads as that thing blowing apart.
    auto* r = dead.get<platform::SpriteRenderer>();
    if (!r || !r->hasContent()) return 1.f;
    const platform::Bounds b = r->bounds();
    const float across = 2.f * std::max(b.extents.x, b.extents.y);
    return std::clamp(1.5f * across, 0.8f, 4.f);
}

void DestroyOnExit::onStateEnter(platform::Animator& animator, const platform::StateInfo& state) {
    platform::GameObject& o = animator.gameObject();
    auto& body = o.require<platform::Rigidbody2D>();
    body.setVelocity({});
    engine().destroy(body);
    o.require<platform::PolygonCollider2D>().setEnabled(false);
    engine().destroy(o, state.length);
}

}  // namespace aw
