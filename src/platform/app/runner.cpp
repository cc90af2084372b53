#include "platform/app/runner.h"

#include <SDL.h>

#include <CLI/CLI.hpp>
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <nlohmann/json.hpp>
#include <optional>

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <unistd.h>
#endif

#include "platform/ads/ads.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/core/memory.h"
#include "platform/core/template.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/network.h"
#include "platform/io/settings.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/text.h"
#include "platform/render/window.h"
#include "platform/ui/ui.h"

namespace platform {

struct Runner::Impl {
    explicit Impl(const AppIdentity& id) : app(id.description, id.program) {}
    CLI::App app;
};

namespace {
// A whole number of 0 or more, with a message that a person can act on.
const CLI::Validator kWholeNumber(
    [](std::string& v) -> std::string {
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
            return "expected a whole number of 0 or more, got '" + v + "'";
        return {};
    },
    "N");

// A frame time in seconds: a finite number within the engine's range (NaN would stop time).
const CLI::Validator kFrameTime(
    [](std::string& v) -> std::string {
        char* end = nullptr;
        errno = 0;
        const double d = std::strtod(v.c_str(), &end);
        if (v.empty() || errno != 0 || end != v.c_str() + v.size() || !std::isfinite(d) || d < 0.0001 ||
            d > 1.0)
            return "expected a frame time in seconds from 0.0001 to 1, got '" + v + "'";
        return {};
    },
    "S");

const CLI::Validator kFolderName(
    [](std::string& v) -> std::string {
        if (v.empty()) return "expected the name of a folder, got an empty one";
        return {};
    },
    "DIR");
}  // namespace

Runner::Runner(AppIdentity identity)
    : identity_(std::move(identity)), impl_(std::make_unique<Impl>(identity_)) {
    auto& app = impl_->app;
    app.add_flag("--headless", options_.headless,
                 "Run without a window or audio device, with a fixed frame time");
    app.add_option("--frames", options_.frames, "Quit after N frames")->check(kWholeNumber);
    app.add_option("--frame-dt", options_.frameDt, "Headless frame time in seconds (default 1/60)")
        ->check(kFrameTime);
    app.add_option("--seed", options_.seed, "Seed for every random draw (reproducible runs)")
        ->check(kWholeNumber);
    app.add_option("--data-dir", options_.dataDir,
                   "Persistent data folder (default: the per-user app data folder)")
        ->check(kFolderName);
    app.add_option("--report", options_.report, "Write a JSON report of the run to FILE at exit");
    app.add_option("--script", options_.script, "Scripted input (see the README for the format)")
        ->check(CLI::ExistingFile);
    app.add_option("--record", options_.record, "Record the played run's input to FILE");
    app.add_option("--screenshot", options_.screenshot, "Write the last frame to a PNG FILE at exit");
    app.add_option("--scene", options_.scene, "Load the scene with this build index first")
        ->check(kWholeNumber);
    app.add_option("--ads", options_.ads, "Outcome of every advert: finish, skip, fail or none")
        ->check(CLI::IsMember({"finish", "skip", "fail", "none"}));
    app.add_option("--network", options_.network, "Network reachability: auto, on or off")
        ->check(CLI::IsMember({"auto", "on", "off"}));
    app.add_option("--memory-every", options_.memoryEvery,
                   "Write the memory held (RSS, live heap) to stderr every S seconds of play")
        ->check(CLI::Range(1.0, 86400.0));
    app.add_option("--mix-out", options_.mixOut,
                   "Headless: mix the sound offline, in step with the frames, and write it to FILE at exit "
                   "(raw 44.1 kHz 16-bit stereo)")
        ->needs("--headless");
}

Runner::~Runner() = default;

CLI::App& Runner::cli() {
    return impl_->app;
}

int Runner::parse(int argc, char** argv) {
    try {
        impl_->app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        std::printf("%s", impl_->app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        for (auto& ch : what)
            if (ch == '\n') ch = ' ';
        std::fprintf(stderr, "%s: %s (see --help)\n", identity_.program.c_str(), what.c_str());
        return 2;
    }
    options_.seedGiven = impl_->app.count("--seed") > 0;
    return -1;
}

namespace {

std::string defaultDataDir(const AppIdentity& id) {
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home)
        return std::string(home) + "/" + id.dataFolder;
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::string(home) + "/.local/share/" + id.dataFolder;
    return "./" + id.dataFolder;
}

// The engine's own cap on a frame's length (a stall is not caught up).
constexpr double kLongestFrame = 0.25;

// Writes the stored settings off the frame's busy path: at most once a second while they
// change, and at once when the scene changes or the game is paused (time scale 0). Focus loss
// and quit write them too (Session). A failed write is logged and tried again later.
class SettingsWriter : public Subsystem {
  public:
    explicit SettingsWriter(Engine& e) : engine_(e) {}
    void endFrame() override {
        const bool paused = engine_.time().timeScale() == 0.f;
        if (paused && !wasPaused_)
            flushNow();
        else
            guarded([&] { Settings::get().flushIfDue(seconds()); });
        wasPaused_ = paused;
    }
    void sceneUnloading() override { flushNow(); }
    static void flushNow() {
        guarded([] { Settings::get().flush(); });
    }

  private:
    static double seconds() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
    }
    // A failed write is logged once: its retries, failing the same way, are not.
    template <class F>
    static void guarded(F&& f) {
        const std::string before = Settings::get().lastFailure();
        try {
            f();
        } catch (const std::exception& e) {
            if (e.what() != before)
                log::error(std::string("the stored settings could not be written: ") + e.what());
        }
    }
    Engine& engine_;
    bool wasPaused_ = false;
};

// One run of the game: the engine and its drawing, input and script, frame by frame. It lives on
// the heap so that a browser build can hand its frames to the page's animation loop.
// The busiest frame of the run: the most objects alive at the end of a frame, and how many of
// them (counting whole objects, not their children) carried each name, spawned copies under their
// template's name. Written in the report for the busy-frame benchmark (bench/busy_frame_bench.cpp).
struct BusiestFrame : Subsystem {
    explicit BusiestFrame(Engine& e) : engine(e) {
        engine.addSubsystem(this);
        engine.addReportField("busiest", [this](nlohmann::json& j) {
            j = {{"frame", frame}, {"objects", objects}, {"roots", roots}};
        });
    }
    ~BusiestFrame() override { engine.removeSubsystem(this); }
    void endFrame() override {
        if (engine.objectCount() <= objects) return;
        objects = engine.objectCount();
        frame = engine.time().frameCount();
        roots.clear();
        const std::string suffix = kCloneSuffix;
        for (const auto& o : engine.objects()) {
            if (o->transform().parent()) continue;
            std::string name = o->name();
            if (name.size() > suffix.size() &&
                name.compare(name.size() - suffix.size(), suffix.size(), suffix) == 0)
                name.resize(name.size() - suffix.size());
            ++roots[name];
        }
    }
    Engine& engine;
    size_t objects = 0;
    uint64_t frame = 0;
    std::map<std::string, int> roots;
};

struct Session {
    Session(const Options& o, const AppIdentity& id, const AdvertCard& card, std::unique_ptr<Window> w)
        : options(o), identity(id), advertCard(card), window(std::move(w)), renderer(engine) {}
    ~Session() {
        settingsWriter.flushNow();
        engine.removeSubsystem(&settingsWriter);
        Adverts::set(nullptr);
        if (focusHandler) Lifecycle::off(*focusHandler);
        engine.removeSubsystem(&inputStep);
    }

    // The engine services besides drawing and input, in the order they take part in a frame:
    // input first, then the interface (which reads the frame's pointer), physics, adverts.
    void attachServices() {
        engine.addSubsystem(&inputStep);
        ui = std::make_unique<UiSystem>(engine);
        physics = std::make_unique<PhysicsWorld>(engine);
        engine.addSubsystem(physics.get());
        engine.addSubsystem(&settingsWriter);
        if (options.memoryEvery > 0)
            memorySampler = std::make_unique<MemorySampler>(engine, options.memoryEvery);
        audio = std::make_unique<AudioDevice>(options.headless ? AudioBackend::Silent : AudioBackend::Mixer,
                                              &engine);
        if (!options.mixOut.empty()) audio->startOfflineMix();
        Adverts::set(std::make_unique<HouseAdverts>(engine, advertCard,
                                                    parseAdOutcome(options.ads).value_or(AdOutcome::Finish)));
        if (options.network == "on")
            Network::setOverride(Reachability::ViaLocalAreaNetwork);
        else if (options.network == "off")
            Network::setOverride(Reachability::NotReachable);
        else
            Network::setOverride(std::nullopt);

        // The interface and the advert overlay are drawn over the world, with the registry's pictures.
        setRotatedSpriteDrawer([](SDL_Renderer* r, const std::string& key, SDL_Rect dst, Color tint,
                                  float fill, float rotation) {
            drawTextureSprite(r, Textures::texture(r, key), dst, tint, fill, rotation);
        });
        setSpriteSizeQuery([](const std::string& key) -> std::optional<Vec2> {
            if (!Textures::has(key)) return std::nullopt;
            Sprite sp = Textures::sprite(key);
            return Vec2(static_cast<float>(sp.pixelWidth), static_cast<float>(sp.pixelHeight));
        });
        renderer.addOverlayDrawer([](SDL_Renderer* r) { drawInterface(r); });
        renderer.addOverlayDrawer([](SDL_Renderer* r) { Adverts::get().drawOverlay(r); });
        Script::setTapResolver([](const std::string& name) { return interfaceCentreOf(name); });
        Window::addRendererReleaser([](SDL_Renderer* r) { text::releaseTextures(r); });

        // A phone app that loses focus or goes to the background stops its sound; the frame
        // loop stops too (the window waits), and the clock does not catch up on return.
        focusHandler = Lifecycle::onFocusChanged([this](bool focused) {
            if (auto* device = AudioDevice::ifOpen()) focused ? device->resumeAll() : device->pauseAll();
            // The app may never come back from the background: what the player set is written now.
            if (!focused) settingsWriter.flushNow();
        });
    }

    Options options;
    AppIdentity identity;
    AdvertCard advertCard;
    std::unique_ptr<Window> window;
    Engine engine;
    InputStep inputStep;
    BusiestFrame busiest{engine};
    SettingsWriter settingsWriter{engine};
    Renderer renderer;
    std::unique_ptr<UiSystem> ui;
    std::unique_ptr<PhysicsWorld> physics;
    std::unique_ptr<AudioDevice> audio;
    std::unique_ptr<MemorySampler> memorySampler;
    std::optional<Lifecycle::Id> focusHandler;
    std::optional<Script> script;
    std::optional<ScriptRecorder> recorder;
    uint64_t seed = 0;
    double frameDt = 1.0 / 60.0;
    long frames = -1;
    long frame = 0;
    double elapsed = 0.0;       // unscaled time of the frames run so far
    double frameElapsed = 0.0;  // ... including the frame being run
    bool clockReset = false;
    std::vector<InputEvent> windowEvents;  // fed by the window in this frame
    bool exitShotTaken = false;
    uint64_t failuresBeforeExitShot = 0;

    void feed(const InputEvent& e) {
        feedInput(e);
        if (recorder) recorder->event(frameElapsed, e);
    }

    // One frame; false when the run is over.
    bool step() {
        if (engine.quitRequested() || window->quitRequested()) return false;
        if (frames >= 0 && frame >= frames) return false;
        if (options.frames < 0 && options.headless && frame > 60L * 60 * 60 * 24) return false;

        double dt = frameDt;
        if (window->headless()) {
            if (auto t = script ? script->frameTime(static_cast<uint64_t>(frame)) : std::nullopt) dt = *t;
        } else {
            if (window->suspended()) {
#ifdef __EMSCRIPTEN__
                // The page's animation loop must not block: while out of focus each frame only
                // handles the window's events, and the game waits.
                window->pollEvents();
                window->resetPacing();
                return !window->quitRequested();
#else
                window->waitWhileSuspended();
                if (window->quitRequested()) return false;
                window->resetPacing();
#endif
            }
            dt = window->nextFrameTime();
            renderer.setMissedFrames(window->missedFrames());
        }
        // The window's events are held until this frame's time is known, for the recording.
        window->pollEvents();
        if (window->takeRefocused()) {
            // Back from the background: the time away is not caught up.
            engine.resetFrameClock();
            clockReset = true;
        }
        // The frame time as the engine counts it; the script's clock and the recording use it too.
        double counted = std::clamp(dt, 0.0, kLongestFrame);
        if (clockReset) counted = std::min(counted, 1.0 / 60.0), clockReset = false;
        frameElapsed = elapsed + counted;

        for (const InputEvent& e : windowEvents) feed(e);
        windowEvents.clear();
        if (script)
            for (const std::string& file :
                 script->advance(frameElapsed, [&](const InputEvent& e) { feed(e); }))
                renderer.captureNextFrame(file);
        if (!options.screenshot.empty() && frames >= 0 && frame + 1 == frames) {
            failuresBeforeExitShot = renderer.failedCaptures();
            renderer.captureNextFrame(options.screenshot);
            exitShotTaken = true;
        }
        if (recorder) recorder->frame(counted);

        if (frame == 0 && firstFrameFd >= 0) renderer.requestFrame();
        engine.runFrame(counted);
        elapsed = frameElapsed;
        ++frame;
        window->present();
        if (frame == 1) {
            tellFirstFrame();
            if (!window->headless()) window->startGamepads();
        }
        return true;
    }

    // A start-up timer (tools/startup-time) names a pipe in <PROGRAM>_FIRST_FRAME_FD (the
    // program's name in capitals): the first frame is then drawn, headless too, and one byte
    // goes down the pipe once it is shown.
    int firstFrameFd = -1;
    std::string firstFrameVariable() const {
        std::string name;
        for (char c : identity.program)
            name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
        return name + "_FIRST_FRAME_FD";
    }
    void watchFirstFrame() {
#ifndef __EMSCRIPTEN__
        if (const char* fd = std::getenv(firstFrameVariable().c_str()); fd && *fd) {
            char* end = nullptr;
            long n = std::strtol(fd, &end, 10);
            if (*end == 0 && n > 2 && n < 1024) firstFrameFd = static_cast<int>(n);
        }
#endif
    }
    void tellFirstFrame() {
#ifndef __EMSCRIPTEN__
        if (firstFrameFd < 0) return;
        if (::write(firstFrameFd, "1", 1) != 1) log::error(firstFrameVariable() + ": the pipe is closed");
        ::close(firstFrameFd);
        firstFrameFd = -1;
#endif
    }

    // The offline mix, little-endian as the disk audio driver writes it.
    bool writeMix() {
        const std::vector<int16_t>& mix = audio->offlineMix();
        std::string bytes;
        bytes.reserve(mix.size() * 2);
        for (int16_t s : mix) {
            const auto u = static_cast<uint16_t>(s);
            bytes.push_back(static_cast<char>(u & 0xff));
            bytes.push_back(static_cast<char>(u >> 8));
        }
        std::ofstream out(options.mixOut, std::ios::binary);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return static_cast<bool>(out);
    }

    // After the last frame: the screenshot, the recording and the report. Returns the exit status.
    int finish() {
        settingsWriter.flushNow();
        int status = 0;
        if (!options.screenshot.empty()) {
            if (!exitShotTaken) {
                failuresBeforeExitShot = renderer.failedCaptures();
                renderer.captureNow(options.screenshot);
            }
            if (renderer.failedCaptures() > failuresBeforeExitShot) {
                std::fprintf(stderr, "%s: --screenshot: cannot write %s\n", identity.program.c_str(),
                             options.screenshot.c_str());
                status = 1;
            }
        }
        if (recorder && !recorder->save(options.record)) status = 1;
        if (!options.mixOut.empty() && !writeMix()) {
            std::fprintf(stderr, "%s: --mix-out: cannot write %s\n", identity.program.c_str(),
                         options.mixOut.c_str());
            status = 1;
        }
        if (!options.report.empty()) {
            nlohmann::json report;
            engine.writeReport(report);
            report["seed"] = seed;
            std::ofstream out(options.report);
            if (!out) {
                std::fprintf(stderr, "%s: --report: cannot write %s\n", identity.program.c_str(),
                             options.report.c_str());
                return 1;
            }
            out << report.dump(2) << "\n";
        }
        return status;
    }
};

#ifdef __EMSCRIPTEN__
// The page reads the run's state while it plays (astrowing_report below): the running session,
// the pointer presses the window delivered, and the last report once the run is over.
Session* browserSession = nullptr;
struct PagePointer {
    long downs = 0, moves = 0, ups = 0;
} pagePointer;
std::string browserReport = "null";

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

// Whether the program runs in a browser's page, whose animation loop must run the frames (a page
// cannot block). Under node (the unit tests' in-process runs, the build's tools) a run loops
// over its frames itself, as it does natively, and returns when it is over.
bool inBrowserPage() {
    // clang-format off
    return EM_ASM_INT({ return typeof window === 'object' && typeof document === 'object' ? 1 : 0; }) != 0;
    // clang-format on
}

void browserFrame(void* arg) {
    auto* session = static_cast<Session*>(arg);
    if (session->step()) return;
    int status = session->finish();
    browserReport = reportOf(*session);
    browserSession = nullptr;
    emscripten_cancel_main_loop();
    delete session;
    SDL_Quit();
    emscripten_force_exit(status);
}
#endif

}  // namespace

int Runner::run(const std::function<void(Engine&)>& setupGame) {
    const char* program = identity_.program.c_str();
    try {
        files::setDataDir(options_.dataDir.empty() ? defaultDataDir(identity_) : options_.dataDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s: --data-dir: %s\n", program, e.what());
        return 2;
    }
    text::openFontsAhead();  // beside the window's opening and the first scene's building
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
    if (impl_->app.count("--frame-dt") == 0 && script && script->frameDt()) frameDt = *script->frameDt();
    long frames = options_.frames;
    if (frames < 0 && script && script->frames()) frames = *script->frames();

    WindowConfig config;
    config.headless = options_.headless;
    config.title = identity_.title;
    // A scripted or counted run keeps going when the window loses focus.
    config.suspendWhenUnfocused = !script && frames < 0;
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
#ifdef __EMSCRIPTEN__
    s.engine.setCanQuit(false);  // a page cannot close itself
#endif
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

    int first = options_.scene >= 0 ? options_.scene : 0;
    if (!s.engine.hasScene(first)) {
        std::fprintf(stderr, "%s: --scene: there is no scene with build index %d\n", program, first);
        session.reset();
        SDL_Quit();
        return 2;
    }
    s.engine.loadSceneNow(first);

#ifdef __EMSCRIPTEN__
    if (inBrowserPage()) {
        browserSession = session.get();
        emscripten_set_main_loop_arg(browserFrame, session.release(), 0, 1);
        return 0;  // not reached: the page's animation loop runs the frames
    }
#endif
    while (s.step()) {
    }
    int status = s.finish();
    session.reset();
    text::shutdown();
    SDL_Quit();
    return status;
}

}  // namespace platform

#ifdef __EMSCRIPTEN__
// The run report (the one --report writes, plus what the page delivered) as JSON text, for the
// page and its tests: Module.ccall('astrowing_report', 'string'). "null" before the game starts.
// The text stays valid until the next call.
extern "C" EMSCRIPTEN_KEEPALIVE const char* astrowing_report() {
    using namespace platform;
    static std::string text;
    try {
        text = browserSession ? reportOf(*browserSession) : browserReport;
    } catch (const std::exception& e) {
        text = nlohmann::json{{"unavailable", e.what()}}.dump();
    }
    return text.c_str();
}
#endif
