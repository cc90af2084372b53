#include "combat/effects.h"

#include "platform/physics/physics.h"

namespace aw {

using platform::engine;

void Particle::start() {
    owner = engine().spawn(particle, transform().position(), 0.f);
}

void particle::start() {
    engine().spawn(particula, transform().position(), 0.f);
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
