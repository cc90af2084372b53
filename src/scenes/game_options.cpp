// The game's own command-line flags, beside the engine's.
#include <CLI/CLI.hpp>

#include "scenes/game_setup.h"

namespace aw {

void addGameOptions(platform::Runner& runner) {
    // A flag left out of a command line is off, also when the program is run again in-process.
    StartFlags& flags = startFlags();
    flags = {};
    runner.cli().add_flag("--reset-save", flags.game.resetSave,
                          "Begin again: a new save with 10000 points and the first-start settings");
    runner.cli().add_flag("--demo", flags.showDemo, "Show the engine demo scene instead of the game");
    runner.cli().add_flag("--autoplay", flags.autoplay,
                          "The built-in pilot plays, through the pointer only (attract mode, soak runs)");
    runner.cli().add_flag("--restart-after-game-over", flags.restartAfterGameOver,
                          "Two seconds into each game over, the game scene starts again (soak runs)");
    // The flag's old name says where it went, rather than leaving the user with "not expected".
    runner.cli()
        .add_flag_callback(
            "--replay",
            [] { throw CLI::ValidationError("--replay", "was renamed --restart-after-game-over"); })
        ->group("");
}

}  // namespace aw
