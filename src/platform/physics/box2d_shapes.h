#pragma once
#include <box2d/box2d.h>

#include <cmath>

#include "platform/core/object.h"
#include "platform/physics/outline.h"
#include "platform/physics/physics.h"

// The game's terms turned into Box2D's: vectors, body types, and a collider's outline placed on
// the body it rides on.

namespace platform {

constexpr float kMinCircleRadius = 0.5f * b2_linearSlop;

inline b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
inline Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}

inline b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

inline bool isFiniteVec(b2Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// p -> (a x + c y + tx, b x + d y + ty)
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool operator==(const Affine&) const = default;
};

// Maps the collider object's local space into the body's frame (the body object's world
// position and rotation, without its scale), through the local transforms in between.
Affine placement(const GameObject& collider, const GameObject& bodyObject);

// A Box2D polygon from a convex piece, or false when the piece is too small for Box2D.
bool makePolygon(const Outline& local, const Affine& m, b2PolygonShape& out);

struct BuiltShape {
    bool circle = false;
    b2CircleShape c;
    b2PolygonShape p;
    const b2Shape* shape() const { return circle ? static_cast<const b2Shape*>(&c) : &p; }
};

}  // namespace platform
