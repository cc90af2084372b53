/*
 * Turns contacts into damage. A player shot (Damage) and the ship itself (Naves) each sort what
 * they touched by tag, then hand the pair to TiraHp on the ship's Naves, which changes the hit
 * points and calls kill when an enemy runs out. Because both sides use that one component, its
 * inCd flag is a lockout they share: an exchange arriving while it is set is dropped, not queued.
 * Blasts, sounds, score and achievements follow from the outcome, and cd reopens the exchange
 * afterwards.
 */
#include "combat/damage.h"

#include <cmath>

#include "achievements/achievements_control.h"
#include "audio/audio_manager.h"
#include "combat/effects.h"
#include "combat/tally.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "platform/io/resources.h"
#include "player/mechanics.h"
#include "state/best_run.h"
#include "state/game_manager.h"
#include "state/saturating.h"
#include "state/vocabulary.h"
#include "ui/alert.h"
#include "ui/ui_manager.h"

namespace aw {

using platform::engine;
using platform::GameObject;
using platform::Ref;

namespace {
UIManager& ui() {
    return *UIManager::instance;
}
void playEffect(int index) {
    AudioManager::instance->SonsFXToca(index);
}

// Achievement progress for one kill; kScoreProgress below is per point of the kill's valor
// instead.
constexpr float kEnemyProgress = 0.02f;
constexpr float kBigBlast = 2.2f;  // a blast this large (the big saucer, the boulder) shakes the screen
constexpr float kScoreProgress = 0.2f;

StatusP& shipStatus() {
    return engine().requireWithTag(tag::kShip).require<StatusP>();
}

// Destruction can be requested while the object is still reachable, so this is asked in addition
// to destroyed(); otherwise an enemy already killed could take part in another exchange.
bool gone(const GameObject& o) {
    return o.destroyRequested();
}
}  // namespace

Naves& shipNaves() {
    return engine().requireWithTag(tag::kShip).require<Naves>();
}

// ---- player shots --------------------------------------------------------------------------

void Damage::start() {
    platform::Physics2D::ignoreLayerCollision(layer::kPlayerShots, layer::kEscorts);
    platform::Physics2D::ignoreLayerCollision(layer::kBeam, layer::kEscorts);
    platform::Physics2D::ignoreLayerCollision(layer::kBeam, layer::kPlayerShots);
}

void Damage::lateUpdate() {
    if (outsideViewMovingAway(gameObject())) engine().destroy(gameObject());
}

void Damage::onBecameInvisible() {
    // Out of sight is not out of play: beyond the top edge a shot still meets an enemy entering.
    if (outsideViewMovingAway(gameObject())) engine().destroy(gameObject());
}

// Solid contact only ends the shot; damage is dealt in onTriggerEnter.
void Damage::onCollisionEnter(const platform::Collision2D& collision) {
    if (collision.gameObject().compareTag(tag::kEnemy)) engine().destroy(gameObject());
}

bool Damage::endsAtOnce(const std::string& n) {
    return n == spawned::kShotDrone || n == spawned::kShotDroneFollow || n == spawned::kLaser1 ||
           n == spawned::kLaser2 || n == spawned::kLaser3;
}

// The first part settles what the contact does to the other object, the second whether this shot
// ends. A shot that cancels an enemy shot or lands on a target goes on to the second part and ends
// too, even if TiraHp refused the exchange.
void Damage::onTriggerEnter(platform::Collider2D& other) {
    GameObject& o = other.gameObject();
    if (o.compareTag(tag::kFireEnemy)) {
        engine().destroy(o);  // the two shots cancel out
    } else if (o.compareTag(tag::kEnemy) || o.compareTag(tag::kAsteroid) || o.compareTag(tag::kBonus)) {
        // The spark where it lands: at the bullet's head, or where the beam meets its target.
        const std::string& n = gameObject().name();
        const bool beam = n == spawned::kLaser1 || n == spawned::kLaser2 || n == spawned::kLaser3;
        // A beam's own position is not where it touches, so the target's position is used for it.
        sparkAt(beam ? o.transform().position() : transform().position());
        shipNaves().TiraHp(o.get<EnemyStatus>(), &shipStatus(), exchange::kShotPlayer);
    }
    if (o.compareTag(tag::kShip) || o.compareTag(tag::kFirePlayer) || o.compareTag(tag::kConsumable)) return;
    if (endsAtOnce(gameObject().name()))
        engine().destroy(gameObject());
    else
        gameObject().require<platform::Animator>().play(anim::kShotPlayer2);
}

// ---- the ship ------------------------------------------------------------------------------

void Naves::onTriggerEnter(platform::Collider2D& other) {
    if (!gameObject().compareTag(tag::kShip)) return;
    StatusP& p = shipStatus();
    GameObject& o = other.gameObject();
    if (o.compareTag(tag::kConsumable)) {
        // A pickup restores a tenth of maxHp: with maxHp 200, currentHp rises by 20.
        p.currentHp = addSaturated(p.currentHp, p.maxHp / 10);
        ui().BarHp(p.currentHp);
        engine().destroy(o);
        GameObject& effect = engine().spawn(ui().heal, transform().position(), 0.f);
        engine().destroy(effect, kHealEffectSeconds);
    } else if (o.compareTag(tag::kFireEnemy)) {
        o.require<platform::Animator>().play(anim::kShotEnemy2);
        GameObject* firstEnemy = engine().findWithTag(tag::kEnemy);
        if (!firstEnemy) return;
        TiraHp(firstEnemy->get<EnemyStatus>(), &p, exchange::kShotEnemy);
    } else {
        // Whatever carries no EnemyStatus yields null here, and TiraHp ignores it.
        TiraHp(o.get<EnemyStatus>(), &p, exchange::kColisao);
    }
}

// Settles one exchange; `id` decides who pays. Null, destroyed or dying parties and a running
// lockout leave everything unchanged.
void Naves::TiraHp(Ref<EnemyStatus> e, Ref<StatusP> p, const std::string& id) {
    if (!e || e->destroyed() || gone(e->gameObject()) || !p || p->destroyed() || gone(p->gameObject()) ||
        inCd)
        return;
    ShipFeedback* feedback = p->gameObject().get<ShipFeedback>();
    if (feedback && feedback->down()) return;  // the run is over: the wreck takes no exchange
    const int32_t hpBefore = p->currentHp;
    // Ramming costs the ship double and always finishes the enemy: with dano 15, a ship at 100
    // drops to 70, and the zeroed hp leads to kill below.
    if (id == exchange::kColisao) {
        p->currentHp -= 2 * e->dano;
        e->hp = 0;
        ui().BarHp(p->currentHp);
    } else if (id == exchange::kShotEnemy) {
        p->currentHp -= e->dano;
        ui().BarHp(p->currentHp);
    } else if (id == exchange::kShotPlayer) {
        e->hp -= p->dano;
    }
    if (e->hp <= 0) kill(*e, id);
    // Only a loss the ship survives gets the hit feedback; a fatal one gets wrecked() instead.
    if (feedback && p->currentHp < hpBefore && p->currentHp > 0) feedback->hit();
    if (p->currentHp <= 0) {
        ++CombatTally::deaths;
        playEffect(effect::kExplosion);
        if (feedback) feedback->wrecked();
        // A death that cannot be saved still ends the exchange with its lockout.
        engine().guard(this, "Dead", [] { GameManager::instance->Dead(); });
    }
    // Set here rather than inside the routine, so the lockout holds before cd has run at all.
    inCd = true;
    engine().startRoutine(*this, cd(kLockout), "cd");
}

void Naves::kill(EnemyStatus& e, const std::string& id) {
    GameObject& target = e.gameObject();
    platform::Template explosion = platform::Resources::loadTemplate(resource::kExplosion);
    // Sized by what died, turned by where it died so that no two blasts look alike.
    const platform::Vec3 at = target.transform().position();
    // The angle depends only on position: at (3, 2) the sum is 291 + 114 = 405, giving 45 degrees.
    // The absolute value keeps it from going negative left of or below the origin.
    GameObject& boom = engine().spawn(explosion, at, std::fmod(std::fabs(at.x * 97.f + at.y * 57.f), 360.f));
    const float scale = blastScaleFor(target);
    boom.transform().setLocalScale({scale, scale, 1.f});
    // blastScaleFor gives 1.5 times the longer side, so a target 1.6 units across scores 2.4 and
    // shakes, while one of 1.4 scores 2.1 and does not.
    if (scale >= kBigBlast) ScreenShake::kick(ScreenShake::kBigKill, ScreenShake::kBigKillSeconds);
    playEffect(effect::kExplosion);
    // `target` and `e` are still read below, which relies on destroy() leaving the object in place
    // for now.
    engine().destroy(target);
    engine().startRoutine(*this, SomeExplosao(boom), "SomeExplosao");
    bool bonus = target.compareTag(tag::kBonus);
    if (bonus) {
        // The companion is a separate object spawned by Particle, so it would outlive the bonus
        // object if not removed here.
        if (Ref<GameObject> companion = target.require<Particle>().owner) engine().destroy(*companion);
        playAlert(anim::kDialog);
    }
    // Only enemies and asteroids brought down by fire earn kills, points, mana and progress;
    // ramming and bonus objects earn none of these.
    if (id != exchange::kColisao && !bonus) {
        ++CombatTally::kills;
        BestRun::get().addKill();
        auto& achievements = *AchievementsControl::Instance;
        achievements.AddProgressAchievementByID(achievement_id::kEnemy, kEnemyProgress);
        ScoreManager::instance->SetScore(e.valor);
        ui().BarMana(1.f);
        achievements.AddProgressAchievementByID(achievement_id::kScore,
                                                static_cast<float>(e.valor) * kScoreProgress);
    }
}

platform::Routine Naves::cd(float delay) {
    co_await platform::waitSeconds(delay);
    inCd = false;
}

platform::Routine Naves::SomeExplosao(Ref<GameObject> g) {
    co_await platform::waitSeconds(kExplosionSeconds);
    // The blast may have gone during the wait, hence the check on the Ref.
    if (g) engine().destroy(*g);
}

}  // namespace aw
