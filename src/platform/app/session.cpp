#include "platform/app/session.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <nlohmann/json.hpp>

#ifndef __EMSCRIPTEN__
#include <unistd.h>
#endif

#include "platform/app/checkpoint.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/network.h"
#include "platform/io/quote.h"
#include "platform/render/text.h"

namespace platform {

namespace {
// The engine's own cap on a frame's length (a stall is not caught up).
constexpr double kLongestFrame = 0.25;
}  // namespace

Session::Session(const Options& o, const AppIdentity& id, const AdvertCard& card, std::unique_ptr<Window> w)
    : options(o), identity(id), advertCard(card), window(std::move(w)), renderer(engine) {}

Session::~Session() {
    files::syncHeldFiles();
    settingsWriter.flushNow();
    engine.removeSubsystem(&settingsWriter);
    Adverts::set(nullptr);
    if (focusHandler) Lifecycle::off(*focusHandler);
    engine.removeSubsystem(&inputStep);
}

void Session::attachServices() {
    engine.addSubsystem(&inputStep);
    ui = std::make_unique<UiSystem>(engine);
    physics = std::make_unique<PhysicsWorld>(engine);
    engine.addSubsystem(physics.get());
    engine.addSubsystem(&settingsWriter);
    if (options.memoryEvery > 0) memorySampler = std::make_unique<MemorySampler>(engine, options.memoryEvery);
    audio =
        std::make_unique<AudioDevice>(options.headless ? AudioBackend::Silent : AudioBackend::Mixer, &engine);
    if (!options.mixOut.empty()) audio->startOfflineMix(options.mixOut);
    Adverts::set(std::make_unique<HouseAdverts>(engine, advertCard,
                                                parseAdOutcome(options.ads).value_or(AdOutcome::Finish)));
    if (options.network == "on")
        Network::setOverride(Reachability::ViaLocalAreaNetwork);
    else if (options.network == "off")
        Network::setOverride(Reachability::NotReachable);
    else
        Network::setOverride(std::nullopt);

    // The interface and the advert overlay are drawn over the world, with the registry's pictures.
    setRotatedSpriteDrawer(
        [](SDL_Renderer* r, const std::string& key, SDL_Rect dst, Color tint, float fill, float rotation) {
            drawTextureSprite(r, Textures::texture(r, key), dst, tint, fill, rotation);
        });
    setSpriteSizeQuery([](const std::string& key) -> std::optional<Vec2> {
        if (!Textures::has(key)) return std::nullopt;
        Sprite sp = Textures::sprite(key);
        return Vec2(static_cast<float>(sp.pixelWidth), static_cast<float>(sp.pixelHeight));
    });
    renderer.addOverlayDrawer([](SDL_Renderer* r) { drawInterface(r); },
                              [](SDL_Renderer* r) { prepareInterfaceText(r); });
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

void Session::feed(const InputEvent& e) {
    feedInput(e);
}

bool Session::step() {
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
        for (const std::string& file : script->advance(frameElapsed, [&](const InputEvent& e) { feed(e); }))
            renderer.captureNextFrame(file);
    if (!options.screenshot.empty() && frames >= 0 && frame + 1 == frames) {
        failuresBeforeExitShot = renderer.failedCaptures();
        renderer.captureNextFrame(options.screenshot);
        exitShotTaken = true;
    }
    if (recorder) {
        recorder->frame(counted);
        // Everything the game takes in this frame, whoever fed it (the pilot fed its part last frame).
        for (const InputEvent& e : Input::get().takeFed()) recorder->event(frameElapsed, e);
    }

    if (frame == 0 && firstFrameFd >= 0) renderer.requestFrame();
    engine.runFrame(counted);
    elapsed = frameElapsed;
    ++frame;
    if (auto desync = checkFrame(engine, static_cast<uint64_t>(frame), elapsed,
                                 recorder ? &*recorder : nullptr, script ? &*script : nullptr)) {
        std::fprintf(stderr, "%s: --script %s\n", identity.program.c_str(), desync->c_str());
        desynced = true;
        return false;
    }
    window->present();
    if (frame == 1) {
        tellFirstFrame();
        files::syncHeldFiles();
        if (!window->headless()) window->startGamepads();
    }
    return true;
}

std::string Session::firstFrameVariable() const {
    std::string name;
    for (char c : identity.program)
        name += std::isalnum(static_cast<unsigned char>(c)) ? static_cast<char>(std::toupper(c)) : '_';
    return name + "_FIRST_FRAME_FD";
}

void Session::watchFirstFrame() {
#ifndef __EMSCRIPTEN__
    if (const char* fd = std::getenv(firstFrameVariable().c_str()); fd && *fd) {
        char* end = nullptr;
        long n = std::strtol(fd, &end, 10);
        if (*end == 0 && n > 2 && n < 1024) firstFrameFd = static_cast<int>(n);
    }
#endif
}

void Session::tellFirstFrame() {
#ifndef __EMSCRIPTEN__
    if (firstFrameFd < 0) return;
    if (::write(firstFrameFd, "1", 1) != 1) log::error(firstFrameVariable() + ": the pipe is closed");
    ::close(firstFrameFd);
    firstFrameFd = -1;
#endif
}

bool Session::writeAtExit(const char* option, const std::string& path, const std::string& bytes) const {
    errno = 0;
    std::FILE* f = std::fopen(path.c_str(), "wb");
    bool written = f && std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // A full disk shows only when the buffered bytes go out, at the close.
    if (f && std::fclose(f) != 0) written = false;
    if (!written) cannotWrite(option, path, errno);
    return written;
}

void Session::cannotWrite(const char* option, const std::string& path, int why) const {
    std::fprintf(stderr, "%s: %s: cannot write %s%s%s\n", identity.program.c_str(), option,
                 printable(path).c_str(), why ? ": " : "", why ? std::strerror(why) : "");
}

int Session::finish() {
    settingsWriter.flushNow();
    int status = 0;
    if (!options.screenshot.empty()) {
        if (!exitShotTaken) {
            failuresBeforeExitShot = renderer.failedCaptures();
            renderer.captureNow(options.screenshot);
        }
        if (renderer.failedCaptures() > failuresBeforeExitShot) {
            std::fprintf(stderr, "%s: --screenshot: cannot write %s\n", identity.program.c_str(),
                         printable(options.screenshot).c_str());
            status = 1;
        }
    }
    if (recorder && !writeAtExit("--record", options.record, recorder->text())) status = 1;
    if (desynced) status = 3;
    // The offline mix went to its file as it was made: the rest is written and the file closed.
    if (!options.mixOut.empty() && !audio->finishOfflineMix()) {
        cannotWrite("--mix-out", options.mixOut, audio->offlineMixError());
        status = 1;
    }
    if (!options.report.empty()) {
        nlohmann::json report;
        engine.writeReport(report);
        report["seed"] = seed;
        if (!writeAtExit("--report", options.report, report.dump(2) + "\n")) status = 1;
    }
    return status;
}

}  // namespace platform
