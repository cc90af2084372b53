#pragma once
#include "platform/core/engine.h"

namespace aw {

// The rule every resident manager applies at creation: the first instance of its class
// becomes the live one (kept in the class-wide field) and outlives scene loads; a later copy
// destroys its own object, which takes effect at the end of the frame, so the copy never
// reaches its before-the-first-frame step. Returns true for the live instance.
template <class T>
bool claimSingleInstance(T& self, platform::Ref<T>& instance) {
    if (instance) {
        platform::engine().destroy(self.gameObject());
        return false;
    }
    instance = &self;
    platform::engine().dontDestroyOnLoad(self.gameObject());
    return true;
}

}  // namespace aw
