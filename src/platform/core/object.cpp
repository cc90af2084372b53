/*
 * Works out where scene objects stand in the world and tells the engine when their name, tag,
 * activity, parent or components change. World values are not stored: a read climbs the parent
 * chain to the root, and a write is converted to the parent's space and handed to a local setter,
 * which bumps the version. Parent pointer and child list mirror each other, so setParent changes
 * both.
 */
#include <cxxabi.h>

#include <cstdlib>
#include <typeinfo>

#include "platform/core/engine.h"
#include "platform/core/type_name.h"

namespace platform {

// ---- Transform -------------------------------------------------------------------------

Vec3 Transform::position() const {
    return parent_ ? parent_->transform().toWorld(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    setLocalPosition(parent_ ? parent_->transform().toLocal(world) : world);
}

// The sum is not wrapped: 350 under a parent at 20 reads 370.
float Transform::rotation() const {
    return parent_ ? parent_->transform().rotation() + localRotation_ : localRotation_;
}

void Transform::setRotation(float worldDegrees) {
    setLocalRotation(parent_ ? worldDegrees - parent_->transform().rotation() : worldDegrees);
}

// Multiplies axis by axis and ignores rotations between the levels, so skew from a turned child
// under an unevenly scaled parent is not represented.
Vec3 Transform::lossyScale() const {
    if (!parent_) return localScale_;
    Vec3 p = parent_->transform().lossyScale();
    return {p.x * localScale_.x, p.y * localScale_.y, p.z * localScale_.z};
}

// Scales, then turns, then shifts. With position (10, 0, 0), rotation 90 and scale 2, local (1, 0,
// 0) becomes (2, 0), then (0, 2), then world (10, 2, 0).
Vec3 Transform::toWorld(Vec3 local) const {
    Vec3 s = lossyScale();
    Vec3 p = position();
    Vec2 v = platform::rotate({local.x * s.x, local.y * s.y}, rotation());
    return {p.x + v.x, p.y + v.y, p.z + local.z * s.z};
}

// Undoes toWorld in reverse order. An axis with zero scale has no inverse and yields 0.
Vec3 Transform::toLocal(Vec3 world) const {
    Vec3 s = lossyScale();
    Vec3 p = position();
    Vec2 v = platform::rotate({world.x - p.x, world.y - p.y}, -rotation());
    auto div = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
    return {div(v.x, s.x), div(v.y, s.y), div(world.z - p.z, s.z)};
}

// Only the rotation is applied to the delta, so scale does not change the distance moved.
void Transform::translate(Vec3 delta) {
    Vec2 d = platform::rotate({delta.x, delta.y}, rotation());
    Vec3 p = position();
    setPosition({p.x + d.x, p.y + d.y, p.z + delta.z});
}

void Transform::setParent(GameObject* newParent, bool keepWorld) {
    if (newParent == parent_) return;
    // Climbs from the new parent before anything is changed, so a refused move leaves the tree
    // intact. A cycle would make every upward walk endless.
    for (GameObject* p = newParent; p; p = p->transform().parent_)
        if (p == &owner_) throw std::logic_error("an object cannot become a child of its own subtree");
    // The world pose and activity depend on the old parent, so they are read before the links
    // change.
    Vec3 worldPos = position();
    float worldRot = rotation();
    Vec3 worldScale = lossyScale();
    bool wasActive = owner_.activeInHierarchy();
    noteStepChange();
    if (parent_) {
        auto& sibs = parent_->transform().children_;
        sibs.erase(std::remove(sibs.begin(), sibs.end(), &owner_), sibs.end());
    }
    parent_ = newParent;
    if (parent_) parent_->transform().children_.push_back(&owner_);
    // Without keepWorld the local values stay and now count from the new parent.
    if (keepWorld) {
        setPosition(worldPos);
        setRotation(worldRot);
        Vec3 ps = parent_ ? parent_->transform().lossyScale() : Vec3{1.f, 1.f, 1.f};
        auto div = [](float a, float b) { return b != 0.f ? a / b : 0.f; };
        setLocalScale({div(worldScale.x, ps.x), div(worldScale.y, ps.y), div(worldScale.z, ps.z)});
    }
    ++version_;
    // Moving under an inactive parent (or out from under one) changes what runs.
    owner_.engine_.hierarchyActivityChanged(owner_, wasActive);
}

// Searches a child's whole subtree before its next sibling, so a deep match can win over a later
// direct child.
GameObject* Transform::findChild(const std::string& name) const {
    for (GameObject* c : children_) {
        if (c->name() == name) return c;
        if (GameObject* g = c->transform().findChild(name)) return g;
    }
    return nullptr;
}

GameObject& Transform::root() {
    GameObject* o = &owner_;
    while (o->transform().parent_) o = o->transform().parent_;
    return *o;
}

// ---- Component -------------------------------------------------------------------------

Transform& Component::transform() const {
    return owner_->transform();
}

// Without an owner only the flag is stored.
void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    enabled_ = on;
    if (owner_) owner_->engine_.componentEnabledChanged(*this);
}

bool Component::isActiveAndEnabled() const {
    return enabled_ && owner_ && owner_->activeInHierarchy();
}

std::string Component::typeName() const {
    const char* mangled = typeid(*this).name();
#ifdef __EMSCRIPTEN__
    // The phone page reads the plain class names itself: the library's full demangler is a
    // fortieth of the program it downloads.
    return readableTypeName(mangled);
#else
    int status = 0;
    char* d = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = (status == 0 && d) ? d : mangled;
    // The demangler allocates its result with malloc, so it is released with free, which accepts
    // null.
    std::free(d);
    return out;
#endif
}

// ---- GameObject ------------------------------------------------------------------------

GameObject& GameObject::requireChild(const std::string& name) const {
    if (GameObject* o = findChild(name)) return *o;
    throw MissingReferenceError("object \"" + name_ + "\" has no child \"" + name + "\"");
}

// The engine is called once the new name is in place, with the old one passed alongside.
void GameObject::setName(std::string name) {
    if (name == name_) return;
    std::string old = std::move(name_);
    name_ = std::move(name);
    engine_.renamed(*this, old);
}

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    engine_.retagged(*this, old);
}

bool GameObject::activeInHierarchy() const {
    for (const GameObject* o = this; o; o = o->transform_.parent())
        if (!o->active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    engine_.setObjectActive(*this, active);
}

void GameObject::attach(std::unique_ptr<Component> c) {
    // The owner is set before the engine hears of the component. The reference outlives the move
    // because only the pointer moves.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    engine_.componentAttached(ref);
}

}  // namespace platform
