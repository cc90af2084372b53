#pragma once
#include "platform/core/engine.h"

namespace aw {

// World x and y of the top-right corner of the main camera's view (the view is centred on
// x = 0, so its edges are at plus and minus these). Throws when there is no main camera.
platform::Vec2 viewCorner();

}  // namespace aw
