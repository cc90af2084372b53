#pragma once
#include "platform/app/runner.h"
#include "platform/core/engine.h"

namespace aw {

// The game's own start options.
void addGameOptions(platform::Runner& runner);
// Registers the game's scenes and report fields with the engine.
void setupGame(platform::Engine& engine, const platform::Options& options);

}  // namespace aw
