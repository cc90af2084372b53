#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/object.h"

// 2D physics for scene objects, on Box2D.
//
// How the pieces fit:
// - A Rigidbody2D makes its object a simulated body. Colliders (box, circle, polygon) give it
//   shape; a collider on a child object joins the nearest Rigidbody2D up its parent chain, and a
//   collider with no Rigidbody2D above it is a static body of its own.
// - Box2D only finds contacts where at least one of the two bodies is Dynamic. Everything that
//   moves and must touch things (ships, shots, asteroids, pickups) therefore carries a Dynamic
//   Rigidbody2D; gravity is off by default (gravity scale 0), so such bodies just keep their
//   velocity. Kinematic bodies touch only dynamic ones; static ones never touch each other.
// - The PhysicsWorld (one per engine, created and registered by whoever builds the engine's
//   services) steps the simulation in every physics step, after the behaviours' fixedUpdate:
//     1. bodies and shapes follow the components: new ones are made, moved transforms teleport
//        their bodies (the game moves some objects by setting their transform), layer and
//        trigger changes are applied, pending movePosition calls are turned into a velocity;
//     2. Box2D steps;
//     3. the positions and rotations of dynamic and kinematic bodies are written back to their
//        transforms;
//     4. the contacts that began during the step are delivered: onTriggerEnter when either
//        collider is a trigger, else onCollisionEnter, to every active behaviour of the object
//        that owns each collider (only the collider's own object; a child collider's contacts
//        do not also go to the Rigidbody2D's object).
//   No game code ever runs inside Box2D: bodies are made and destroyed outside its step.
//   Box2D tests overlaps at the start of its step, so an overlap reached by moving is reported
//   after the following step (one physics step later); solid hits found by continuous
//   collision, and overlaps present when a shape is made, are reported after the same step.
// - A contact is delivered once per beginning of an overlap (per pair of colliders, however
//   many Box2D shapes a collider is made of). A contact is skipped when, by the time it is
//   delivered, either collider is gone, disabled or on an inactive object. An object destroyed
//   by an earlier handler of the same step still receives the contacts already found for it:
//   destruction takes effect at the end of the frame.
// - Layers: every object's layer (0..31) selects a row of the world's layer matrix;
//   ignoreLayerCollision switches pairs of layers off (and on again). Ray casts skip layer 2
//   ("Ignore Raycast") unless asked for it; the world's default raycast layers say which layers a
//   ray cast without a mask sees.
// - Fast small bodies: Box2D's continuous collision does not cover triggers, so the world
//   sweeps every body that moved further than half its own size in a step (and every body with
//   the bullet flag) and reports the trigger contacts it passed through. For solid (non-trigger)
//   fast bodies set the bullet flag, which makes Box2D stop them at the first solid they meet.

namespace platform {

class Rigidbody2D;
class PhysicsWorld;
struct PhysicsAccess;

constexpr int kPhysicsLayerCount = 32;
constexpr int kIgnoreRaycastLayer = 2;
constexpr uint32_t kAllLayers = 0xFFFFFFFFu;
// What a ray cast sees unless told otherwise: every layer but "Ignore Raycast".
constexpr uint32_t kDefaultRaycastLayers = kAllLayers & ~(1u << kIgnoreRaycastLayer);

enum class BodyType { Dynamic, Kinematic, Static };

// A simulated body for its object. Settings made before the body exists (the body is made in
// the physics step after the component is enabled) are kept and applied when it is made.
class Rigidbody2D : public Component {
  public:
    BodyType bodyType() const { return type_; }
    void setBodyType(BodyType type);

    // World units per second.
    Vec2 velocity() const;
    void setVelocity(Vec2 v);
    // Degrees per second, counter-clockwise.
    float angularVelocity() const;
    void setAngularVelocity(float degreesPerSecond);

    // Multiplies the world's gravity for this body; 0 (the default) means no gravity.
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float s);
    // Mass of the whole body, whatever its shapes (default 1).
    float mass() const { return mass_; }
    void setMass(float m);
    // Linear and angular damping (Box2D's), defaults 0 and 0.05.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);
    bool freezeRotation() const { return freezeRotation_; }
    void setFreezeRotation(bool on);
    // Continuous collision against other dynamic bodies (Box2D's bullet flag), for small fast
    // solid bodies; it also makes the world sweep this body for trigger contacts every step.
    bool bullet() const { return bullet_; }
    void setBullet(bool on);

    // Where the body is (its transform's world position until the body exists).
    Vec2 position() const;
    float rotation() const;
    // Moves the body to `target` during the next physics step: for that one step the body gets
    // the velocity that carries it there (compensating its drag and gravity), then its previous
    // velocity is restored. The body sweeps through what lies between, so contacts on the way
    // are found. A static body, or a move longer than Box2D's limit per step (2 units), is
    // teleported instead.
    void movePosition(Vec2 target);
    // True while a Box2D body exists for this component.
    bool simulated() const;

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    BodyType type_ = BodyType::Dynamic;
    Vec2 velocity_{};
    float angularVelocity_ = 0.f;
    float gravityScale_ = 0.f;
    float mass_ = 1.f;
    float drag_ = 0.f;
    float angularDrag_ = 0.05f;
    bool freezeRotation_ = false;
    bool bullet_ = false;
    std::optional<Vec2> move_;
    int slot_ = -1;
    uint64_t world_ = 0;  // which PhysicsWorld the slot belongs to
};

// The outline of a collider in its own object's local space, offset included: a circle, or
// convex pieces of at most 8 vertices each.
struct ColliderShape {
    bool circle = false;
    Vec2 center{};
    float radius = 0.f;
    std::vector<std::vector<Vec2>> pieces;
};

// Base of the contact shapes. Disabling the component (or deactivating its object) takes the
// collider out of everything: no contacts, no ray hits.
class Collider2D : public Component {
  public:
    // A trigger reports overlaps (onTriggerEnter) and pushes nothing. Changing it restarts the
    // collider's contacts, so overlaps are reported again as the new kind.
    bool isTrigger() const { return trigger_; }
    void setTrigger(bool on);
    Vec2 offset() const { return offset_; }
    void setOffset(Vec2 o);
    // The Rigidbody2D this collider moves with (nearest enabled one up the parent chain), or nullptr.
    Rigidbody2D* attachedRigidbody() const;

    virtual ColliderShape localShape() const = 0;
    uint64_t shapeVersion() const { return shapeVersion_; }

    void onEnable() override;
    void onDisable() override;
    void onDestroy() override;

  protected:
    void shapeChanged() { ++shapeVersion_; }

  private:
    friend class PhysicsWorld;
    friend struct PhysicsAccess;
    bool trigger_ = false;
    Vec2 offset_{};
    uint64_t shapeVersion_ = 1;
    int slot_ = -1;
    uint64_t world_ = 0;
};

class BoxCollider2D : public Collider2D {
  public:
    Vec2 size() const { return size_; }
    void setSize(Vec2 s);
    ColliderShape localShape() const override;

  private:
    Vec2 size_{1.f, 1.f};
};

class CircleCollider2D : public Collider2D {
  public:
    float radius() const { return radius_; }
    void setRadius(float r);
    ColliderShape localShape() const override;

  private:
    float radius_ = 0.5f;
};

// A closed outline (default: the unit square). Outlines that are concave or have more than 8
// vertices are split into convex pieces; a self-crossing outline is replaced by its convex hull.
class PolygonCollider2D : public Collider2D {
  public:
    PolygonCollider2D();
    const std::vector<Vec2>& points() const { return points_; }
    void setPoints(std::vector<Vec2> points);
    ColliderShape localShape() const override;

  private:
    std::vector<Vec2> points_;
    std::vector<std::vector<Vec2>> pieces_;  // convex split of points_
};

// One contact as seen from one side. `other` is the object touched; `collider` is this side's.
struct Collision2D {
    Ref<GameObject> other;
    Ref<Collider2D> otherCollider;
    Ref<Collider2D> collider;
    Ref<Rigidbody2D> otherRigidbody;
    Vec2 point{};             // world contact point (mean of Box2D's manifold points)
    Vec2 normal{};            // unit normal pointing from the other collider towards this one
    Vec2 relativeVelocity{};  // the other's velocity minus this one's, at the contact point
    // The object touched (throws MissingReferenceError once it is gone).
    GameObject& gameObject() const { return *other; }
};

struct RaycastHit2D {
    bool hit = false;
    Vec2 point{};
    Vec2 normal{};
    float distance = 0.f;  // along the ray, from its origin
    float fraction = 0.f;  // distance / maximum distance
    Ref<Collider2D> collider;
    Ref<GameObject> object;
    explicit operator bool() const { return hit; }
};

// The Box2D world of an engine. See the top of this file for what one physics step does.
class PhysicsWorld : public Subsystem {
  public:
    explicit PhysicsWorld(Engine& engine);
    PhysicsWorld() : PhysicsWorld(Engine::current()) {}
    ~PhysicsWorld() override;
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // The live world, or nullptr when there is none (components then simply wait).
    static PhysicsWorld* current();

    void fixedStep(double dt) override;
    // Step 1 of the physics step on its own: bodies and shapes follow the components and
    // transforms. Ray casts do this first, so they see what the transforms say now.
    void syncTransforms();

    Vec2 gravity() const;
    void setGravity(Vec2 g);

    // The layer matrix: contacts between layers a and b are switched off (or back on).
    // Setting what is already set changes nothing.
    void ignoreLayerCollision(int a, int b, bool ignore = true);
    bool layerCollisionIgnored(int a, int b) const;

    // The closest collider (triggers included) along the ray, within `distance` units, on a
    // layer of `layerMask`. A collider that contains the origin is not reported.
    RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask);
    // The same on the layers rays see by default.
    RaycastHit2D raycast(Vec2 origin, Vec2 direction,
                         float distance = std::numeric_limits<float>::infinity());
    // The layers a ray cast without a mask sees: kDefaultRaycastLayers until changed (a game keeps
    // layers of its own out of such rays, as its physics settings).
    uint32_t defaultRaycastLayers() const { return defaultRaycastLayers_; }
    void setDefaultRaycastLayers(uint32_t layers) { defaultRaycastLayers_ = layers; }

    size_t bodyCount() const;
    size_t touchingPairs() const;
    uint64_t contactsDelivered() const;
    // True only while Box2D itself is stepping (no game code runs then).
    bool stepping() const;

  private:
    friend struct PhysicsAccess;
    struct Impl;
    Engine& engine_;
    std::unique_ptr<Impl> impl_;
    uint32_t defaultRaycastLayers_ = kDefaultRaycastLayers;
};

// Whether Box2D's profiling clock is switched off in this build (release builds; the world's
// profile then reads zeros). Referring to it also links the quiet clock into every program.
extern const bool kBox2dProfileClockOff;

// Game-facing shortcuts to the live PhysicsWorld (they throw std::logic_error without one).
struct Physics2D {
    static void ignoreLayerCollision(int a, int b, bool ignore = true);
    static bool getIgnoreLayerCollision(int a, int b);
    static RaycastHit2D raycast(Vec2 origin, Vec2 direction, float distance, uint32_t layerMask);
    static RaycastHit2D raycast(Vec2 origin, Vec2 direction,
                                float distance = std::numeric_limits<float>::infinity());
    static uint32_t defaultRaycastLayers();
    static void setDefaultRaycastLayers(uint32_t layers);
    static Vec2 gravity();
    static void setGravity(Vec2 g);
};

}  // namespace platform
