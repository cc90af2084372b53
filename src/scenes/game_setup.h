#pragma once
#include "platform/app/runner.h"
#include "platform/core/engine.h"
#include "scenes/templates.h"

namespace aw {

// The game's own start flags, all off unless its options give them.
struct StartFlags {
    GameOptions game;
    bool showDemo = false;
    bool autoplay = false;
    bool restartAfterGameOver = false;
};
StartFlags& startFlags();

// The game's own start options (game_options.cpp: the phone's page, which takes none of them,
// does not carry the command-line parser they need).
void addGameOptions(platform::Runner& runner);
// Registers the game's scenes and report fields with the engine.
void setupGame(platform::Engine& engine, const platform::Options& options);

}  // namespace aw
