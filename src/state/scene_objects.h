#pragma once
#include <string>

#include "platform/core/engine.h"

namespace aw {

// The active scene object with this name; a scene without it is an error (the step that needs
// it ends there).
inline platform::GameObject& sceneObject(const char* name) {
    return platform::engine().require(name);
}

}  // namespace aw
