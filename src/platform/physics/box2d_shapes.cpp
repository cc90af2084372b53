/*
 * Places a collider's outline in its body's frame and turns it into a Box2D polygon. placement()
 * gives the map from collider space to body space, scale included, and makePolygon() runs one
 * convex piece through it, refusing pieces that come out too small or not finite.
 */
#include "platform/physics/box2d_shapes.h"

namespace platform {

namespace {

// Box2D merges polygon vertices closer than this; a shape left with fewer than 3 is unusable.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
constexpr float kMinPolygonArea = 1e-5f;

// The result applies i first, then o.
Affine compose(const Affine& o, const Affine& i) {
    return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
            o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

Affine localAffine(const Transform& t) {
    float r = t.localRotation() * kDegToRad;
    float cs = std::cos(r), sn = std::sin(r);
    Vec3 s = t.localScale(), p = t.localPosition();
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

}  // namespace

Affine placement(const GameObject& collider, const GameObject& bodyObject) {
    Vec3 s = bodyObject.transform().lossyScale();
    if (&collider == &bodyObject) return Affine{s.x, 0.f, 0.f, s.y, 0.f, 0.f};
    Affine m;
    for (const GameObject* x = &collider; x && x != &bodyObject; x = x->transform().parent())
        m = compose(localAffine(x->transform()), m);
    // The body object's own scale goes on last: a child at (1, 0) under a body scaled by 2 lands
    // at (2, 0).
    return compose(Affine{s.x, 0.f, 0.f, s.y, 0.f, 0.f}, m);
}

bool makePolygon(const Outline& local, const Affine& m, b2PolygonShape& out) {
    b2Vec2 pts[b2_maxPolygonVertices];
    int n = 0;
    Outline placed;
    for (Vec2 v : local) {
        b2Vec2 w = toB2(m.apply(v));
        if (!isFiniteVec(w)) return false;
        bool unique = true;
        for (int k = 0; k < n; ++k)
            if (b2DistanceSquared(w, pts[k]) < kWeldDistance * kWeldDistance) unique = false;
        if (unique && n < b2_maxPolygonVertices) {
            pts[n++] = w;
            placed.push_back(fromB2(w));
        }
    }
    if (n < 3) return false;
    Outline hull = convexHull(placed);
    if (hull.size() < 3 || signedArea(hull) <= kMinPolygonArea) return false;
    // Set works out the hull and the winding itself, so a mirrored scale needs no reordering here.
    out.Set(pts, n);
    return true;
}

}  // namespace platform
