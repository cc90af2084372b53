#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>

namespace platform {

void PhysicsWorld::Impl::recordPreStep() {
    for (BodyRec& r : bodies)
        if (r.used && r.body) {
            r.preCenter = r.body->GetWorldCenter();
            r.preAngle = r.body->GetAngle();
        }
}

b2Sweep PhysicsWorld::Impl::sweepOf(b2Body* b) const {
    b2Sweep s;
    s.localCenter = b->GetLocalCenter();
    s.c = b->GetWorldCenter();
    s.a = b->GetAngle();
    s.c0 = s.c;
    s.a0 = s.a;
    s.alpha0 = 0.f;
    uintptr_t u = b->GetUserData().pointer;
    if (u > 0 && u <= bodies.size() && bodies[u - 1].body == b) {
        s.c0 = bodies[u - 1].preCenter;
        s.a0 = bodies[u - 1].preAngle;
    }
    return s;
}

// Box2D's continuous collision skips triggers: a small fast body can cross a thin trigger
// (or a trigger body can cross a thin collider) between two steps without ever overlapping
// it at a step. Such crossings are found here by sweeping the shapes over the step.
//
// The candidates come from the body's contact list: at the end of its step Box2D has a contact
// (touching or not) for every pair of fixtures whose padded broad-phase boxes overlap, and a
// fixture's padded box holds everything it swept over the step. So every fixture this one
// could have crossed is there, without a query of the whole tree.
void PhysicsWorld::Impl::sweepFastBodies() {
    for (BodyRec& r : bodies) {
        if (!r.used || !r.body || r.body->GetType() == b2_staticBody) continue;
        b2Body* b = r.body;
        b2Vec2 moved = b->GetWorldCenter() - r.preCenter;
        float moved2 = b2Dot(moved, moved);
        if (moved2 <= 0.f) continue;
        for (b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) {
            b2AABB swept = sweptBoxOf(f);
            // The shape's own size: the swept box less the distance moved.
            float extent = std::min(swept.upperBound.x - swept.lowerBound.x - std::fabs(moved.x),
                                    swept.upperBound.y - swept.lowerBound.y - std::fabs(moved.y));
            if (!b->IsBullet() && moved2 <= 0.25f * extent * extent) continue;
            for (b2ContactEdge* e = b->GetContactList(); e; e = e->next) {
                b2Contact* c = e->contact;
                b2Fixture* g = c->GetFixtureA() == f   ? c->GetFixtureB()
                               : c->GetFixtureB() == f ? c->GetFixtureA()
                                                       : nullptr;
                // Pairs Box2D finds touching are reported by Box2D itself.
                if (g && !c->IsTouching() && b2TestOverlap(swept, sweptBoxOf(g))) checkSweptPair(f, g);
            }
        }
    }
}

// The box `g` swept over the step. Box2D keeps it on the fixture (its shape before and after
// the step, as the fixture was last synchronized); a body Box2D's own continuous collision
// moved was synchronized from part way, so its box is worked out again.
b2AABB PhysicsWorld::Impl::sweptBoxOf(b2Fixture* g) const {
    b2Body* bg = g->GetBody();
    b2AABB box = g->GetAABB(0);
    if (!bg->IsBullet()) return box;
    uintptr_t u = bg->GetUserData().pointer;
    if (u > 0 && u <= bodies.size() && bodies[u - 1].body == bg) {
        b2Transform pre;
        pre.q.Set(bodies[u - 1].preAngle);
        pre.p = bodies[u - 1].preCenter - b2Mul(pre.q, bg->GetLocalCenter());
        b2AABB before, after;
        g->GetShape()->ComputeAABB(&before, pre, 0);
        g->GetShape()->ComputeAABB(&after, bg->GetTransform(), 0);
        box.Combine(before, after);
    }
    return box;
}

// A quick answer for the common case of two shapes that do not turn during the step: then the
// one moves along a straight line relative to the other, and a linear shape cast tells whether
// it came near. The cast is a little more generous than the time of impact (it counts the
// polygons' skins), so a miss here is a miss there too; anything else goes to the full test.
bool PhysicsWorld::Impl::missesByTranslation(const b2TOIInput& in) {
    const b2Sweep& a = in.sweepA;
    const b2Sweep& b = in.sweepB;
    if (a.a0 != a.a || b.a0 != b.a) return false;
    b2Transform a0, b0;
    a.GetTransform(&a0, 0.f);
    b.GetTransform(&b0, 0.f);
    b2DistanceInput d;
    d.proxyA = in.proxyA;
    d.proxyB = in.proxyB;
    d.transformA = a0;
    d.transformB = b0;
    d.useRadii = true;
    b2SimplexCache cache;
    cache.count = 0;
    b2DistanceOutput dist;
    b2Distance(&dist, &cache, &d);
    if (dist.distance < 10.f * b2_epsilon) return false;  // touching at the start
    b2ShapeCastInput cast;
    cast.proxyA = in.proxyB;
    cast.proxyB = in.proxyA;
    cast.transformA = b0;
    cast.transformB = a0;
    cast.translationB = (a.c - a.c0) - (b.c - b.c0);
    b2ShapeCastOutput out;
    return !b2ShapeCast(&out, &cast);
}

void PhysicsWorld::Impl::checkSweptPair(b2Fixture* f, b2Fixture* g) {
    b2Body* bf = f->GetBody();
    b2Body* bg = g->GetBody();
    if (bf == bg || (!f->IsSensor() && !g->IsSensor())) return;
    if (bf->GetType() != b2_dynamicBody && bg->GetType() != b2_dynamicBody) return;
    int sf = slotOf(f), sg = slotOf(g);
    if (sf < 0 || sg < 0 || !ShouldCollide(f, g)) return;
    uint64_t key = pairKey(sf, sg);
    if (touching.contains(key) || begun.contains(key)) return;
    // Still overlapping after the step: Box2D reports it at the start of the next one.
    if (b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, bf->GetTransform(), bg->GetTransform())) return;
    b2TOIInput in;
    in.proxyA.Set(f->GetShape(), 0);
    in.proxyB.Set(g->GetShape(), 0);
    in.sweepA = sweepOf(bf);
    in.sweepB = sweepOf(bg);
    in.tMax = 1.f;
    if (missesByTranslation(in)) return;
    b2TOIOutput out;
    b2TimeOfImpact(&out, &in);
    float t = out.t;
    bool met = out.state == b2TOIOutput::e_touching || out.state == b2TOIOutput::e_overlapped;
    if (out.state == b2TOIOutput::e_failed) {
        for (int k = 1; k < 8 && !met; ++k) {
            b2Transform xa, xb;
            t = k / 8.f;
            in.sweepA.GetTransform(&xa, t);
            in.sweepB.GetTransform(&xb, t);
            met = b2TestOverlap(f->GetShape(), 0, g->GetShape(), 0, xa, xb);
        }
    }
    if (!met) return;
    begun.insert(key);
    b2Transform at;
    in.sweepA.GetTransform(&at, t);
    ContactEvent ev;
    ev.a = colliders[sf].col;
    ev.b = colliders[sg].col;
    ev.trigger = true;
    ev.point = fromB2(at.p);
    ev.velA = fromB2(bf->GetLinearVelocity());
    ev.velB = fromB2(bg->GetLinearVelocity());
    events.push_back(ev);
}

}  // namespace platform
