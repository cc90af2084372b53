#pragma once
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ads/ads.h"
#include "platform/app/busiest_frame.h"
#include "platform/app/runner.h"
#include "platform/app/settings_writer.h"
#include "platform/audio/audio.h"
#include "platform/core/drawn_pose.h"
#include "platform/core/engine.h"
#include "platform/core/memory.h"
#include "platform/input/script.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/ui.h"

namespace platform {

// One run of the game: the engine and its drawing, input and script, frame by frame. It lives on
// the heap so that a browser build can hand its frames to the page's animation loop.
struct Session {
    Session(const Options& o, const AppIdentity& id, const AdvertCard& card, std::unique_ptr<Window> w);
    ~Session();

    // The engine services besides drawing and input, in the order they take part in a frame:
    // input first, then the interface (which reads the frame's pointer), physics, adverts.
    void attachServices();

    Options options;
    AppIdentity identity;
    AdvertCard advertCard;
    std::unique_ptr<Window> window;
    Engine engine;
    InputStep inputStep;
    BusiestFrame busiest{engine};
    DrawnMotionCount drawnMotion{engine};  // the report's count of the ship's drawn motion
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
    bool desynced = false;  // a replay no longer matched its recording: the run stopped there

    void feed(const InputEvent& e);

    // One frame; false when the run is over.
    bool step();

    // A start-up timer (tools/startup-time) names a pipe in <PROGRAM>_FIRST_FRAME_FD (the
    // program's name in capitals): the first frame is then drawn, headless too, and one byte
    // goes down the pipe once it is shown.
    int firstFrameFd = -1;
    std::string firstFrameVariable() const;
    void watchFirstFrame();
    void tellFirstFrame();

    // Writes a file the run leaves at exit (`option` names it in the message); false, with one line
    // on stderr, when it cannot be written whole.
    bool writeAtExit(const char* option, const std::string& path, const std::string& bytes) const;
    // The one line for a file left at exit that could not be written (`why`: an errno, or 0).
    void cannotWrite(const char* option, const std::string& path, int why) const;

    // After the last frame: the screenshot, the recording and the report. Returns the exit status.
    int finish();
};

}  // namespace platform
