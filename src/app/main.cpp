// Astrowing: the program's entry point only parses the options and runs the frame loop.
#include "ads/advert_card.h"
#include "app/identity.h"
#include "platform/app/runner.h"
#include "scenes/game_setup.h"

int main(int argc, char** argv) {
    platform::Runner runner(aw::appIdentity());
    runner.setAdvertCard(aw::advertCard());
    aw::addGameOptions(runner);
    if (int status = runner.parse(argc, argv); status >= 0) return status;
    return runner.run([&](platform::Engine& engine) { aw::setupGame(engine, runner.options()); });
}
