/*
 * Holds the one physics world and steps it at a fixed rate. Static Physics2D calls go through
 * liveWorld to currentWorld, which hands the work to the Box2D tables in Impl. A step copies
 * component state into Box2D, advances it, writes poses back and then delivers contacts, in that
 * order. Ray casts sync first, so they see transforms moved since the last step. Layer rules are a
 * symmetric bit table that the next sync applies to existing fixtures.
 */
#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

namespace platform {

PhysicsWorld* currentWorld = nullptr;

namespace {
// Starts at 1 so that no world has the serial 0 that Impl begins with. Components keep the serial
// beside their slot, so a slot number from an earlier world is not taken for one of this world's.
uint64_t nextWorldSerial = 1;
}  // namespace

// ---- PhysicsWorld ----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {
    // Throwing here skips the destructor, so currentWorld still points at the first world.
    if (currentWorld) throw std::logic_error("only one physics world may exist at a time");
    impl_->serial = nextWorldSerial++;
    currentWorld = this;
    // What the run did only: a property of the build (Box2D's profile clock, off in release) would
    // make the same run's report differ between builds.
    engine_.addReportField("physics", [this](nlohmann::json& j) {
        j = {{"bodies", bodyCount()}, {"touching", touchingPairs()}, {"contacts", contactsDelivered()}};
    });
    // Components that were already taking part before the world existed join it now.
    for (const auto& o : engine_.objects())
        for (const auto& c : o->components()) {
            if (c->destroyed() || !c->isActiveAndEnabled()) continue;
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get())) impl_->addBody(*rb);
            if (auto* col = dynamic_cast<Collider2D*>(c.get())) impl_->addCollider(*col);
        }
}

PhysicsWorld::~PhysicsWorld() {
    // The engine may be gone, or another one current, by now; engine_ is touched only if it is the
    // current one.
    if (Engine::exists() && &Engine::current() == &engine_) {
        engine_.removeSubsystem(this);
        engine_.addReportField("physics", [](nlohmann::json& j) { j = nullptr; });
    }
    currentWorld = nullptr;
}

PhysicsWorld* PhysicsWorld::current() {
    return currentWorld;
}

void PhysicsWorld::fixedStep(double dt) {
    Impl& w = *impl_;
    if (dt <= 0.0) return;
    w.stepDt = static_cast<float>(dt);
    w.sync(true);
    w.begun.clear();
    // Taken after the sync, so a teleport applied there does not count as motion to sweep for
    // triggers.
    w.recordPreStep();
    w.world.Step(w.stepDt, kVelocityIterations, kPositionIterations);
    // Must come before the sweeps and delivery: swept events read the bodies' velocities, which
    // during a move are only temporary.
    w.restoreVelocities();
    w.writeBack();
    w.sweepFastBodies();
    w.deliver();
}

void PhysicsWorld::syncTransforms() {
    impl_->sync(false);
}

Vec2 PhysicsWorld::gravity() const {
    return fromB2(impl_->world.GetGravity());
}
void PhysicsWorld::setGravity(Vec2 g) {
    impl_->world.SetGravity(toB2(g));
}

void PhysicsWorld::ignoreLayerCollision(int a, int b, bool ignore) {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount)
        throw std::out_of_range("physics layers run from 0 to 31");
    if (layerCollisionIgnored(a, b) == ignore) return;
    uint32_t* m = impl_->ignore;
    if (ignore) {
        // Both directions are set so either order of lookup agrees: for layers 3 and 5, m[3] gains
        // bit 5 and m[5] gains bit 3.
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    impl_->refilterLayers |= (1u << a) | (1u << b);
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) return false;
    return (impl_->ignore[a] & (1u << b)) != 0;
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    RaycastHit2D hit;
    Impl& w = *impl_;
    w.sync(false);
    Vec2 dir = direction.normalized();
    // Written as !(distance > 0) so that a NaN distance also gives a miss.
    if (dir.sqrLength() == 0.f || !(distance > 0.f) || !std::isfinite(origin.x) || !std::isfinite(origin.y))
        return hit;
    float length = std::min(distance, kRayLimit);
    Impl::RayClosest cb;
    cb.impl = &w;
    cb.mask = layerMask;
    w.world.RayCast(&cb, toB2(origin), toB2(origin + dir * length));
    if (cb.slot < 0) return hit;
    hit.hit = true;
    hit.point = fromB2(cb.point);
    hit.normal = fromB2(cb.normal);
    hit.fraction = cb.fraction;
    // The fraction is of the clamped length: with a distance of 20 and a fraction of 0.25 the hit
    // is 5 away.
    hit.distance = cb.fraction * length;
    hit.collider = w.colliders[cb.slot].col;
    hit.object = Ref<GameObject>(&hit.collider->gameObject());
    return hit;
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance) {
    return raycast(origin, direction, distance, defaultRaycastLayers_);
}

// ---- ray casts ---------------------------------------------------------------------

float PhysicsWorld::Impl::RayClosest::ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n,
                                                    float fr) {
    int s = impl->slotOf(f);
    // Returning -1 makes Box2D skip this fixture and carry on with the ray unshortened.
    if (s < 0) return -1.f;
    Collider2D* c = impl->colliders[s].col.get();
    if (!c || !usable(impl->colliders[s].col)) return -1.f;
    if ((mask & (1u << layerIndex(c->gameObject().layer()))) == 0) return -1.f;
    // fraction starts at 2, beyond Box2D's range of 0 to 1, so the first accepted hit is taken.
    if (fr < fraction) {
        slot = s;
        point = p;
        normal = n;
        fraction = fr;
    }
    return fr;  // only closer hits are reported from now on
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(impl_->world.GetBodyCount());
}
size_t PhysicsWorld::touchingPairs() const {
    return impl_->touching.size();
}
uint64_t PhysicsWorld::contactsDelivered() const {
    return impl_->delivered;
}
// True inside Box2D's Step, when bodies and fixtures must not be created or destroyed.
bool PhysicsWorld::stepping() const {
    return impl_->world.IsLocked();
}

// ---- Physics2D -------------------------------------------------------------------------

namespace {
PhysicsWorld& liveWorld() {
    if (!currentWorld) throw std::logic_error("no physics world is running");
    return *currentWorld;
}
}  // namespace

void Physics2D::ignoreLayerCollision(int a, int b, bool ignore) {
    liveWorld().ignoreLayerCollision(a, b, ignore);
}
bool Physics2D::getIgnoreLayerCollision(int a, int b) {
    return liveWorld().layerCollisionIgnored(a, b);
}
RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    return liveWorld().raycast(origin, direction, distance, layerMask);
}
RaycastHit2D Physics2D::raycast(Vec2 origin, Vec2 direction, float distance) {
    return liveWorld().raycast(origin, direction, distance);
}
uint32_t Physics2D::defaultRaycastLayers() {
    return liveWorld().defaultRaycastLayers();
}
void Physics2D::setDefaultRaycastLayers(uint32_t layers) {
    liveWorld().setDefaultRaycastLayers(layers);
}
Vec2 Physics2D::gravity() {
    return liveWorld().gravity();
}
void Physics2D::setGravity(Vec2 g) {
    liveWorld().setGravity(g);
}

}  // namespace platform
