#pragma once
#include "platform/core/engine.h"

namespace aw {

// A showcase of the engine services: asteroids bouncing under physics, a trigger ring that
// counts what passes through it, a ray that stops at the first thing above the ship, an
// explosion animation, a button that plays a sound, a slider and texts. Shown with --demo.
constexpr int kDemoScene = 99;
void buildDemoScene(platform::Engine& e);

}  // namespace aw
