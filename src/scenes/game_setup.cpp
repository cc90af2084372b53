#include "scenes/game_setup.h"

namespace aw {

void addGameOptions(platform::Runner&) {}

void setupGame(platform::Engine& engine, const platform::Options&) {
    for (int i = 0; i < 5; ++i) engine.registerScene(i, {"scene " + std::to_string(i), nullptr});
}

}  // namespace aw
