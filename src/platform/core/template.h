#pragma once
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/math.h"

namespace platform {

class GameObject;

// The recipe of an object tree: names, tags, layers, placement, the components to attach
// with their field values, and the children. Scenes are built from these, and templates
// are these: spawning copies the recipe into live objects.
struct ObjectDef {
    std::string name = "GameObject";
    std::string tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{};
    float rotation = 0.f;  // degrees about the view axis
    Vec3 scale{1.f, 1.f, 1.f};
    // Each step adds components to the new object and sets their fields. The steps run after
    // the whole tree exists, so they may look up the object's children by name.
    std::vector<std::function<void(GameObject&)>> setup;
    std::vector<ObjectDef> children;

    ObjectDef() = default;
    explicit ObjectDef(std::string n) : name(std::move(n)) {}

    ObjectDef& at(Vec3 p) {
        position = p;
        return *this;
    }
    ObjectDef& rotated(float degrees) {
        rotation = degrees;
        return *this;
    }
    ObjectDef& scaled(Vec3 s) {
        scale = s;
        return *this;
    }
    ObjectDef& tagged(std::string t) {
        tag = std::move(t);
        return *this;
    }
    ObjectDef& onLayer(int l) {
        layer = l;
        return *this;
    }
    ObjectDef& inactive() {
        active = false;
        return *this;
    }
    ObjectDef& with(std::function<void(GameObject&)> step) {
        setup.push_back(std::move(step));
        return *this;
    }
    ObjectDef& child(ObjectDef c) {
        children.push_back(std::move(c));
        return *this;
    }
};

// A spawned copy is named after its template followed by this suffix.
inline constexpr char kCloneSuffix[] = "(Clone)";

// A template is a shared, immutable recipe; its own name is the root's name.
using Template = std::shared_ptr<const ObjectDef>;

inline Template makeTemplate(ObjectDef def) {
    return std::make_shared<const ObjectDef>(std::move(def));
}

}  // namespace platform
