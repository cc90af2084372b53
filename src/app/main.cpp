// Astrowing: the program's entry point only parses the options and runs the frame loop.
#include "ads/advert_card.h"
#include "app/identity.h"
#include "platform/app/page_options.h"
#include "platform/app/runner.h"
#include "platform/app/web.h"
#include "scenes/game_setup.h"
#include "scenes/sprites.h"
#include "state/vocabulary.h"

int main(int argc, char** argv) {
    platform::Runner runner(aw::appIdentity());
    runner.setAdvertCard(aw::advertCard());
#ifdef __EMSCRIPTEN__
    // The page passes its data folder, and at most the scene and seed its address names.
    if (int status = platform::readPageOptions(runner.identity().program, argc, argv, runner.options());
        status >= 0)
        return status;
    // The first scene's starfield is taken from the page, which painted it with the same code
    // while the program downloaded, or painted while the page's files come in.
    platform::whilePageFilesLoad([scene = runner.options().scene] {
        const std::string name = scene == aw::scene::kGame ? "starfieldGame" : "starfieldMenu";
        std::optional<platform::Image> fromPage = platform::takePagePicture(name);
        if (!fromPage || !aw::keepStarfieldAhead(name, std::move(*fromPage))) aw::paintStarfieldAhead(name);
    });
    // Only the menu's first frame comes before the rest of the page's data (the sprites it does not draw).
    if (runner.options().scene > aw::scene::kMenu) platform::startWithAllPageFiles();
#else
    aw::addGameOptions(runner);
    if (int status = runner.parse(argc, argv); status >= 0) return status;
#endif
    // The options go by copy: in a browser's page the game is set up after main() has ended.
    return runner.run(
        [options = runner.options()](platform::Engine& engine) { aw::setupGame(engine, options); });
}
