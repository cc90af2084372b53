/*
 * Keeps Box2D's bodies and fixtures in line with the components, and carries the stepped poses
 * back to the transforms. Adding a component only fills a table slot; the next sync makes its
 * Box2D objects, bodies first, then colliders, then masses, then requested moves. Each record
 * remembers the pose last exchanged, which is how an outside move is told from the world's own
 * write. Removal during a step only marks the record as an orphan, and the next sync destroys it.
 */
#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>

namespace platform {

void PhysicsWorld::Impl::addBody(Rigidbody2D& rb) {
    // A second registration in the same world is ignored, so the component keeps its one slot.
    if (rb.world_ == serial && rb.slot_ >= 0) return;
    int s = allocate(bodies, freeBodies);
    bodies[s] = BodyRec{};
    bodies[s].used = true;
    bodies[s].rb = &rb;
    rb.slot_ = s;
    rb.world_ = serial;
}

void PhysicsWorld::Impl::removeBody(Rigidbody2D& rb) {
    if (rb.world_ != serial || rb.slot_ < 0) return;
    int s = rb.slot_;
    rb.slot_ = -1;
    if (b2Body* b = bodies[s].body) {
        // Velocities go back to the component so that createBody can start from them if it is
        // added again. During a move the body carries a made-up velocity, so the saved one is used
        // instead.
        rb.velocity_ = fromB2(bodies[s].restoreVelocity ? bodies[s].savedVelocity : b->GetLinearVelocity());
        rb.angularVelocity_ = b->GetAngularVelocity() * kRadToDeg;
    }
    // Box2D cannot destroy bodies while stepping. The slot stays in use until syncBodies finds the
    // orphan, so it cannot be handed out meanwhile.
    if (world.IsLocked()) {
        bodies[s].orphan = true;
        return;
    }
    destroyBodyRec(s);
}

void PhysicsWorld::Impl::addCollider(Collider2D& c) {
    if (c.world_ == serial && c.slot_ >= 0) return;
    int s = allocate(colliders, freeColliders);
    colliders[s] = ColliderRec{};
    colliders[s].used = true;
    colliders[s].col = &c;
    c.slot_ = s;
    c.world_ = serial;
}

void PhysicsWorld::Impl::removeCollider(Collider2D& c) {
    if (c.world_ != serial || c.slot_ < 0) return;
    int s = c.slot_;
    c.slot_ = -1;
    if (world.IsLocked()) {
        colliders[s].orphan = true;
        return;
    }
    destroyColliderRec(s);
}

b2Body* PhysicsWorld::Impl::bodyOf(const Rigidbody2D& rb) const {
    if (rb.world_ != serial || rb.slot_ < 0) return nullptr;
    return bodies[rb.slot_].body;
}

void PhysicsWorld::Impl::markMass(const Rigidbody2D& rb) {
    // Only sets a flag; several changes before a sync cost one recalculation.
    if (rb.world_ == serial && rb.slot_ >= 0) bodies[rb.slot_].massDirty = true;
}

void PhysicsWorld::Impl::destroyFixtures(ColliderRec& r) {
    if (r.attached) {
        for (b2Fixture* f : r.fixtures) r.attached->DestroyFixture(f);  // ends its contacts
        // Box2D recomputes a body's mass from its fixtures when one is destroyed, which overwrites
        // the mass set by applyMass, so that has to run again.
        markBodyMass(r.attached);
    }
    r.fixtures.clear();
    r.attached = nullptr;
}

void PhysicsWorld::Impl::markBodyMass(b2Body* b) {
    uintptr_t u = b->GetUserData().pointer;
    // User data holds the slot plus one: slot 0 is stored as 1, and 0 means no record, as on a
    // collider's own static body. The body comparison rejects a slot that now belongs to another
    // body.
    if (u > 0 && u <= bodies.size() && bodies[u - 1].body == b) bodies[u - 1].massDirty = true;
}

void PhysicsWorld::Impl::destroyColliderRec(int s) {
    ColliderRec& r = colliders[s];
    // Fixtures go first, while the body they sit on still exists; ownBody may be that body.
    destroyFixtures(r);
    if (r.ownBody) world.DestroyBody(r.ownBody);
    r = ColliderRec{};
    freeColliders.push_back(s);
}

void PhysicsWorld::Impl::destroyBodyRec(int s) {
    BodyRec& r = bodies[s];
    if (r.body) {
        // Box2D frees the fixtures with the body; their colliders find a new home at the next
        // sync. Every fixture of a collider's record is on this body's list.
        for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
            int c = slotOf(f);
            if (c >= 0 && colliders[c].attached == r.body) {
                colliders[c].fixtures.clear();
                // A null attached differs from whatever body syncCollider finds next, which forces
                // new fixtures and keeps the freed ones from being touched.
                colliders[c].attached = nullptr;
            }
        }
        auto it = bodyOfObject.find(r.key);
        if (it != bodyOfObject.end() && it->second == s) bodyOfObject.erase(it);
        world.DestroyBody(r.body);
    }
    r = BodyRec{};
    freeBodies.push_back(s);
}

void PhysicsWorld::Impl::sync(bool applyMoves) {
    if (world.IsLocked()) return;
    // Bodies come first because colliders look up their home in bodyOfObject. Masses wait until
    // the fixtures they depend on are settled, and moves come last because setting mass data can
    // alter a body's linear velocity.
    syncBodies();
    syncColliders();
    for (BodyRec& r : bodies)
        if (r.used && r.body && r.massDirty) applyMass(r);
    // Cleared only after syncColliders has tested every collider's layer against it.
    refilterLayers = 0;
    if (applyMoves) applyMovePositions();
}

void PhysicsWorld::Impl::syncBodies() {
    for (size_t i = 0; i < bodies.size(); ++i) {
        BodyRec& r = bodies[i];
        if (!r.used) continue;
        Rigidbody2D* rb = r.rb.get();
        if (!rb || r.orphan) {
            destroyBodyRec(static_cast<int>(i));
            continue;
        }
        GameObject& o = rb->gameObject();
        Transform& t = o.transform();
        Vec2 p = t.position().xy();
        float rot = t.rotation();
        if (!r.body) {
            // It is tried again at each sync, so it can take over once the first one's record is
            // destroyed.
            if (bodyOfObject.count(&o)) continue;  // a second Rigidbody2D on one object stays idle
            createBody(static_cast<int>(i), *rb, p, rot);
        } else if (p != r.pos || rot != r.rot) {
            // The transform was moved from outside: the body jumps there.
            r.body->SetTransform(toB2(p), rot * kDegToRad);
            r.pos = p;
            r.rot = rot;
            // The body's pose is recorded too, so writeBack does not mistake the jump for motion
            // from the step.
            r.bpos = r.body->GetPosition();
            r.bangle = r.body->GetAngle();
        }
    }
}

void PhysicsWorld::Impl::createBody(int s, Rigidbody2D& rb, Vec2 p, float rot) {
    BodyRec& r = bodies[s];
    b2BodyDef d;
    d.type = toB2(rb.type_);
    d.position = toB2(p);
    d.angle = rot * kDegToRad;
    d.linearVelocity = toB2(rb.velocity_);
    d.angularVelocity = rb.angularVelocity_ * kDegToRad;
    d.linearDamping = rb.drag_;
    d.angularDamping = rb.angularDrag_;
    d.gravityScale = rb.gravityScale_;
    d.fixedRotation = rb.freezeRotation_;
    d.bullet = rb.bullet_;
    d.allowSleep = false;
    d.userData.pointer = static_cast<uintptr_t>(s) + 1;
    r.body = world.CreateBody(&d);
    r.key = &rb.gameObject();
    bodyOfObject[r.key] = s;
    r.pos = p;
    r.rot = rot;
    r.bpos = r.body->GetPosition();
    r.bangle = r.body->GetAngle();
    // The new body has no fixtures yet; applyMass sets the component's mass after syncColliders
    // has attached them.
    r.massDirty = true;
}

void PhysicsWorld::Impl::syncColliders() {
    for (size_t i = 0; i < colliders.size(); ++i) {
        ColliderRec& r = colliders[i];
        if (!r.used) continue;
        Collider2D* c = r.col.get();
        if (!c || r.orphan) {
            destroyColliderRec(static_cast<int>(i));
            continue;
        }
        syncCollider(static_cast<int>(i), *c);
    }
}

void PhysicsWorld::Impl::syncCollider(int s, Collider2D& c) {
    ColliderRec& r = colliders[s];
    GameObject& o = c.gameObject();
    // Most colliders sit on their body's own object: the body found last time is checked first.
    int home = -1;
    // Slots are reused, so the cached index counts only if its record still belongs to this
    // object. A collider below its body's object takes the walk at every sync, which notices a
    // changed parent.
    if (r.home >= 0 && bodies[r.home].used && bodies[r.home].key == &o && bodies[r.home].body) {
        home = r.home;
    } else {
        for (const GameObject* a = &o; a; a = a->transform().parent()) {
            auto it = bodyOfObject.find(a);
            if (it != bodyOfObject.end()) {
                home = it->second;
                break;
            }
        }
    }
    r.home = home;
    b2Body* body = nullptr;
    const GameObject* bodyObject = nullptr;
    if (home >= 0 && bodies[home].rb) {
        body = bodies[home].body;
        bodyObject = &bodies[home].rb->gameObject();
        if (r.ownBody) {
            // The collider now has a Rigidbody2D on its object or above it, so its fixtures leave
            // the static body before that is destroyed.
            destroyFixtures(r);
            world.DestroyBody(r.ownBody);
            r.ownBody = nullptr;
        }
    } else {
        Vec2 p = o.transform().position().xy();
        float rot = o.transform().rotation();
        if (!r.ownBody) {
            destroyFixtures(r);
            b2BodyDef d;
            d.type = b2_staticBody;
            d.position = toB2(p);
            d.angle = rot * kDegToRad;
            r.ownBody = world.CreateBody(&d);
            r.ownPos = p;
            r.ownRot = rot;
        } else if (p != r.ownPos || rot != r.ownRot) {
            r.ownBody->SetTransform(toB2(p), rot * kDegToRad);
            r.ownPos = p;
            r.ownRot = rot;
        }
        body = r.ownBody;
        bodyObject = &o;
    }

    bool trigger = c.isTrigger();
    int layer = layerIndex(o.layer());
    bool layerChanged = layer != r.layer;
    r.layer = layer;
    // A fixture cannot change bodies, and a trigger change also goes through new fixtures. Other
    // shape changes may be edited in place by applyShape.
    bool rebuild = body != r.attached || trigger != r.trigger;
    bool reshape = rebuild;
    if (c.shapeVersion() != r.localVersion) {
        r.local = c.localShape();
        r.localVersion = c.shapeVersion();
        reshape = true;
    }
    Affine m = placement(o, *bodyObject);
    if (!r.placed || !(m == r.placement)) {
        r.placement = m;
        r.placed = true;
        reshape = true;
    }
    bool rebuilt = false;
    if (reshape) rebuilt = applyShape(r, s, body, trigger, rebuild);
    // New fixtures are filtered as they pair up, so only kept ones need this. With layers 3 and 5
    // changed the mask is 40, and a collider on layer 5 matches through bit 32.
    if (!rebuilt && (layerChanged || (refilterLayers & (1u << layer)))) refilter(r);
}

std::vector<BuiltShape> PhysicsWorld::Impl::buildShapes(const ColliderRec& r) const {
    std::vector<BuiltShape> out;
    const Affine& m = r.placement;
    if (r.local.circle) {
        BuiltShape b;
        b.circle = true;
        b.c.m_p = toB2(m.apply(r.local.center));
        // A circle stays a circle under uneven scale, sized by the larger factor: scales of 2 and
        // 3 turn a radius of 0.5 into 1.5.
        float k = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
        b.c.m_radius = std::fabs(r.local.radius) * k;
        if (isFiniteVec(b.c.m_p) && std::isfinite(b.c.m_radius) && b.c.m_radius > kMinCircleRadius)
            out.push_back(b);
        return out;
    }
    for (const Outline& piece : r.local.pieces) {
        BuiltShape b;
        // Pieces that makePolygon turns down are left out, so the result can be shorter than the
        // list of pieces.
        if (makePolygon(piece, m, b.p)) out.push_back(b);
    }
    return out;
}

// Puts the collider's current shape on `body`. Returns true when the fixtures were made anew.
bool PhysicsWorld::Impl::applyShape(ColliderRec& r, int s, b2Body* body, bool trigger, bool forceRebuild) {
    std::vector<BuiltShape> built = buildShapes(r);
    // Fixture k must stand for piece k. The last test insists that no piece was dropped: if one of
    // three was dropped before and a different one now, the counts still match at two but the
    // pairs would be wrong.
    bool inPlace = !forceRebuild && r.attached == body && !r.fixtures.empty() &&
                   built.size() == r.fixtures.size() &&
                   built.size() == r.local.pieces.size() + (r.local.circle ? 1u : 0u);
    for (size_t k = 0; inPlace && k < built.size(); ++k)
        inPlace = (r.fixtures[k]->GetType() == b2Shape::e_circle) == built[k].circle;
    if (inPlace) {
        // Same pieces, new geometry: edit the shapes, so touching contacts carry on.
        for (size_t k = 0; k < built.size(); ++k) {
            b2Shape* sh = r.fixtures[k]->GetShape();
            if (built[k].circle) {
                auto* c = static_cast<b2CircleShape*>(sh);
                c->m_p = built[k].c.m_p;
                c->m_radius = built[k].c.m_radius;
            } else {
                *static_cast<b2PolygonShape*>(sh) = built[k].p;
            }
        }
        body->SetTransform(body->GetPosition(), body->GetAngle());  // refreshes the broad-phase boxes
        // Editing a shape in place does not update the body's mass data.
        markBodyMass(body);
        return false;
    }
    destroyFixtures(r);
    // Set even when no shape was built, so an empty collider is not rebuilt at every sync.
    r.attached = body;
    r.trigger = trigger;
    for (const BuiltShape& b : built) {
        b2FixtureDef fd;
        fd.shape = b.shape();
        fd.density = kDensity;
        fd.friction = kFriction;
        fd.isSensor = trigger;
        fd.userData.pointer = static_cast<uintptr_t>(s) + 1;
        r.fixtures.push_back(body->CreateFixture(&fd));
    }
    markBodyMass(body);
    return true;
}

void PhysicsWorld::Impl::refilter(ColliderRec& r) {
    if (!r.attached || r.fixtures.empty()) return;
    // Makes Box2D ask ShouldCollide again about the contacts the fixture already has.
    for (b2Fixture* f : r.fixtures) f->Refilter();
    // Makes Box2D look for the new pairs at the start of the next step.
    r.attached->SetTransform(r.attached->GetPosition(), r.attached->GetAngle());
}

void PhysicsWorld::Impl::applyMass(BodyRec& r) {
    r.massDirty = false;
    Rigidbody2D* rb = r.rb.get();
    if (!rb || r.body->GetType() != b2_dynamicBody) return;
    // Gets mass, centre and inertia from the fixtures at their common density; the result is then
    // scaled to the component's mass.
    r.body->ResetMassData();
    b2MassData md;
    r.body->GetMassData(&md);
    float want = std::max(rb->mass_, 1e-4f);
    if (md.mass > 0.f) {
        float c2 = b2Dot(md.center, md.center);
        // Box2D gives inertia about the body's origin, so the centre's share is removed before
        // scaling and added back after. With mass 4, I 10, a centre 1 away and a wanted mass of 2:
        // (10 - 4) * 0.5 = 3, then 3 + 2 = 5.
        float iCenter = (md.I - md.mass * c2) * (want / md.mass);
        // Box2D recovers the central inertia by subtraction; keep it clearly positive.
        md.I = iCenter > 1e-5f * (want * c2) + 1e-9f ? iCenter + want * c2 : 0.f;
    }
    md.mass = want;
    r.body->SetMassData(&md);
}

void PhysicsWorld::Impl::applyMovePositions() {
    for (BodyRec& r : bodies) {
        if (!r.used || !r.body) continue;
        Rigidbody2D* rb = r.rb.get();
        if (!rb || !rb->move_) continue;
        b2Vec2 target = toB2(*rb->move_);
        // A request is used up by one step, whichever way it is carried out.
        rb->move_.reset();
        b2Body* b = r.body;
        b2Vec2 d = target - b->GetPosition();
        // Box2D caps how far a body travels in a step at b2_maxTranslation, so a longer move would
        // fall short; such a body jumps instead, as does a static one.
        if (b->GetType() == b2_staticBody || d.Length() > 0.999f * b2_maxTranslation) {
            b->SetTransform(target, b->GetAngle());
            Transform& t = rb->transform();
            t.setPosition({target.x, target.y, t.position().z});
            // Recorded as already synced, or the next syncBodies would take this for a move from
            // outside.
            r.pos = t.position().xy();
            r.rot = t.rotation();
            r.bpos = b->GetPosition();
            r.bangle = b->GetAngle();
            continue;
        }
        float h = stepDt;
        b2Vec2 v = (1.f / h) * d;
        // Cancels in advance the gravity and damping Box2D applies in the step. With h 0.02, a
        // rise of 0.1, no damping and gravity -9.81, v is 5 + 0.1962; gravity takes the 0.1962 and
        // the body covers 0.1.
        if (b->GetType() == b2_dynamicBody)
            v = (1.f + h * b->GetLinearDamping()) * v - (h * b->GetGravityScale()) * world.GetGravity();
        // If a restore is still pending, the current velocity is a temporary one and must not
        // replace the saved one.
        if (!r.restoreVelocity) r.savedVelocity = b->GetLinearVelocity();
        r.restoreVelocity = true;
        b->SetLinearVelocity(v);
    }
}

void PhysicsWorld::Impl::restoreVelocities() {
    for (BodyRec& r : bodies)
        if (r.used && r.body && r.restoreVelocity) {
            // Whatever the step did to the linear velocity of a moved body is dropped; angular
            // velocity is left as the step made it.
            r.body->SetLinearVelocity(r.savedVelocity);
            r.restoreVelocity = false;
        }
}

void PhysicsWorld::Impl::writeBack() {
    for (BodyRec& r : bodies) {
        if (!r.used || !r.body || r.body->GetType() == b2_staticBody) continue;
        Rigidbody2D* rb = r.rb.get();
        if (!rb) continue;
        b2Vec2 bp = r.body->GetPosition();
        float ba = r.body->GetAngle();
        // A body that did not move leaves its transform unwritten.
        if (bp == r.bpos && ba == r.bangle) continue;
        Transform& t = rb->transform();
        if (!(bp == r.bpos)) t.setPosition({bp.x, bp.y, t.position().z});
        if (ba != r.bangle) t.setRotation(ba * kRadToDeg);
        // Read back from the transform, not copied from the body: syncBodies compares exactly, and
        // a rounding difference would look like a move from outside.
        r.pos = t.position().xy();
        r.rot = t.rotation();
        r.bpos = bp;
        r.bangle = ba;
    }
}

}  // namespace platform
