#pragma once
#include <box2d/b2_time_of_impact.h>
#include <box2d/box2d.h>

#include <cstdint>
#include <unordered_map>
#include <vector>

#include "platform/physics/box2d_shapes.h"
#include "platform/physics/pair_counts.h"
#include "platform/physics/physics.h"

// The world's tables behind PhysicsWorld, shared by the files that do its jobs:
//   world_sync.cpp      components and transforms -> Box2D, and the results back
//   trigger_sweeps.cpp  trigger crossings of fast bodies between two steps
//   contacts.cpp        Box2D's contact callbacks and the delivery to behaviours
//   physics_world.cpp   the world's own interface, ray casts and Physics2D
//   components.cpp      Rigidbody2D and the colliders

namespace platform {

constexpr int kVelocityIterations = 8;
constexpr int kPositionIterations = 3;
constexpr float kFriction = 0.4f;
constexpr float kDensity = 1.f;
constexpr float kRayLimit = 1e5f;  // an endless ray is cast this far

// The live world (one at a time), or nullptr.
extern PhysicsWorld* currentWorld;

inline int layerIndex(int layer) {
    return layer & (kPhysicsLayerCount - 1);
}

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
    uint32_t ignore[kPhysicsLayerCount] = {};
    uint32_t refilterLayers = 0;
    float stepDt = static_cast<float>(kFixedStepTicks) / kTicksPerSecond;
    uint64_t delivered = 0;

    // ---- registration (from the components' hooks) ------------------------------------
    template <class Rec>
    static int allocate(std::vector<Rec>& v, std::vector<int>& freeList) {
        if (!freeList.empty()) {
            int s = freeList.back();
            freeList.pop_back();
            return s;
        }
        v.emplace_back();
        return static_cast<int>(v.size()) - 1;
    }

    void addBody(Rigidbody2D& rb);
    void removeBody(Rigidbody2D& rb);
    void addCollider(Collider2D& c);
    void removeCollider(Collider2D& c);
    b2Body* bodyOf(const Rigidbody2D& rb) const;
    void markMass(const Rigidbody2D& rb);

    // ---- teardown ----------------------------------------------------------------------
    void destroyFixtures(ColliderRec& r);
    void markBodyMass(b2Body* b);
    void destroyColliderRec(int s);
    void destroyBodyRec(int s);

    // ---- sync: components and transforms -> Box2D ----------------------------------------
    void sync(bool applyMoves);
    void syncBodies();
    void createBody(int s, Rigidbody2D& rb, Vec2 p, float rot);
    void syncColliders();
    void syncCollider(int s, Collider2D& c);
    std::vector<BuiltShape> buildShapes(const ColliderRec& r) const;
    bool applyShape(ColliderRec& r, int s, b2Body* body, bool trigger, bool forceRebuild);
    void refilter(ColliderRec& r);
    void applyMass(BodyRec& r);
    void applyMovePositions();

    // ---- after the step ----------------------------------------------------------------
    void recordPreStep();
    void restoreVelocities();
    void writeBack();
    b2Sweep sweepOf(b2Body* b) const;
    void sweepFastBodies();
    b2AABB sweptBoxOf(b2Fixture* g) const;
    static bool missesByTranslation(const b2TOIInput& in);
    void checkSweptPair(b2Fixture* f, b2Fixture* g);

    // ---- Box2D callbacks (record only; no game code runs here) --------------------------
    int slotOf(b2Fixture* f) const;
    bool ShouldCollide(b2Fixture* fa, b2Fixture* fb) override;
    void BeginContact(b2Contact* c) override;
    void EndContact(b2Contact* c) override;

    // ---- delivery ----------------------------------------------------------------------
    static bool usable(const Ref<Collider2D>& r) {
        Collider2D* c = r.get();
        return c && !c->destroyed() && c->isActiveAndEnabled();
    }

    void collectBehaviours(const GameObject& o);
    void sendTrigger(const Ref<Collider2D>& self, const Ref<Collider2D>& other);
    void sendCollision(const ContactEvent& ev, bool toA);
    void deliver();

    // ---- ray casts ---------------------------------------------------------------------
    struct RayClosest : b2RayCastCallback {
        const Impl* impl = nullptr;
        uint32_t mask = 0;
        int slot = -1;
        b2Vec2 point{}, normal{};
        float fraction = 2.f;
        float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float fr) override;
    };
};

}  // namespace platform
