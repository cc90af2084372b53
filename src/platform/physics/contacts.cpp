/*
 * Records the contacts Box2D reports during a step and hands them to the game's behaviours
 * afterwards. BeginContact() and EndContact() count the touching fixture pairs of each collider
 * pair in `touching`, and an event is queued when the first one starts; deliver() later takes the
 * queue and calls the handlers of both sides. Handlers are game code and may destroy or disable
 * things, so the colliders and behaviours are checked again before they are used.
 */
#include "platform/physics/world_impl.h"

namespace platform {

int PhysicsWorld::Impl::slotOf(b2Fixture* f) const {
    uintptr_t u = f->GetUserData().pointer;
    if (u == 0 || u > colliders.size() || !colliders[u - 1].used) return -1;
    return static_cast<int>(u - 1);
}

bool PhysicsWorld::Impl::ShouldCollide(b2Fixture* fa, b2Fixture* fb) {
    int a = slotOf(fa), b = slotOf(fb);
    if (a < 0 || b < 0) return false;
    return (ignore[colliders[a].layer] & (1u << colliders[b].layer)) == 0;
}

void PhysicsWorld::Impl::BeginContact(b2Contact* c) {
    b2Fixture* fa = c->GetFixtureA();
    b2Fixture* fb = c->GetFixtureB();
    int a = slotOf(fa), b = slotOf(fb);
    if (a < 0 || b < 0) return;
    uint64_t key = pairKey(a, b);
    if (touching.add(key, 1) > 1) return;  // another shape of the same two colliders already touches
    // A pair that parts and meets again within a step is already in `begun` and is not reported
    // twice.
    if (!begun.insert(key)) return;
    ContactEvent ev;
    ev.a = colliders[a].col;
    ev.b = colliders[b].col;
    ev.trigger = fa->IsSensor() || fb->IsSensor();
    b2Body* ba = fa->GetBody();
    b2Body* bb = fb->GetBody();
    // Stands for the contact point when there is no manifold to read, as with triggers: halfway
    // between the two centres of mass.
    b2Vec2 point = 0.5f * (ba->GetWorldCenter() + bb->GetWorldCenter());
    if (!ev.trigger) {
        b2WorldManifold wm;
        c->GetWorldManifold(&wm);
        int n = c->GetManifold()->pointCount;
        if (n > 0) {
            point.SetZero();
            for (int k = 0; k < n; ++k) point += wm.points[k];
            point *= 1.f / static_cast<float>(n);
        }
        ev.normal = fromB2(wm.normal);
    }
    ev.point = fromB2(point);
    ev.velA = fromB2(ba->GetLinearVelocityFromWorldPoint(point));
    ev.velB = fromB2(bb->GetLinearVelocityFromWorldPoint(point));
    events.push_back(ev);
}

void PhysicsWorld::Impl::EndContact(b2Contact* c) {
    int a = slotOf(c->GetFixtureA()), b = slotOf(c->GetFixtureB());
    if (a < 0 || b < 0) return;
    uint64_t key = pairKey(a, b);
    if (touching.contains(key)) touching.add(key, -1);
}

// The behaviours of `o` into `recipients` (handlers may add or remove components meanwhile).
void PhysicsWorld::Impl::collectBehaviours(const GameObject& o) {
    recipients.clear();
    for (const auto& c : o.components())
        if (auto* b = dynamic_cast<Behaviour*>(c.get())) recipients.emplace_back(b);
}

void PhysicsWorld::Impl::sendTrigger(const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
    // Checked on each call: the handlers of the first side may have disabled or destroyed either
    // collider before the second side's turn.
    if (!usable(self) || !usable(other)) return;
    collectBehaviours(self->gameObject());
    for (size_t i = 0; i < recipients.size(); ++i) {
        Behaviour* b = recipients[i].get();
        Collider2D* o = other.get();
        if (!o) return;
        if (!b || b->destroyed() || !b->isActiveAndEnabled()) continue;
        engine.guard(b, "onTriggerEnter", [&] { b->onTriggerEnter(*o); });
    }
}

void PhysicsWorld::Impl::sendCollision(const ContactEvent& ev, bool toA) {
    const Ref<Collider2D>& self = toA ? ev.a : ev.b;
    const Ref<Collider2D>& other = toA ? ev.b : ev.a;
    if (!usable(self) || !usable(other)) return;
    Collision2D col;
    col.collider = self;
    col.otherCollider = other;
    col.other = Ref<GameObject>(&other->gameObject());
    col.otherRigidbody = other->attachedRigidbody();
    col.point = ev.point;
    // Box2D's normal runs from A to B, so each side is given the direction pointing from the other
    // collider towards itself.
    col.normal = toA ? -ev.normal : ev.normal;
    col.relativeVelocity = toA ? ev.velB - ev.velA : ev.velA - ev.velB;
    collectBehaviours(self->gameObject());
    for (size_t i = 0; i < recipients.size(); ++i) {
        Behaviour* b = recipients[i].get();
        if (!b || b->destroyed() || !b->isActiveAndEnabled()) continue;
        engine.guard(b, "onCollisionEnter", [&] { b->onCollisionEnter(col); });
    }
}

void PhysicsWorld::Impl::deliver() {
    delivering.clear();
    // Events queued while handlers run land in `events`, not in the list being walked; the swap
    // also keeps both buffers' room for later steps.
    delivering.swap(events);
    for (const ContactEvent& ev : delivering) {
        if (!usable(ev.a) || !usable(ev.b)) continue;
        ++delivered;
        if (ev.trigger) {
            sendTrigger(ev.a, ev.b);
            sendTrigger(ev.b, ev.a);
        } else {
            sendCollision(ev, true);
            sendCollision(ev, false);
        }
    }
    delivering.clear();
}

}  // namespace platform
