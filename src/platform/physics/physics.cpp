/*
 * Runs the game's 2D physics on Box2D. Components register in the slot tables of
 * PhysicsWorld::Impl; sync() then updates bodies first and colliders second, since a collider
 * looks for the body it rides on. fixedStep() syncs, steps Box2D, restores velocities, writes
 * poses back to the transforms, looks for trigger crossings the step missed and last delivers the
 * queued events. Box2D callbacks just record, so game handlers run when the world is unlocked.
 * Slot numbers tie the two sides together: fixtures and Rigidbody2D bodies carry slot + 1 as user
 * data, and 0 means none.
 */
#include "platform/physics/physics.h"

#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <numeric>
#include <stdexcept>
#include <type_traits>
#include <unordered_map>
#include <unordered_set>

namespace platform {

namespace {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;
constexpr float kDensity = 1.f;
constexpr float kRayLimit = 1e5f;  // an endless ray is cast this far
// Box2D merges polygon vertices closer than this; a shape left with fewer than 3 is unusable.
constexpr float kWeldDistance = 0.5f * b2_linearSlop;
// Pieces whose hull covers no more than this once placed are left out, so that slivers do not
// reach b2PolygonShape::Set.
constexpr float kMinPolygonArea = 1e-5f;
constexpr float kMinCircleRadius = 0.5f * b2_linearSlop;

// Borrowed, not owned: the constructor sets it and the destructor clears it. Components and the
// Physics2D functions find the running world through it.
PhysicsWorld* currentWorld = nullptr;
// Goes up by one for each world. A component keeps the serial next to its slot, so a slot left
// over from an earlier world is not mistaken for one in the present tables.
uint64_t nextWorldSerial = 1;

b2Vec2 toB2(Vec2 v) {
    return {v.x, v.y};
}
Vec2 fromB2(b2Vec2 v) {
    return {v.x, v.y};
}

b2BodyType toB2(BodyType t) {
    switch (t) {
        case BodyType::Kinematic:
            return b2_kinematicBody;
        case BodyType::Static:
            return b2_staticBody;
        default:
            return b2_dynamicBody;
    }
}

// The smaller slot goes in the upper 32 bits, so the pairs (5, 2) and (2, 5) both give (2 << 32) |
// 5.
uint64_t pairKey(int a, int b) {
    auto lo = static_cast<uint64_t>(std::min(a, b)), hi = static_cast<uint64_t>(std::max(a, b));
    return (lo << 32) | hi;
}

// Wraps a layer number into the table: with 32 layers, 33 becomes 1 and -1 becomes 31. This works
// because the count is a power of two, and it keeps the shifts and the `ignore` index in range.
int layerIndex(int layer) {
    return layer & (kPhysicsLayerCount - 1);
}

// ---- outline geometry ------------------------------------------------------------------

float cross(Vec2 a, Vec2 b) {
    return a.x * b.y - a.y * b.x;
}
float cross3(Vec2 o, Vec2 a, Vec2 b) {
    return cross(a - o, b - o);
}
float dot(Vec2 a, Vec2 b) {
    return a.x * b.x + a.y * b.y;
}

using Outline = std::vector<Vec2>;

// Sums the cross product of each edge's ends and halves it: the triangle (0,0), (4,0), (0,3) gives
// (0 + 12 + 0) / 2 = 6. An empty outline gives 0.
double signedArea(const Outline& p) {
    double s = 0.0;
    for (size_t i = 0; i < p.size(); ++i) {
        Vec2 a = p[i], b = p[(i + 1) % p.size()];
        s += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
    }
    return s * 0.5;
}

// A corner whose two edges are (nearly) in line.
bool straightCorner(Vec2 a, Vec2 b, Vec2 c) {
    float lab = (b - a).length(), lbc = (c - b).length();
    // Scaled by both edge lengths, so what counts is the sine of the turn (1e-6 or less) whatever
    // the size of the outline. A corner that folds straight back passes as well.
    return std::fabs(cross3(a, b, c)) <= 1e-6f * lab * lbc;
}

// Drops repeated points and corners that do not turn.
Outline cleanOutline(const Outline& in) {
    Outline p;
    for (Vec2 v : in) {
        if (!std::isfinite(v.x) || !std::isfinite(v.y)) continue;
        if (p.empty() || (v - p.back()).sqrLength() > 1e-12f) p.push_back(v);
    }
    while (p.size() > 1 && (p.front() - p.back()).sqrLength() <= 1e-12f) p.pop_back();
    // Removing a corner changes the edges of its neighbours, so the search begins again until a
    // full round removes nothing.
    for (bool changed = true; changed && p.size() >= 3;) {
        changed = false;
        for (size_t i = 0; i < p.size() && p.size() >= 3; ++i) {
            size_t n = p.size();
            if (straightCorner(p[(i + n - 1) % n], p[i], p[(i + 1) % n])) {
                p.erase(p.begin() + static_cast<long>(i));
                changed = true;
                break;
            }
        }
    }
    return p.size() >= 3 ? p : Outline{};
}

// Counter-clockwise, every corner turning left, and going round exactly once.
bool isConvex(const Outline& p) {
    double turning = 0.0;
    size_t n = p.size();
    for (size_t i = 0; i < n; ++i) {
        Vec2 e1 = p[(i + 1) % n] - p[i], e2 = p[(i + 2) % n] - p[(i + 1) % n];
        float c = cross(e1, e2);
        if (c <= 0.f) return false;
        turning += std::atan2(static_cast<double>(c), static_cast<double>(dot(e1, e2)));
    }
    // One round is 2 pi. An outline that winds twice, such as a pentagram, also turns left
    // everywhere but adds up to 4 pi.
    return std::fabs(turning - 2.0 * 3.14159265358979323846) < 1e-3;
}

// Splits a convex counter-clockwise outline into fans of at most 8 vertices.
std::vector<Outline> fanSplit(const Outline& p) {
    std::vector<Outline> out;
    if (p.size() <= static_cast<size_t>(b2_maxPolygonVertices)) {
        out.push_back(p);
        return out;
    }
    // Steps by 6 while each fan takes p[0] plus up to 7 vertices, so neighbouring fans share a
    // vertex: 12 vertices give 0..7 and then 0, 7..11. The limit on i + 1 leaves at least a
    // triangle for the last fan.
    for (size_t i = 1; i + 1 < p.size(); i += b2_maxPolygonVertices - 2) {
        Outline piece{p[0]};
        for (size_t k = i; k < p.size() && k <= i + b2_maxPolygonVertices - 2; ++k) piece.push_back(p[k]);
        out.push_back(std::move(piece));
    }
    return out;
}

Outline convexHull(Outline pts) {
    // Andrew's monotone chain: sorted left to right, the points are walked once for the lower side
    // and once back for the upper. Ties in x are ordered by y, so that points in one column are
    // walked in order.
    std::sort(pts.begin(), pts.end(), [](Vec2 a, Vec2 b) { return a.x < b.x || (a.x == b.x && a.y < b.y); });
    if (pts.size() < 3) return {};
    Outline h(2 * pts.size());
    size_t k = 0;
    // A point that makes the last turn go right or straight throws out the one before it, so
    // corners in line do not stay in the hull.
    for (size_t i = 0; i < pts.size(); ++i) {
        while (k >= 2 && cross3(h[k - 2], h[k - 1], pts[i]) <= 0.f) --k;
        h[k++] = pts[i];
    }
    // t stops the way back from eating into the finished lower side. The unit square ends with 5
    // entries, the first point repeated, and the resize below leaves 4.
    for (size_t i = pts.size() - 1, t = k + 1; i > 0; --i) {
        while (k >= t && cross3(h[k - 2], h[k - 1], pts[i - 1]) <= 0.f) --k;
        h[k++] = pts[i - 1];
    }
    h.resize(k > 0 ? k - 1 : 0);
    return h.size() >= 3 ? h : Outline{};
}

// Points on the border count as inside, so an ear that merely touches another vertex is refused.
// The triangle must run counter-clockwise.
bool inTriangle(Vec2 q, Vec2 a, Vec2 b, Vec2 c) {
    return cross3(a, b, q) >= 0.f && cross3(b, c, q) >= 0.f && cross3(c, a, q) >= 0.f;
}

// Ear clipping of a simple counter-clockwise outline; empty when the outline is not simple.
std::vector<Outline> triangulate(const Outline& p) {
    std::vector<Outline> tris;
    std::vector<size_t> idx(p.size());
    std::iota(idx.begin(), idx.end(), size_t{0});
    while (idx.size() > 3) {
        bool clipped = false;
        size_t m = idx.size();
        for (size_t k = 0; k < m; ++k) {
            Vec2 a = p[idx[(k + m - 1) % m]], b = p[idx[k]], c = p[idx[(k + 1) % m]];
            // A flat corner has no area to cut off, so it is dropped without a triangle. Corners
            // can become flat as ears are removed.
            if (straightCorner(a, b, c)) {
                idx.erase(idx.begin() + static_cast<long>(k));
                clipped = true;
                break;
            }
            if (cross3(a, b, c) <= 0.f) continue;
            bool empty = true;
            for (size_t j : idx) {
                Vec2 q = p[j];
                // The ear's own corners would count as inside; comparing by value also passes over
                // other vertices at the very same place.
                if (q == a || q == b || q == c) continue;
                if (inTriangle(q, a, b, c)) {
                    empty = false;
                    break;
                }
            }
            if (!empty) continue;
            tris.push_back({a, b, c});
            idx.erase(idx.begin() + static_cast<long>(k));
            clipped = true;
            break;
        }
        // A full round without a cut means the outline is not simple. Triangles already found are
        // thrown away, and convexPieces() uses the hull instead.
        if (!clipped) return {};
    }
    if (idx.size() == 3 && cross3(p[idx[0]], p[idx[1]], p[idx[2]]) > 0.f)
        tris.push_back({p[idx[0]], p[idx[1]], p[idx[2]]});
    return tris;
}

// Joins neighbouring convex pieces while the union stays convex and within 8 vertices.
std::vector<Outline> mergePieces(std::vector<Outline> polys) {
    // Every merge changes the list, so the search starts over from the first pair and ends when a
    // whole round joins nothing.
    for (bool merged = true; merged;) {
        merged = false;
        for (size_t i = 0; i < polys.size() && !merged; ++i) {
            for (size_t j = i + 1; j < polys.size() && !merged; ++j) {
                const Outline& P = polys[i];
                const Outline& Q = polys[j];
                for (size_t ka = 0; ka < P.size() && !merged; ++ka) {
                    Vec2 a = P[ka], b = P[(ka + 1) % P.size()];
                    for (size_t kb = 0; kb < Q.size(); ++kb) {
                        // Both pieces run counter-clockwise, so a shared edge a-b of P appears as
                        // b-a in Q. Exact comparison is enough because the corners are copies of
                        // the same outline points.
                        if (!(Q[kb] == b && Q[(kb + 1) % Q.size()] == a)) continue;
                        // P from b round to a, then Q's vertices strictly between a and b.
                        Outline u;
                        for (size_t s = 0; s < P.size(); ++s) u.push_back(P[(ka + 1 + s) % P.size()]);
                        // Starts at 2 since Q's b and a are already in u. Two triangles make 3 + 1
                        // = 4 vertices, two quads 4 + 2 = 6.
                        for (size_t s = 2; s < Q.size(); ++s) u.push_back(Q[(kb + s) % Q.size()]);
                        u = cleanOutline(u);
                        if (u.size() >= 3 && u.size() <= static_cast<size_t>(b2_maxPolygonVertices) &&
                            isConvex(u)) {
                            polys[i] = std::move(u);
                            polys.erase(polys.begin() + static_cast<long>(j));
                            merged = true;
                        }
                        break;
                    }
                }
            }
        }
    }
    return polys;
}

std::vector<Outline> convexPieces(const Outline& points) {
    Outline p = cleanOutline(points);
    if (p.empty()) return {};
    // isConvex() and triangulate() look for left turns, so a clockwise outline has to be turned
    // round before either is asked.
    if (signedArea(p) < 0.0) std::reverse(p.begin(), p.end());
    if (isConvex(p)) return fanSplit(p);
    std::vector<Outline> tris = triangulate(p);
    // No triangulation: the hull covers the outline, though it also fills in its hollows.
    if (tris.empty()) {
        Outline hull = convexHull(p);
        return hull.empty() ? std::vector<Outline>{} : fanSplit(hull);
    }
    return mergePieces(std::move(tris));
}

// ---- placement of a collider on its body ------------------------------------------------

// p -> (a x + c y + tx, b x + d y + ty)
struct Affine {
    float a = 1.f, b = 0.f, c = 0.f, d = 1.f, tx = 0.f, ty = 0.f;
    Vec2 apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
    bool operator==(const Affine&) const = default;
};

// The result applies i first and o second; swapping the arguments gives a different map once
// rotation or scale is involved.
Affine compose(const Affine& o, const Affine& i) {
    return {o.a * i.a + o.c * i.b, o.b * i.a + o.d * i.b,          o.a * i.c + o.c * i.d,
            o.b * i.c + o.d * i.d, o.a * i.tx + o.c * i.ty + o.tx, o.b * i.tx + o.d * i.ty + o.ty};
}

// Scales, then turns, then moves. (a, b) is where the x axis lands and (c, d) where the y axis
// lands: scale (2, 1) turned by 90 degrees gives (0, 2) and (-1, 0).
Affine localAffine(const Transform& t) {
    float r = t.localRotation() * kDegToRad;
    float cs = std::cos(r), sn = std::sin(r);
    Vec3 s = t.localScale(), p = t.localPosition();
    return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, p.x, p.y};
}

// Maps the collider object's local space into the body's frame (the body object's world
// position and rotation, without its scale), through the local transforms in between.
Affine placement(const GameObject& collider, const GameObject& bodyObject) {
    Vec3 s = bodyObject.transform().lossyScale();
    if (&collider == &bodyObject) return Affine{s.x, 0.f, 0.f, s.y, 0.f, 0.f};
    // Built from the collider outwards: each parent's transform is applied after what is already
    // there. The walk ends below the body object, whose position and rotation belong to the Box2D
    // body.
    Affine m;
    for (const GameObject* x = &collider; x && x != &bodyObject; x = x->transform().parent())
        m = compose(localAffine(x->transform()), m);
    // Box2D bodies have no scale, so the body object's is baked into the shape: a child at (1, 0)
    // below a body scaled by 2 sits at (2, 0).
    return compose(Affine{s.x, 0.f, 0.f, s.y, 0.f, 0.f}, m);
}

bool isFiniteVec(b2Vec2 v) {
    return std::isfinite(v.x) && std::isfinite(v.y);
}

// A Box2D polygon from a convex piece, or false when the piece is too small for Box2D.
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
        // A vertex within the weld distance of an earlier one is skipped, as Box2D would merge the
        // two; the count then shows what is really left.
        if (unique && n < b2_maxPolygonVertices) {
            pts[n++] = w;
            placed.push_back(fromB2(w));
        }
    }
    if (n < 3) return false;
    // Three separate points may still lie in a line. The hull is worked out here to find that
    // before Set, which expects a polygon with area.
    Outline hull = convexHull(placed);
    if (hull.size() < 3 || signedArea(hull) <= kMinPolygonArea) return false;
    out.Set(pts, n);
    return true;
}

// Counts by pair of colliders, in one open-addressed array: adding and removing pairs as contacts
// begin and end allocates nothing once the table has grown to the busiest moment's size.
class PairCounts {
  public:
    // The count of `key` (0 when absent).
    int get(uint64_t key) const {
        // An empty table may have no storage at all, and mask() would then be useless.
        if (used_ == 0) return 0;
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            if (keys_[i] == kEmpty) return 0;
            if (keys_[i] == key) return counts_[i];
        }
    }
    bool contains(uint64_t key) const { return get(key) != 0; }
    // Adds `delta` to the count of `key` and returns the new count; a count reaching 0 or less
    // removes the pair.
    int add(uint64_t key, int delta) {
        // Keeps at least half the slots empty, so probing ends at a gap. 64 slots hold 32 pairs;
        // the next add sees 33 * 2 > 64 and doubles the table.
        if ((used_ + 1) * 2 > keys_.size()) grow();
        size_t i = home(key);
        for (; keys_[i] != kEmpty; i = (i + 1) & mask())
            if (keys_[i] == key) {
                counts_[i] += delta;
                int n = counts_[i];
                if (n <= 0) erase(i);
                return n;
            }
        // Nothing to take away from: an absent pair is not stored with a negative count.
        if (delta <= 0) return delta;
        keys_[i] = key;
        counts_[i] = delta;
        ++used_;
        return delta;
    }
    // Adds the pair with a count of 1 unless present; true when it was added.
    bool insert(uint64_t key) {
        if (contains(key)) return false;
        add(key, 1);
        return true;
    }
    size_t size() const { return used_; }
    void clear() {
        if (used_ == 0) return;
        std::fill(keys_.begin(), keys_.end(), kEmpty);
        used_ = 0;
    }

  private:
    // Marks a free slot. pairKey() cannot produce it, since slot numbers are non-negative ints and
    // leave the top bit clear.
    static constexpr uint64_t kEmpty = ~uint64_t{0};
    // Works as a modulus because grow() keeps the size a power of two.
    size_t mask() const { return keys_.size() - 1; }
    // Mixes the high half of the key into the low bits before masking; without it, pairs that
    // differ in the smaller slot alone would all start at the same place.
    size_t home(uint64_t key) const {
        key ^= key >> 29;
        key *= 0xbf58476d1ce4e5b9ull;
        key ^= key >> 32;
        return static_cast<size_t>(key) & mask();
    }
    // Backward-shift deletion keeps every probe chain unbroken without tombstones.
    void erase(size_t i) {
        keys_[i] = kEmpty;
        --used_;
        for (size_t j = (i + 1) & mask(); keys_[j] != kEmpty; j = (j + 1) & mask()) {
            size_t h = home(keys_[j]);
            // Move the entry at j into the hole at i when its home is not in (i, j].
            bool between = i <= j ? (h > i && h <= j) : (h > i || h <= j);
            // This entry's probe starts after the hole, so the hole does not cut it off and it
            // stays.
            if (between) continue;
            keys_[i] = keys_[j];
            counts_[i] = counts_[j];
            keys_[j] = kEmpty;
            i = j;
        }
    }
    void grow() {
        std::vector<uint64_t> keys = std::move(keys_);
        std::vector<int> counts = std::move(counts_);
        size_t size = std::max<size_t>(64, keys.size() * 2);
        keys_.assign(size, kEmpty);
        counts_.assign(size, 0);
        used_ = 0;
        // Each pair is hashed again, because its home depends on the table size. The new table is
        // twice the old one, so these adds do not grow it again.
        for (size_t k = 0; k < keys.size(); ++k)
            if (keys[k] != kEmpty) add(keys[k], counts[k]);
    }
    std::vector<uint64_t> keys_;
    std::vector<int> counts_;
    size_t used_ = 0;
};

// Holds one shape ready for CreateFixture; `circle` says which of c and p is filled in. shape()
// points into the object itself, so the object must outlive the use of that pointer.
struct BuiltShape {
    bool circle = false;
    b2CircleShape c;
    b2PolygonShape p;
    const b2Shape* shape() const { return circle ? static_cast<const b2Shape*>(&c) : &p; }
};

}  // namespace

// ---- the world's tables ----------------------------------------------------------------

struct PhysicsWorld::Impl : b2ContactListener, b2ContactFilter {
    struct BodyRec {
        bool used = false;
        bool orphan = false;  // its component left while Box2D was stepping
        Ref<Rigidbody2D> rb;
        const GameObject* key = nullptr;  // map key only, never dereferenced
        b2Body* body = nullptr;
        Vec2 pos{};  // the object's world pose as last synced
        float rot = 0.f;
        b2Vec2 bpos{};  // the body's pose as last synced
        float bangle = 0.f;
        b2Vec2 preCenter{};  // before the step, for sweeps
        float preAngle = 0.f;
        // Set while a movePosition() drives the body with a borrowed velocity; savedVelocity is
        // what it gets back after the step.
        bool restoreVelocity = false;
        b2Vec2 savedVelocity{};
        bool massDirty = false;
    };
    struct ColliderRec {
        bool used = false;
        bool orphan = false;
        Ref<Collider2D> col;
        int home = -1;               // the body record found for it at the last sync
        b2Body* attached = nullptr;  // the body the fixtures live on
        b2Body* ownBody = nullptr;   // static body of a collider with no Rigidbody2D above it
        Vec2 ownPos{};
        float ownRot = 0.f;
        // Made in the order of the built shapes, which lets applyShape() edit them one for one.
        // Box2D owns them, through `attached`.
        std::vector<b2Fixture*> fixtures;
        ColliderShape local;
        uint64_t localVersion = 0;
        Affine placement;
        bool placed = false;
        bool trigger = false;
        int layer = 0;
    };
    struct ContactEvent {
        Ref<Collider2D> a, b;
        bool trigger = false;
        Vec2 point{}, normal{};  // normal from a to b
        Vec2 velA{}, velB{};
    };

    explicit Impl(Engine& e) : engine(e), world(b2Vec2(0.f, -9.81f)) {
        world.SetAllowSleeping(false);  // a teleported sleeping body would miss its contacts
        world.SetContactListener(this);
        world.SetContactFilter(this);
    }

    Engine& engine;
    b2World world;
    uint64_t serial = 0;
    std::vector<BodyRec> bodies;
    std::vector<int> freeBodies;
    std::vector<ColliderRec> colliders;
    std::vector<int> freeColliders;
    std::unordered_map<const GameObject*, int> bodyOfObject;
    PairCounts touching;  // collider pair -> touching Box2D contacts
    PairCounts begun;     // pairs reported during the current step
    std::vector<ContactEvent> events;
    std::vector<ContactEvent> delivering;    // the events being delivered (kept for its room)
    std::vector<Ref<Behaviour>> recipients;  // the behaviours of one side of one contact
    // Bit b of ignore[a] means layers a and b do not collide. Both rows are kept alike, because
    // ShouldCollide() reads the row of whichever fixture comes first.
    uint32_t ignore[kPhysicsLayerCount] = {};
    uint32_t refilterLayers = 0;
    float stepDt = static_cast<float>(kFixedStepTicks) / kTicksPerSecond;
    uint64_t delivered = 0;

    // ---- registration (from the components' hooks) ------------------------------------

    template <class Rec>
    static int allocate(std::vector<Rec>& v, std::vector<int>& freeList) {
        // Freed slots are used again before the table grows. Growing may move the records, so
        // callers keep the index and not a reference.
        if (!freeList.empty()) {
            int s = freeList.back();
            freeList.pop_back();
            return s;
        }
        v.emplace_back();
        return static_cast<int>(v.size()) - 1;
    }

    void addBody(Rigidbody2D& rb) {
        // Already registered in this world, so a second call changes nothing and takes no second
        // slot.
        if (rb.world_ == serial && rb.slot_ >= 0) return;
        int s = allocate(bodies, freeBodies);
        bodies[s] = BodyRec{};
        bodies[s].used = true;
        bodies[s].rb = &rb;
        rb.slot_ = s;
        rb.world_ = serial;
    }

    void removeBody(Rigidbody2D& rb) {
        if (rb.world_ != serial || rb.slot_ < 0) return;
        int s = rb.slot_;
        rb.slot_ = -1;
        // The component takes the live velocities back, so that enabling it again starts from
        // them. In the middle of a movePosition() the saved velocity is the true one.
        if (b2Body* b = bodies[s].body) {
            rb.velocity_ =
                fromB2(bodies[s].restoreVelocity ? bodies[s].savedVelocity : b->GetLinearVelocity());
            rb.angularVelocity_ = b->GetAngularVelocity() * kRadToDeg;
        }
        // Box2D does not allow bodies to be destroyed during its step. The record is marked, and
        // the next sync destroys it.
        if (world.IsLocked()) {
            bodies[s].orphan = true;
            return;
        }
        destroyBodyRec(s);
    }

    void addCollider(Collider2D& c) {
        if (c.world_ == serial && c.slot_ >= 0) return;
        int s = allocate(colliders, freeColliders);
        colliders[s] = ColliderRec{};
        colliders[s].used = true;
        colliders[s].col = &c;
        c.slot_ = s;
        c.world_ = serial;
    }

    void removeCollider(Collider2D& c) {
        if (c.world_ != serial || c.slot_ < 0) return;
        int s = c.slot_;
        c.slot_ = -1;
        // As in removeBody(): while Box2D is stepping, the fixtures stay until the next sync.
        if (world.IsLocked()) {
            colliders[s].orphan = true;
            return;
        }
        destroyColliderRec(s);
    }

    b2Body* bodyOf(const Rigidbody2D& rb) const {
        // Null for a component of another world. The record's body is null too until the first
        // sync after the component was enabled, as that is where it is made.
        if (rb.world_ != serial || rb.slot_ < 0) return nullptr;
        return bodies[rb.slot_].body;
    }

    void markMass(const Rigidbody2D& rb) {
        if (rb.world_ == serial && rb.slot_ >= 0) bodies[rb.slot_].massDirty = true;
    }

    // ---- teardown ----------------------------------------------------------------------

    void destroyFixtures(ColliderRec& r) {
        if (r.attached) {
            for (b2Fixture* f : r.fixtures) r.attached->DestroyFixture(f);  // ends its contacts
            markBodyMass(r.attached);
        }
        r.fixtures.clear();
        r.attached = nullptr;
    }

    // The slot in the user data is believed only when its record points back to this body. The
    // static bodies of lone colliders carry 0 and have no mass to mark.
    void markBodyMass(b2Body* b) {
        uintptr_t u = b->GetUserData().pointer;
        if (u > 0 && u <= bodies.size() && bodies[u - 1].body == b) bodies[u - 1].massDirty = true;
    }

    void destroyColliderRec(int s) {
        ColliderRec& r = colliders[s];
        // Before the record is cleared: destroying the fixtures calls EndContact(), which still
        // needs this slot marked as used to lower the touching count.
        destroyFixtures(r);
        if (r.ownBody) world.DestroyBody(r.ownBody);
        r = ColliderRec{};
        freeColliders.push_back(s);
    }

    void destroyBodyRec(int s) {
        BodyRec& r = bodies[s];
        if (r.body) {
            // Box2D frees the fixtures with the body; their colliders find a new home at the next
            // sync. Every fixture of a collider's record is on this body's list.
            for (b2Fixture* f = r.body->GetFixtureList(); f; f = f->GetNext()) {
                int c = slotOf(f);
                // The colliders forget the fixtures now, as DestroyBody frees them and the
                // pointers would dangle.
                if (c >= 0 && colliders[c].attached == r.body) {
                    colliders[c].fixtures.clear();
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

    // ---- sync: components and transforms -> Box2D ----------------------------------------

    void sync(bool applyMoves) {
        if (world.IsLocked()) return;
        // Bodies first, since colliders look them up; masses after the colliders, since changed
        // fixtures mark them; moves last. refilterLayers is cleared once every collider has seen
        // it.
        syncBodies();
        syncColliders();
        for (BodyRec& r : bodies)
            if (r.used && r.body && r.massDirty) applyMass(r);
        refilterLayers = 0;
        if (applyMoves) applyMovePositions();
    }

    void syncBodies() {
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
                if (bodyOfObject.count(&o)) continue;  // a second Rigidbody2D on one object stays idle
                createBody(static_cast<int>(i), *rb, p, rot);
            } else if (p != r.pos || rot != r.rot) {
                // The transform was moved from outside: the body jumps there.
                r.body->SetTransform(toB2(p), rot * kDegToRad);
                // What was just applied is remembered on both sides, so the next sync and
                // writeBack() see no change and the jump is not made twice.
                r.pos = p;
                r.rot = rot;
                r.bpos = r.body->GetPosition();
                r.bangle = r.body->GetAngle();
            }
        }
    }

    void createBody(int s, Rigidbody2D& rb, Vec2 p, float rot) {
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
        // Slot + 1, so that 0 can mean a body without a record.
        d.userData.pointer = static_cast<uintptr_t>(s) + 1;
        r.body = world.CreateBody(&d);
        r.key = &rb.gameObject();
        bodyOfObject[r.key] = s;
        r.pos = p;
        r.rot = rot;
        r.bpos = r.body->GetPosition();
        r.bangle = r.body->GetAngle();
        // The first mass is set after the colliders have been added in the same sync.
        r.massDirty = true;
    }

    void syncColliders() {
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

    void syncCollider(int s, Collider2D& c) {
        ColliderRec& r = colliders[s];
        GameObject& o = c.gameObject();
        // Most colliders sit on their body's own object: the body found last time is checked first.
        int home = -1;
        if (r.home >= 0 && bodies[r.home].used && bodies[r.home].key == &o && bodies[r.home].body) {
            home = r.home;
        } else {
            // Nearest body going up from the object itself. Idle Rigidbody2Ds are not in the map
            // and so are passed over.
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
                // Off the private body before it is destroyed, so that no fixture pointer is left
                // behind.
                destroyFixtures(r);
                world.DestroyBody(r.ownBody);
                r.ownBody = nullptr;
            }
        } else {
            Vec2 p = o.transform().position().xy();
            float rot = o.transform().rotation();
            // No Rigidbody2D with a body above: the collider gets a static body of its own at its
            // world pose, which follows the transform from then on.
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
        // A fixture belongs to one body for life, and a change between solid and trigger is made
        // with new fixtures here as well. A new outline or placement alone sets just `reshape`.
        bool rebuild = body != r.attached || trigger != r.trigger;
        bool reshape = rebuild;
        if (c.shapeVersion() != r.localVersion) {
            r.local = c.localShape();
            r.localVersion = c.shapeVersion();
            reshape = true;
        }
        Affine m = placement(o, *bodyObject);
        // Covers scale changes, and moves of the collider relative to its body. A body that moves
        // with its colliders keeps the same placement and costs no reshape.
        if (!r.placed || !(m == r.placement)) {
            r.placement = m;
            r.placed = true;
            reshape = true;
        }
        bool rebuilt = false;
        if (reshape) rebuilt = applyShape(r, s, body, trigger, rebuild);
        // New fixtures are filtered as they are made, so refiltering is for those that stayed:
        // either the collider changed layer or the rules of its layer changed.
        if (!rebuilt && (layerChanged || (refilterLayers & (1u << layer)))) refilter(r);
    }

    std::vector<BuiltShape> buildShapes(const ColliderRec& r) const {
        std::vector<BuiltShape> out;
        const Affine& m = r.placement;
        if (r.local.circle) {
            BuiltShape b;
            b.circle = true;
            b.c.m_p = toB2(m.apply(r.local.center));
            // A circle stays a circle under uneven scale and takes the larger axis: radius 0.5
            // with scale (2, 3) becomes 1.5.
            float k = std::max(std::hypot(m.a, m.b), std::hypot(m.c, m.d));
            b.c.m_radius = std::fabs(r.local.radius) * k;
            if (isFiniteVec(b.c.m_p) && std::isfinite(b.c.m_radius) && b.c.m_radius > kMinCircleRadius)
                out.push_back(b);
            return out;
        }
        for (const Outline& piece : r.local.pieces) {
            BuiltShape b;
            if (makePolygon(piece, m, b.p)) out.push_back(b);
        }
        return out;
    }

    // Puts the collider's current shape on `body`. Returns true when the fixtures were made anew.
    bool applyShape(ColliderRec& r, int s, b2Body* body, bool trigger, bool forceRebuild) {
        std::vector<BuiltShape> built = buildShapes(r);
        // Editing in place needs the same body, the same number of fixtures and no piece dropped
        // as too small; otherwise fixture k would no longer stand for piece k.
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
            markBodyMass(body);
            return false;
        }
        destroyFixtures(r);
        // Set even when no shape could be built. The collider then has no fixtures but is not
        // rebuilt at every sync, just when something about it changes.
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

    void refilter(ColliderRec& r) {
        if (!r.attached || r.fixtures.empty()) return;
        for (b2Fixture* f : r.fixtures) f->Refilter();
        // Makes Box2D look for the new pairs at the start of the next step.
        r.attached->SetTransform(r.attached->GetPosition(), r.attached->GetAngle());
    }

    void applyMass(BodyRec& r) {
        r.massDirty = false;
        Rigidbody2D* rb = r.rb.get();
        if (!rb || r.body->GetType() != b2_dynamicBody) return;
        // Starts from the mass Box2D derives from the fixtures' density, which also gives the
        // centre and the inertia; the values are then scaled to the wanted mass.
        r.body->ResetMassData();
        b2MassData md;
        r.body->GetMassData(&md);
        float want = std::max(rb->mass_, 1e-4f);
        if (md.mass > 0.f) {
            float c2 = b2Dot(md.center, md.center);
            // Box2D gives the inertia about the body's origin. Taking off mass * c2 leaves the
            // part about the centre, which scales with mass: with I = 6, mass 4 and c2 = 1, a
            // wanted mass of 2 gives (6 - 4) * (2 / 4) = 1, and 1 + 2 * 1 = 3 goes back in.
            float iCenter = (md.I - md.mass * c2) * (want / md.mass);
            // Box2D recovers the central inertia by subtraction; keep it clearly positive.
            md.I = iCenter > 1e-5f * (want * c2) + 1e-9f ? iCenter + want * c2 : 0.f;
        }
        md.mass = want;
        r.body->SetMassData(&md);
    }

    void applyMovePositions() {
        for (BodyRec& r : bodies) {
            if (!r.used || !r.body) continue;
            Rigidbody2D* rb = r.rb.get();
            if (!rb || !rb->move_) continue;
            b2Vec2 target = toB2(*rb->move_);
            // Each target is used once; the body does not keep heading there in later steps.
            rb->move_.reset();
            b2Body* b = r.body;
            b2Vec2 d = target - b->GetPosition();
            // A static body has no velocity to move by, and Box2D cuts a step's travel at
            // b2_maxTranslation, so such moves are made as jumps. The transform and the remembered
            // poses are set to match.
            if (b->GetType() == b2_staticBody || d.Length() > 0.999f * b2_maxTranslation) {
                b->SetTransform(target, b->GetAngle());
                Transform& t = rb->transform();
                t.setPosition({target.x, target.y, t.position().z});
                r.pos = t.position().xy();
                r.rot = t.rotation();
                r.bpos = b->GetPosition();
                r.bangle = b->GetAngle();
                continue;
            }
            float h = stepDt;
            b2Vec2 v = (1.f / h) * d;
            // Box2D adds gravity and then damps before it moves the body. Solving that backwards
            // makes the step cover d unless a contact stops it: with h = 0.02, no damping, gravity
            // (0, -9.81) at scale 1 and d = (0.1, 0), v is (5, 0.1962).
            if (b->GetType() == b2_dynamicBody)
                v = (1.f + h * b->GetLinearDamping()) * v - (h * b->GetGravityScale()) * world.GetGravity();
            if (!r.restoreVelocity) r.savedVelocity = b->GetLinearVelocity();
            r.restoreVelocity = true;
            b->SetLinearVelocity(v);
        }
    }

    // ---- after the step ----------------------------------------------------------------

    void recordPreStep() {
        for (BodyRec& r : bodies)
            if (r.used && r.body) {
                // Taken after sync(), so that a jump made by moving a transform is not swept over
                // as if it were motion.
                r.preCenter = r.body->GetWorldCenter();
                r.preAngle = r.body->GetAngle();
            }
    }

    void restoreVelocities() {
        for (BodyRec& r : bodies)
            if (r.used && r.body && r.restoreVelocity) {
                // Puts back the velocity from before the move, so whatever the step did to the
                // body's linear velocity is discarded.
                r.body->SetLinearVelocity(r.savedVelocity);
                r.restoreVelocity = false;
            }
    }

    void writeBack() {
        for (BodyRec& r : bodies) {
            if (!r.used || !r.body || r.body->GetType() == b2_staticBody) continue;
            Rigidbody2D* rb = r.rb.get();
            if (!rb) continue;
            b2Vec2 bp = r.body->GetPosition();
            float ba = r.body->GetAngle();
            // A body the step left alone does not write to its transform, which keeps the
            // transform's own values free of rounding through radians.
            if (bp == r.bpos && ba == r.bangle) continue;
            Transform& t = rb->transform();
            if (!(bp == r.bpos)) t.setPosition({bp.x, bp.y, t.position().z});
            if (ba != r.bangle) t.setRotation(ba * kRadToDeg);
            // Read back from the transform and not copied from the body: the conversion may round,
            // and syncBodies() would take the difference for a move from outside.
            r.pos = t.position().xy();
            r.rot = t.rotation();
            r.bpos = bp;
            r.bangle = ba;
        }
    }

    b2Sweep sweepOf(b2Body* b) const {
        b2Sweep s;
        s.localCenter = b->GetLocalCenter();
        s.c = b->GetWorldCenter();
        s.a = b->GetAngle();
        // With no record to ask, as for the static bodies of lone colliders, the sweep starts
        // where it ends: the body counts as standing still.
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
    void sweepFastBodies() {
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
                // A move of no more than half the shape's smaller side is left to Box2D's own
                // overlap test: a side of 1 allows 0.5. Bullets are checked whatever the distance.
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
    b2AABB sweptBoxOf(b2Fixture* g) const {
        b2Body* bg = g->GetBody();
        b2AABB box = g->GetAABB(0);
        if (!bg->IsBullet()) return box;
        uintptr_t u = bg->GetUserData().pointer;
        if (u > 0 && u <= bodies.size() && bodies[u - 1].body == bg) {
            b2Transform pre;
            pre.q.Set(bodies[u - 1].preAngle);
            // preCenter is the centre of mass, but a transform wants the body's origin, so the
            // centre's turned offset is taken off.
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
    static bool missesByTranslation(const b2TOIInput& in) {
        const b2Sweep& a = in.sweepA;
        const b2Sweep& b = in.sweepB;
        // With any turning a straight cast would prove nothing, so the answer is left to the full
        // test.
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
        // What matters is the relative motion: B is held at its start and A is given its own
        // travel less B's. A moving by (3, 0) and B by (1, 0) casts A along (2, 0).
        cast.translationB = (a.c - a.c0) - (b.c - b.c0);
        b2ShapeCastOutput out;
        // b2ShapeCast() also answers false for shapes that already overlap, which is why the
        // touching case had to leave above.
        return !b2ShapeCast(&out, &cast);
    }

    void checkSweptPair(b2Fixture* f, b2Fixture* g) {
        b2Body* bf = f->GetBody();
        b2Body* bg = g->GetBody();
        // Two solids are Box2D's business; a pair needs at least one trigger to be reported from
        // here.
        if (bf == bg || (!f->IsSensor() && !g->IsSensor())) return;
        if (bf->GetType() != b2_dynamicBody && bg->GetType() != b2_dynamicBody) return;
        int sf = slotOf(f), sg = slotOf(g);
        if (sf < 0 || sg < 0 || !ShouldCollide(f, g)) return;
        uint64_t key = pairKey(sf, sg);
        // Guards against telling the same meeting twice, whether Box2D reported it in this step or
        // another pair of the two colliders' shapes was swept first.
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
        // The solver gave up: seven poses between start and end, t = 1/8 to 7/8, are tried for
        // overlap instead.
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
        // Just `begun` is marked. The shapes are apart again, so there will be no EndContact() to
        // take a count out of `touching`.
        begun.insert(key);
        b2Transform at;
        in.sweepA.GetTransform(&at, t);
        ContactEvent ev;
        ev.a = colliders[sf].col;
        ev.b = colliders[sg].col;
        ev.trigger = true;
        // The origin of f's body at the moment of meeting stands for the contact point.
        ev.point = fromB2(at.p);
        ev.velA = fromB2(bf->GetLinearVelocity());
        ev.velB = fromB2(bg->GetLinearVelocity());
        events.push_back(ev);
    }

    // ---- Box2D callbacks (record only; no game code runs here) --------------------------

    int slotOf(b2Fixture* f) const {
        uintptr_t u = f->GetUserData().pointer;
        // A fixture with no slot, or one whose record has been freed, gives -1, and the callers
        // leave it out.
        if (u == 0 || u > colliders.size() || !colliders[u - 1].used) return -1;
        return static_cast<int>(u - 1);
    }

    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override {
        int a = slotOf(fa), b = slotOf(fb);
        if (a < 0 || b < 0) return false;
        return (ignore[colliders[a].layer] & (1u << colliders[b].layer)) == 0;
    }

    void BeginContact(b2Contact* c) override {
        b2Fixture* fa = c->GetFixtureA();
        b2Fixture* fb = c->GetFixtureB();
        int a = slotOf(fa), b = slotOf(fb);
        if (a < 0 || b < 0) return;
        uint64_t key = pairKey(a, b);
        if (touching.add(key, 1) > 1) return;  // another shape of the same two colliders already touches
        // Parted and met again within one step: counted as touching, but reported once.
        if (!begun.insert(key)) return;
        ContactEvent ev;
        ev.a = colliders[a].col;
        ev.b = colliders[b].col;
        ev.trigger = fa->IsSensor() || fb->IsSensor();
        b2Body* ba = fa->GetBody();
        b2Body* bb = fb->GetBody();
        // The midpoint of the two centres of mass, used for triggers, which have no manifold;
        // solid contacts put the average of the manifold's points in its place below.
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

    void EndContact(b2Contact* c) override {
        int a = slotOf(c->GetFixtureA()), b = slotOf(c->GetFixtureB());
        if (a < 0 || b < 0) return;
        uint64_t key = pairKey(a, b);
        if (touching.contains(key)) touching.add(key, -1);
    }

    // ---- delivery ----------------------------------------------------------------------

    static bool usable(const Ref<Collider2D>& r) {
        Collider2D* c = r.get();
        return c && !c->destroyed() && c->isActiveAndEnabled();
    }

    // The behaviours of `o` into `recipients` (handlers may add or remove components meanwhile).
    void collectBehaviours(const GameObject& o) {
        recipients.clear();
        for (const auto& c : o.components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) recipients.emplace_back(b);
    }

    void sendTrigger(const Ref<Collider2D>& self, const Ref<Collider2D>& other) {
        if (!usable(self) || !usable(other)) return;
        collectBehaviours(self->gameObject());
        for (size_t i = 0; i < recipients.size(); ++i) {
            Behaviour* b = recipients[i].get();
            Collider2D* o = other.get();
            if (!o) return;
            // An earlier handler in this loop may have removed or disabled this behaviour.
            if (!b || b->destroyed() || !b->isActiveAndEnabled()) continue;
            engine.guard(b, "onTriggerEnter", [&] { b->onTriggerEnter(*o); });
        }
    }

    void sendCollision(const ContactEvent& ev, bool toA) {
        const Ref<Collider2D>& self = toA ? ev.a : ev.b;
        const Ref<Collider2D>& other = toA ? ev.b : ev.a;
        if (!usable(self) || !usable(other)) return;
        Collision2D col;
        col.collider = self;
        col.otherCollider = other;
        col.other = Ref<GameObject>(&other->gameObject());
        col.otherRigidbody = other->attachedRigidbody();
        col.point = ev.point;
        // The stored normal runs from a to b, and each side gets the one pointing at itself. With
        // a at rest and b moving at (-3, 0), a sees relative velocity (-3, 0) and b sees (3, 0).
        col.normal = toA ? -ev.normal : ev.normal;
        col.relativeVelocity = toA ? ev.velB - ev.velA : ev.velA - ev.velB;
        collectBehaviours(self->gameObject());
        for (size_t i = 0; i < recipients.size(); ++i) {
            Behaviour* b = recipients[i].get();
            if (!b || b->destroyed() || !b->isActiveAndEnabled()) continue;
            engine.guard(b, "onCollisionEnter", [&] { b->onCollisionEnter(col); });
        }
    }

    void deliver() {
        delivering.clear();
        // The queue is emptied before any handler runs, so events added meanwhile wait for the
        // next delivery instead of changing the list being walked.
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

    // ---- ray casts ---------------------------------------------------------------------

    struct RayClosest : b2RayCastCallback {
        const Impl* impl = nullptr;
        uint32_t mask = 0;
        int slot = -1;
        b2Vec2 point{}, normal{};
        float fraction = 2.f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override {
            int s = impl->slotOf(f);
            // -1 tells Box2D to carry on as if the fixture were not there.
            if (s < 0) return -1.f;
            Collider2D* c = impl->colliders[s].col.get();
            if (!c || !usable(impl->colliders[s].col)) return -1.f;
            if ((mask & (1u << layerIndex(c->gameObject().layer()))) == 0) return -1.f;
            if (fr < fraction) {
                slot = s;
                point = p;
                normal = n;
                fraction = fr;
            }
            return fr;  // only closer hits are reported from now on
        }
    };
};

// ---- component access ------------------------------------------------------------------

struct PhysicsAccess {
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
        // Cleared with or without a world, since a world's destructor does not visit its
        // components.
        c.slot_ = -1;
    }
};

// ---- Rigidbody2D -----------------------------------------------------------------------

void Rigidbody2D::setBodyType(BodyType type) {
    if (type == type_) return;
    type_ = type;
    if (b2Body* b = PhysicsAccess::body(*this)) {
        b->SetType(toB2(type));
        // SetType() resets the mass from the fixtures, so the component's own has to be applied
        // again at the next sync.
        PhysicsAccess::markMass(*this);
    }
}

Vec2 Rigidbody2D::velocity() const {
    if (b2Body* b = PhysicsAccess::body(*this)) return fromB2(b->GetLinearVelocity());
    return velocity_;
}

void Rigidbody2D::setVelocity(Vec2 v) {
    // Stored even when there is no body yet: createBody() starts the body with it.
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
    // Also catches NaN, which fails the comparison.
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
        // Fixing or freeing rotation makes Box2D recompute the mass, as SetType() does.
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
    // Carried out by applyMovePositions() in the next fixed step; until then a later call replaces
    // the target.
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
    // No shapeChanged() needed: syncCollider() compares the flag itself and makes new fixtures
    // when it differs.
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
    // The costly cutting is done once here; a change of offset merely shifts the pieces in
    // localShape().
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

// ---- PhysicsWorld ----------------------------------------------------------------------

PhysicsWorld::PhysicsWorld(Engine& engine) : engine_(engine), impl_(std::make_unique<Impl>(engine)) {
    if (currentWorld) throw std::logic_error("only one physics world may exist at a time");
    // Before components join, because addBody() and addCollider() stamp them with it.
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
    if (Engine::exists() && &Engine::current() == &engine_) {
        engine_.removeSubsystem(this);
        // The field set by the constructor holds a pointer to this world, so it is replaced by one
        // that does not.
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
    // applyMovePositions() divides by it, so it has to be set before sync().
    w.stepDt = static_cast<float>(dt);
    w.sync(true);
    // `begun` covers one step: Box2D's callbacks and the later sweep both use it to report a pair
    // once.
    w.begun.clear();
    w.recordPreStep();
    w.world.Step(w.stepDt, kVelocityIterations, kPositionIterations);
    w.restoreVelocities();
    w.writeBack();
    w.sweepFastBodies();
    // Last, so that handlers find restored velocities and up-to-date transforms, and Box2D
    // unlocked.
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
    // Layers 3 and 5 set bit 5 of row 3 and bit 3 of row 5, so the answer is the same in either
    // order.
    if (ignore) {
        m[a] |= 1u << b;
        m[b] |= 1u << a;
    } else {
        m[a] &= ~(1u << b);
        m[b] &= ~(1u << a);
    }
    // Contacts that already exist were let through by the old rule; the next sync has the
    // colliders of both layers filtered again.
    impl_->refilterLayers |= (1u << a) | (1u << b);
}

bool PhysicsWorld::layerCollisionIgnored(int a, int b) const {
    if (a < 0 || a >= kPhysicsLayerCount || b < 0 || b >= kPhysicsLayerCount) return false;
    return (impl_->ignore[a] & (1u << b)) != 0;
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask) {
    RaycastHit2D hit;
    Impl& w = *impl_;
    // Objects moved since the last step are seen where they are now.
    w.sync(false);
    Vec2 dir = direction.normalized();
    // Written as !(distance > 0) so that NaN is refused too.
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
    // The fraction is of the ray as cast: 0.25 of a length of 20 is a distance of 5.
    hit.distance = cb.fraction * length;
    hit.collider = w.colliders[cb.slot].col;
    hit.object = Ref<GameObject>(&hit.collider->gameObject());
    return hit;
}

RaycastHit2D PhysicsWorld::raycast(Vec2 origin, Vec2 direction, float distance) {
    return raycast(origin, direction, distance, defaultRaycastLayers_);
}

size_t PhysicsWorld::bodyCount() const {
    return static_cast<size_t>(impl_->world.GetBodyCount());
}
size_t PhysicsWorld::touchingPairs() const {
    // Pairs of colliders, not Box2D contacts: two colliders touching with several pieces count
    // once.
    return impl_->touching.size();
}
uint64_t PhysicsWorld::contactsDelivered() const {
    return impl_->delivered;
}
bool PhysicsWorld::stepping() const {
    return impl_->world.IsLocked();
}

// ---- Physics2D -------------------------------------------------------------------------

namespace {
PhysicsWorld& liveWorld() {
    // The static functions need a world and throw without one, unlike the component methods, which
    // fall back to stored values.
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
