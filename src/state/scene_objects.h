#pragma once
#include <string>

#include "platform/core/engine.h"

namespace aw {

// The active scene object with this name; a scene without it is an error (the step that needs
// it ends there).
inline platform::GameObject& sceneObject(const char* name) {
    return platform::engine().require(name);
}

// The component T of the active scene object with this name; none while the object is not
// there (or hidden) or has no T, so that a later frame can look again.
template <class T>
T* sceneComponent(const char* name) {
    platform::GameObject* o = platform::engine().find(name);
    return o ? o->get<T>() : nullptr;
}

}  // namespace aw
