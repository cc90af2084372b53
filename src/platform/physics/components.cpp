/*
 * Lets bodies and colliders be used the same way with or without a running physics world.
 * Rigidbody2D setters keep the value in the component and may also hand it to a live Box2D body,
 * while getters read the body first and fall back to the component or its transform. Enabling
 * joins the current world and disabling leaves it. Collider shape setters report through
 * shapeChanged(), and localShape() describes the shape in the object's own space, offset included,
 * before any transform.
 */
#include "platform/physics/world_impl.h"

#include <algorithm>
#include <cmath>
#include <type_traits>

namespace platform {

// ---- component access ------------------------------------------------------------------

struct PhysicsAccess {
    // Null when no world is running. The helpers below all test for that, so components can be
    // enabled, changed and destroyed without a world.
    static PhysicsWorld::Impl* live() { return currentWorld ? currentWorld->impl_.get() : nullptr; }
    static b2Body* body(const Rigidbody2D& rb) {
        PhysicsWorld::Impl* w = live();
        return w ? w->bodyOf(rb) : nullptr;
    }
    static void markMass(const Rigidbody2D& rb) {
        if (PhysicsWorld::Impl* w = live()) w->markMass(rb);
    }
    template <class C>
    static void join(C& c) {
        if (PhysicsWorld::Impl* w = live()) {
            if constexpr (std::is_base_of_v<Rigidbody2D, C>)
                w->addBody(c);
            else
                w->addCollider(c);
        }
    }
    template <class C>
    static void leave(C& c) {
        if (PhysicsWorld::Impl* w = live()) {
            if constexpr (std::is_base_of_v<Rigidbody2D, C>)
                w->removeBody(c);
            else
                w->removeCollider(c);
        }
        // Cleared even when no world is running, so a slot number from a world that has gone is
        // not kept.
        c.slot_ = -1;
    }
};

// ---- Rigidbody2D -----------------------------------------------------------------------

void Rigidbody2D::setBodyType(BodyType type) {
    if (type == type_) return;
    type_ = type;
    if (b2Body* b = PhysicsAccess::body(*this)) {
        b->SetType(toB2(type));
        // SetType() makes Box2D work the mass out again from the fixtures' density, so the mass
        // set on the component has to be put back; the mark asks for that.
        PhysicsAccess::markMass(*this);
    }
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* b = PhysicsAccess::body(*this)) return fromB2(b->GetLinearVelocity());
    return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    // Kept here as well, so a velocity set before a body exists is not lost; velocity() then
    // returns it.
    velocity_ = v;
    if (b2Body* b = PhysicsAccess::body(*this)) b->SetLinearVelocity(toB2(v));
}

float Rigidbody2D::angularVelocity() const {
    if (b2Body* b = PhysicsAccess::body(*this)) return b->GetAngularVelocity() * kRadToDeg;
    return angularVelocity_;
}

void Rigidbody2D::setAngularVelocity(float degreesPerSecond) {
    angularVelocity_ = degreesPerSecond;
    if (b2Body* b = PhysicsAccess::body(*this)) b->SetAngularVelocity(degreesPerSecond * kDegToRad);
}

void Rigidbody2D::setGravityScale(float s) {
    gravityScale_ = s;
    if (b2Body* b = PhysicsAccess::body(*this)) b->SetGravityScale(s);
}

void Rigidbody2D::setMass(float m) {
    // Zero, a negative mass and NaN all fail the test and become 1e-4, so the mass stays above
    // zero.
    mass_ = m > 0.f ? m : 1e-4f;
    PhysicsAccess::markMass(*this);
}

void Rigidbody2D::setDrag(float d) {
    drag_ = std::max(d, 0.f);
    if (b2Body* b = PhysicsAccess::body(*this)) b->SetLinearDamping(drag_);
}

void Rigidbody2D::setAngularDrag(float d) {
    angularDrag_ = std::max(d, 0.f);
    if (b2Body* b = PhysicsAccess::body(*this)) b->SetAngularDamping(angularDrag_);
}

void Rigidbody2D::setFreezeRotation(bool on) {
    freezeRotation_ = on;
    if (b2Body* b = PhysicsAccess::body(*this)) {
        b->SetFixedRotation(on);
        // SetFixedRotation() makes Box2D work out the mass again from the fixtures, which would
        // undo the component's own mass.
        PhysicsAccess::markMass(*this);
    }
}

void Rigidbody2D::setBullet(bool on) {
    bullet_ = on;
    if (b2Body* b = PhysicsAccess::body(*this)) b->SetBullet(on);
}

Vec2 Rigidbody2D::position() const {
    if (b2Body* b = PhysicsAccess::body(*this)) return fromB2(b->GetPosition());
    return transform().position().xy();
}

float Rigidbody2D::rotation() const {
    if (b2Body* b = PhysicsAccess::body(*this)) return b->GetAngle() * kRadToDeg;
    return transform().rotation();
}

void Rigidbody2D::movePosition(Vec2 target) {
    // Just noted here. A second call before the move is carried out replaces the first target.
    move_ = target;
}

bool Rigidbody2D::simulated() const {
    return PhysicsAccess::body(*this) != nullptr;
}

void Rigidbody2D::onEnable() {
    PhysicsAccess::join(*this);
}
void Rigidbody2D::onDisable() {
    PhysicsAccess::leave(*this);
}

void Rigidbody2D::onDestroy() {
    onDisable();
}

// ---- colliders -------------------------------------------------------------------------

void Collider2D::setTrigger(bool on) {
    trigger_ = on;
}

void Collider2D::setOffset(Vec2 o) {
    if (o == offset_) return;
    offset_ = o;
    shapeChanged();
}

Rigidbody2D* Collider2D::attachedRigidbody() const {
    // Asked for every solid contact delivered: a walk that allocates nothing.
    for (const GameObject* o = &gameObject(); o; o = o->transform().parent())
        for (const auto& c : o->components())
            if (auto* rb = dynamic_cast<Rigidbody2D*>(c.get());
                rb && !rb->destroyed() && rb->isActiveAndEnabled())
                return rb;
    // Reached when neither the object nor anything above it has an active body; disabled ones were
    // passed over.
    return nullptr;
}

void Collider2D::onEnable() {
    PhysicsAccess::join(*this);
}
void Collider2D::onDisable() {
    PhysicsAccess::leave(*this);
}

void Collider2D::onDestroy() {
    onDisable();
}

void BoxCollider2D::setSize(Vec2 s) {
    if (s == size_) return;
    size_ = s;
    shapeChanged();
}

ColliderShape BoxCollider2D::localShape() const {
    ColliderShape out;
    // A negative size gives the same box as a positive one, and the corners below still run
    // counter-clockwise.
    Vec2 h{std::fabs(size_.x) * 0.5f, std::fabs(size_.y) * 0.5f};
    Vec2 o = offset();
    out.pieces.push_back(
        {{o.x - h.x, o.y - h.y}, {o.x + h.x, o.y - h.y}, {o.x + h.x, o.y + h.y}, {o.x - h.x, o.y + h.y}});
    return out;
}

void CircleCollider2D::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

ColliderShape CircleCollider2D::localShape() const {
    ColliderShape out;
    out.circle = true;
    out.center = offset();
    out.radius = std::fabs(radius_);
    return out;
}

PolygonCollider2D::PolygonCollider2D() {
    setPoints({{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}});
}

void PolygonCollider2D::setPoints(std::vector<Vec2> points) {
    points_ = std::move(points);
    // Cut into pieces once here, so that localShape() has only to add the offset.
    pieces_ = convexPieces(points_);
    shapeChanged();
}

ColliderShape PolygonCollider2D::localShape() const {
    ColliderShape out;
    Vec2 o = offset();
    for (const Outline& piece : pieces_) {
        Outline moved;
        moved.reserve(piece.size());
        for (Vec2 v : piece) moved.push_back(v + o);
        out.pieces.push_back(std::move(moved));
    }
    return out;
}

}  // namespace platform
