// The start-up: the data folder, the script, the window and the session, then the frame loop.
#include "platform/app/runner.h"

#include <SDL.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/app/session.h"
#include "platform/app/web.h"
#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/folder_lock.h"
#include "platform/render/text.h"

namespace platform {

namespace {

std::string defaultDataDir(const AppIdentity& id) {
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        return std::string(home) + "/" + id.dataFolder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + id.dataFolder;
    return "./" + id.dataFolder;
}

// Sets the game up and loads its first scene: -1 to go on, else the run's exit status (the
// session and SDL are then closed).
int startGame(std::unique_ptr<Session>& session, const std::function<void(Engine&)>& setupGame,
              const char* program, int scene) {
    Session& s = *session;
    try {
        setupGame(s.engine);
    } catch (const std::exception& e) {
        // The game could not start (its save could not be made, for one): one line, status 1.
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        session.reset();
        text::shutdown();
        SDL_Quit();
        return 1;
    }

    int first = scene >= 0 ? scene : 0;
    if (!s.engine.hasScene(first)) {
        std::fprintf(stderr, "%s: --scene: there is no scene with build index %d\n", program, first);
        session.reset();
        SDL_Quit();
        return 2;
    }
    s.engine.loadSceneNow(first);
    return -1;
}

}  // namespace

Runner::Runner(AppIdentity identity) : identity_(std::move(identity)) {}

Runner::~Runner() = default;

int Runner::run(const std::function<void(Engine&)>& setupGame) {
    const char* program = identity_.program.c_str();
    try {
        files::setDataDir(options_.dataDir.empty() ? defaultDataDir(identity_) : options_.dataDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: --data-dir: %s\n", program, e.what());
        return 2;
    }
    // One program at a time on a data folder, held until the run ends, before anything is read.
    files::FolderLock folderLock;
    try {
        folderLock = files::FolderLock::take(files::dataDir());
    } catch (const files::FolderInUse& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        return 1;
    }
    // The whole script is checked before anything starts.
    std::optional<Script> script;
    if (!options_.script.empty()) {
        try {
            script = Script::load(options_.script);
        } catch (const ScriptError& e) {
            std::fprintf(stderr, "%s: --script %s\n", program, e.what());
            return 2;
        }
    }
    uint64_t seed = options_.seedGiven ? options_.seed
                    : script && script->seed()
                        ? *script->seed()
                        : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());
    double frameDt = options_.frameDt;
    if (!options_.frameDtGiven && script && script->frameDt()) frameDt = *script->frameDt();
    long frames = options_.frames;
    if (frames < 0 && script && script->frames()) frames = *script->frames();

    WindowConfig config;
    config.headless = options_.headless;
    config.title = identity_.title;
    // A scripted or counted run keeps going when the window loses focus.
    config.suspendWhenUnfocused = !script && frames < 0;
    // The fonts open beside the window's making and the first scene's building; SDL2_ttf is loaded
    // then, once SDL has loaded what its video system needs (one library loads at a time).
    config.videoStarted = [] { text::openFontsAhead(); };
    std::unique_ptr<Window> window;
    try {
        window = std::make_unique<Window>(config);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: %s\n", program, e.what());
        SDL_Quit();
        return 1;
    }
    Screen::setSize(config.width, config.height);
    Input::get().reset();
    Input::get().keepFed(!options_.record.empty());

    auto session = std::make_unique<Session>(options_, identity_, advertCard_, std::move(window));
    Session& s = *session;
    s.script = std::move(script);
    s.seed = seed;
    s.frameDt = frameDt;
    s.frames = frames;
    if (!options_.record.empty()) {
        s.recorder.emplace();
        s.recorder->setProgram(identity_.program);
        s.recorder->setSeed(seed);
    }
#ifdef __EMSCRIPTEN__
    s.window->onInput = [&s](const InputEvent& e) {
        countPagePointer(e);
        s.windowEvents.push_back(e);
    };
#else
    s.window->onInput = [&s](const InputEvent& e) { s.windowEvents.push_back(e); };
#endif
    s.window->onToggleOverlay = [&s] { s.renderer.toggleStats(); };
    // How the frames were paced: by the display, by sleeping, or (headless) not at all.
    s.engine.addReportField("pacing", [&s](nlohmann::json& j) {
        const Window& w = *s.window;
        j = {{"mode", w.headless()       ? "fixed"
                      : w.presentWaits() ? "vsync"
                                         : "sleep"},
             {"displayPeriodMs", w.displayPeriod() * 1000.0},
             {"missedFrames", w.missedFrames()}};
    });
    s.attachServices();
    s.renderer.setTarget(s.window->renderer(), s.window->frameSurface());
    s.renderer.setDrawEveryFrame(!options_.headless);
    s.watchFirstFrame();
    s.engine.seed(seed);
    files::holdSyncsForFirstFrame();  // made once the first frame is up, or when the session ends
#ifdef __EMSCRIPTEN__
    s.engine.setCanQuit(false);  // a page cannot close itself
    if (inBrowserPage()) {
        // The page's files (the sprites, the fonts) may still be on their way: the window is open
        // meanwhile, and the game is set up once they are in (the data folder stays locked).
        runInBrowserPage(std::move(session), [program = identity_.program, scene = options_.scene, setupGame,
                                              lock = std::make_shared<files::FolderLock>(
                                                  std::move(folderLock))](std::unique_ptr<Session>& held) {
            return startGame(held, setupGame, program.c_str(), scene);
        });
        return 0;  // not reached: the page's animation loop runs the frames
    }
#endif
    if (int status = startGame(session, setupGame, program, options_.scene); status >= 0) return status;
    while (s.step()) {
    }
    int status = s.finish();
    session.reset();
    text::shutdown();
    SDL_Quit();
    return status;
}

}  // namespace platform
