// The browser build's glue: the page's animation loop runs the session's frames (runInBrowserPage),
// and the page and its tests call the functions below. Every extern "C" function here is named in
// the EXPORTS of the program's web target (cmake/Web.cmake), so that Module.ccall/cwrap reach it.
// Natively this file is empty.
#ifdef __EMSCRIPTEN__
#include "platform/app/web.h"

#include <SDL.h>
#include <emscripten.h>

#include <exception>
#include <nlohmann/json.hpp>
#include <string>

#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"

namespace platform {

namespace {

// The page reads the run's state while it plays (page_report below): the running session,
// the pointer presses the window delivered, and the last report once the run is over.
Session* browserSession = nullptr;
struct PagePointer {
    long downs = 0, moves = 0, ups = 0;
} pagePointer;
std::string browserReport = "null";

std::string reportOf(const Session& s) {
    nlohmann::json report;
    s.engine.writeReport(report);
    report["seed"] = s.seed;
    report["page"] = {
        {"frames", s.frame},
        {"suspended", s.window->suspended()},
        {"pointer", {{"downs", pagePointer.downs}, {"moves", pagePointer.moves}, {"ups", pagePointer.ups}}}};
    return report.dump();
}

// The run the page's animation loop holds: the session, and how it starts once the files are in.
// `start` is kept for the run's life: what it holds (the data folder's lock) lives as long.
struct PageRun {
    std::unique_ptr<Session> session;
    PageStart start;
    bool started = false;
};

std::function<void()>& pageFilesWait() {
    static std::function<void()> work;
    return work;
}

// Whether the start waits for the page's later files too (startWithAllPageFiles).
bool& allPageFiles() {
    static bool all = false;
    return all;
}

// Whether the page's files are in the file system: the page places them when they are in and
// this asks (a page that fetches none of its own says yes).
bool pageFilesIn() {
    // clang-format off
    return EM_ASM_INT({ return Module.pageFilesIn ? (Module.pageFilesIn($0) ? 1 : 0) : 1; },
                      allPageFiles() ? 1 : 0) != 0;
    // clang-format on
}

void endRun(PageRun* run, int status) {
    emscripten_cancel_main_loop();
    delete run;
    SDL_Quit();
    emscripten_force_exit(status);
}

void browserFrame(void* arg) {
    auto* run = static_cast<PageRun*>(arg);
    if (!run->started) {
        bool filesIn = pageFilesIn();
        // The work runs once, before the game is set up: while the files come in, or at once
        // when they are in already (a visit that has them kept).
        if (auto work = std::move(pageFilesWait())) {
            pageFilesWait() = nullptr;
            try {
                work();
            } catch (const std::exception& e) {  // only a head start: the game does it later
                log::error(std::string("page: the work while the files load failed: ") + e.what());
            }
        }
        if (!filesIn) return;  // nothing to draw yet: the loading screen stays
        run->started = true;
        if (int status = run->start(run->session); status >= 0) return endRun(run, status);
        browserSession = run->session.get();
    }
    Session& session = *run->session;
    if (session.step()) return;
    int status = session.finish();
    browserReport = reportOf(session);
    browserSession = nullptr;
    run->session.reset();
    endRun(run, status);
}

}  // namespace

void countPagePointer(const InputEvent& e) {
    switch (e.kind) {
        case InputEvent::Kind::Down:
            ++pagePointer.downs;
            break;
        case InputEvent::Kind::Move:
            ++pagePointer.moves;
            break;
        case InputEvent::Kind::Up:
            ++pagePointer.ups;
            break;
        default:
            break;
    }
}

bool inBrowserPage() {
    // clang-format off
    return EM_ASM_INT({ return typeof window === 'object' && typeof document === 'object' ? 1 : 0; }) != 0;
    // clang-format on
}

void whilePageFilesLoad(std::function<void()> work) {
    pageFilesWait() = std::move(work);
}

void startWithAllPageFiles() {
    allPageFiles() = true;
}

std::optional<Image> takePagePicture(const std::string& name) {
    // clang-format off
    int width = EM_ASM_INT({
        var p = Module.astrowingPictures && Module.astrowingPictures[UTF8ToString($0)];
        return p && p.pixels && p.pixels.length === p.width * p.height * 4 ? p.width : 0;
    }, name.c_str());
    if (width <= 0) return std::nullopt;
    int height = EM_ASM_INT({ return Module.astrowingPictures[UTF8ToString($0)].height; }, name.c_str());
    // clang-format on
    if (height <= 0) return std::nullopt;
    Image picture(width, height);
    // clang-format off
    EM_ASM({
        var key = UTF8ToString($0);
        HEAPU8.set(Module.astrowingPictures[key].pixels, $1);
        delete Module.astrowingPictures[key];
    }, name.c_str(), picture.data());
    // clang-format on
    return picture;
}

void runInBrowserPage(std::unique_ptr<Session> session, PageStart start) {
    emscripten_set_main_loop_arg(browserFrame, new PageRun{std::move(session), std::move(start)}, 0, 1);
}

}  // namespace platform

// The run report (the one --report writes, plus what the page delivered) as JSON text, for the
// page and its tests: Module.ccall('page_report', 'string'). "null" before the game starts.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* page_report() {
    using namespace platform;
    static std::string text;
    try {
        text = browserSession ? reportOf(*browserSession) : browserReport;
    } catch (const std::exception& e) {
        text = nlohmann::json{{"unavailable", e.what()}}.dump();
    }
    return text.c_str();
}

// Stores a setting as the game does and writes it at once (to settings.json in the data folder, then
// to the browser's storage): Module.ccall('page_store_setting', 'number',
// ['string', 'number', 'number'], ['Som', 1, 0]). isFloat 0 stores an int. Returns 1 when stored.
extern "C" EMSCRIPTEN_KEEPALIVE int page_store_setting(const char* key, double value, int isFloat) {
    try {
        auto& settings = platform::Settings::get();
        if (isFloat)
            settings.setFloat(key, static_cast<float>(value));
        else
            settings.setInt(key, static_cast<int>(value));
        settings.flush();
        return 1;
    } catch (const std::exception& e) {
        platform::log::error(std::string("page: cannot store the setting ") + key + ": " + e.what());
        return 0;
    }
}
// The build index of the scene on screen, -1 before the first: the page puts the matching
// starfield behind the bars round the game's screen. Module.ccall('page_scene', 'number').
extern "C" EMSCRIPTEN_KEEPALIVE int page_scene() {
    if (!platform::Engine::exists()) return -1;
    const auto& loads = platform::Engine::current().sceneLoads();
    return loads.empty() ? -1 : loads.back();
}

// The player touched the page, so the browser lets it sound from now on:
// Module.ccall('page_sound_allowed', null, [], []). Music is made from then on.
extern "C" EMSCRIPTEN_KEEPALIVE void page_sound_allowed() {
    platform::AudioDevice::setHeardYet(true);
}

// Pauses the game while the page shows something over it (the card that asks to turn the phone
// upright), and resumes it: Module.ccall('page_set_paused', null, ['number'], [1]).
// The window takes it as the app going to the background and back, so the frames and the sound
// stop and start as they do when the player switches apps.
extern "C" EMSCRIPTEN_KEEPALIVE void page_set_paused(int paused) {
    SDL_Event e{};
    e.type = paused ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    if (SDL_PushEvent(&e) < 0)
        platform::log::error(std::string("page: cannot pause the game: ") + SDL_GetError());
}
#endif
