#pragma once
#include <memory>
#include <string>
#include <vector>

#include "platform/core/handle.h"
#include "platform/core/math.h"
#include "platform/core/step_trace.h"

namespace platform {

class Engine;
class GameObject;
class Collider2D;
struct Collision2D;

// Position, rotation about the view axis (degrees, counter-clockwise) and scale of a scene
// object, relative to its parent. World-space accessors walk up the parent chain.
class Transform {
  public:
    explicit Transform(GameObject& owner) : owner_(owner) {}

    GameObject& gameObject() const { return owner_; }

    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) {
        noteStepChange();
        localPosition_ = p;
        ++version_;
    }
    float localRotation() const { return localRotation_; }
    void setLocalRotation(float degrees) {
        noteStepChange();
        localRotation_ = degrees;
        ++version_;
    }
    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) {
        localScale_ = s;
        ++version_;
    }

    Vec3 position() const;
    void setPosition(Vec3 world);
    float rotation() const;
    void setRotation(float worldDegrees);
    Vec3 lossyScale() const;

    // Moves by `delta` expressed in this object's own orientation.
    void translate(Vec3 delta);
    // Moves by `delta` in world axes.
    void translateWorld(Vec3 delta) { setPosition(position() + delta); }
    void rotate(float degrees) { setLocalRotation(localRotation_ + degrees); }
    // The object's up axis (local +y) in world space.
    Vec2 up() const { return platform::rotate({0.f, 1.f}, rotation()); }

    // Converts a point from this object's local space to world space, and back.
    Vec3 toWorld(Vec3 local) const;
    Vec3 toLocal(Vec3 world) const;

    GameObject* parent() const { return parent_; }
    // Re-parents (nullptr = root). With keepWorld the world placement is kept.
    void setParent(GameObject* newParent, bool keepWorld = true);
    const std::vector<GameObject*>& children() const { return children_; }
    // Depth-first search of the descendants by exact name, active or not.
    GameObject* findChild(const std::string& name) const;
    GameObject& root();

    // Bumped on every change of this transform (not of its parents).
    uint64_t version() const { return version_; }
    // What the last physics steps did to this transform (for drawing between them).
    const StepTrace& stepTrace() const { return trace_; }

  private:
    friend class Engine;
    friend struct DrawnPose;
    // The first change in a physics step notes the pose the step found (drawn_pose.h).
    void noteStepChange() {
        if (StepTrace::step >= 0 && trace_.began != StepTrace::step) noteStepStart();
    }
    void noteStepStart();
    GameObject& owner_;
    Vec3 localPosition_{};
    float localRotation_ = 0.f;
    Vec3 localScale_{1.f, 1.f, 1.f};
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    uint64_t version_ = 0;
    StepTrace trace_;  // for drawing between physics steps (drawn_pose.h)
};

// Something attached to a scene object. Lifecycle hooks run inside the engine's error guard.
class Component : public Object {
  public:
    ~Component() override = default;

    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;

    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Enabled and on an object that is active in the hierarchy.
    bool isActiveAndEnabled() const;
    bool destroyed() const { return destroyRequested_; }

    // Readable class name for logs and error reports.
    std::string typeName() const;

    // Hooks. awake: when the object first becomes active (at spawn or scene build);
    // onEnable/onDisable: when it starts/stops taking part; onDestroy: before it is freed.
    virtual void awake() {}
    virtual void onEnable() {}
    virtual void onDisable() {}
    virtual void onDestroy() {}

  private:
    friend class Engine;
    friend class GameObject;
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool awakened_ = false;
    bool live_ = false;  // onEnable ran and onDisable has not
    bool started_ = false;
    bool startQueued_ = false;
    bool destroyRequested_ = false;
    bool dying_ = false;  // being freed at the end of this frame
};

// A component with game logic: the engine calls its frame, physics and contact hooks.
class Behaviour : public Component {
  public:
    // Before the first frame step (and before the first physics step) of this behaviour.
    virtual void start() {}
    // Each frame.
    virtual void update() {}
    // Each fixed physics step (0.02 s of game time).
    virtual void fixedUpdate() {}
    // Each frame, after every behaviour's update and the frame's timed routines.
    virtual void lateUpdate() {}
    // Contacts, delivered after the physics step that found them.
    virtual void onTriggerEnter(Collider2D& /*other*/) {}
    virtual void onCollisionEnter(const Collision2D& /*collision*/) {}
    // A renderer of this object that was visible to the camera stopped being visible.
    virtual void onBecameInvisible() {}
};

class GameObject : public Object {
  public:
    const std::string& name() const { return name_; }
    void setName(std::string name);
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    bool compareTag(const std::string& tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }

    bool activeSelf() const { return active_; }
    bool activeInHierarchy() const;
    void setActive(bool active);
    bool persistent() const { return persistent_; }
    bool destroyRequested() const { return destroyRequested_; }

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }

    template <class T, class... Args>
    T& add(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T& ref = *c;
        attach(std::move(c));
        return ref;
    }
    // First component of type T, or nullptr.
    template <class T>
    T* get() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) return t;
        return nullptr;
    }
    // Like get(), but a missing component is an error.
    template <class T>
    T& require() const {
        if (T* t = get<T>()) return *t;
        throw MissingReferenceError("object \"" + name_ + "\" has no such component");
    }
    template <class T>
    T* getInChildren() const {
        if (T* t = get<T>()) return t;
        for (GameObject* ch : transform_.children())
            if (T* t = ch->getInChildren<T>()) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> getAll() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get()); t && !c->destroyRequested_) out.push_back(t);
        return out;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    GameObject* findChild(const std::string& name) const { return transform_.findChild(name); }
    // A descendant that must be there: a missing one is a MissingReferenceError naming it.
    GameObject& requireChild(const std::string& name) const;

  private:
    friend class Engine;
    friend class Transform;
    friend class Component;
    explicit GameObject(Engine& engine) : engine_(engine), transform_(*this) {}
    void attach(std::unique_ptr<Component> c);

    Engine& engine_;
    std::string name_ = "GameObject";
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool active_ = true;
    bool persistent_ = false;
    bool destroyRequested_ = false;
    bool dying_ = false;
    uint64_t serial_ = 0;  // creation order
    Transform transform_;
    std::vector<std::unique_ptr<Component>> components_;
};

}  // namespace platform
