/*
 * Handles brief visuals: effects spawned at an object's position, a reddish tint when hit points
 * drop, and removal of an object once an animation state has run its length.
 */
#include "combat/effects.h"

#include "combat/enemy.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace aw {

using platform::engine;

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

void DestroyOnExit::onStateEnter(platform::Animator& animator, const platform::StateInfo& state) {
    platform::GameObject& o = animator.gameObject();
    auto& body = o.require<platform::Rigidbody2D>();
    body.setVelocity({});
    engine().destroy(body);
    o.require<platform::PolygonCollider2D>().setEnabled(false);
    engine().destroy(o, state.length);
}

}  // namespace aw
