#pragma once
// Scripted input: a played run written down as a timeline of pointer and key events, played back
// in the window or headless (--script FILE), and written by --record FILE.
//
// The format: plain text, one entry a line. `#` starts a comment that runs to the end of the line;
// blank lines are ignored; words are separated by spaces or tabs.
//
//   TIME down X Y        the finger (left mouse button) goes down at screen point (X, Y)
//   TIME move X Y        the held finger moves to (X, Y)
//   TIME up              the finger is lifted
//   TIME tap NAME        down at the centre of the active interface object NAME, up one frame later
//                        (NAME is the rest of the line; an error is logged and the tap skipped when
//                        no such object is active at that moment)
//   TIME key back        the back key (Android's back button)
//   TIME key NAME down   a key goes down; `up` lets it go. NAME: left, right, up, down, w, a, s, d,
//   TIME key NAME up     space, enter, escape, p, tab, shift
//   TIME mouse X Y       the mouse moves over (X, Y) with no button held (it hides the focus ring)
//   TIME pad connect     a gamepad is plugged in (a headless run's virtual pad); `disconnect`
//   TIME pad disconnect  unplugs it, letting go of its buttons and centring its stick
//   TIME pad button NAME down|up   a pad button (a, b, x, y, back, start, leftshoulder,
//                        rightshoulder, dpad_up, dpad_down, dpad_left, dpad_right)
//   TIME pad axis NAME V the left stick's axis NAME (leftx, lefty) moves to V, -1 to 1; x grows to
//                        the right and y DOWNWARDS, as SDL reports a stick (lefty -1 is full up)
//   TIME screenshot FILE the frame of that moment is written to FILE as a PNG (FILE: rest of line)
//
//   seed N               the random seed of the run (used when --seed is not given)
//   frame-dt D           the headless frame time in seconds (used when --frame-dt is not given)
//   frame-times D D ...  the frame times of the first frames, in order, in seconds (headless); an
//                        entry D*K stands for K frames of D seconds; the list may run over several
//                        lines; after it, frames take the frame-dt time
//   frames N             the run ends after N frames (used when --frames is not given)
//
// Pad buttons and axes are accepted only while the script's pad is connected.
//
// TIME is the elapsed unscaled time in seconds (a number of 0 or more; times never decrease).
// An event applies in the first frame whose elapsed time (the sum of the frame times up to and
// including that frame) is at least TIME, before that frame's input step; events of one frame
// apply in file order. Screen points are pixels of the 450 x 800 logical screen, origin at the
// bottom-left corner, y up; a point may lie up to a screen's width and height outside the screen.
// A script lists at most a day of frame times at 60 a second (5184000). Frame times (0 to 1 s; frame-dt above
// 0) count in headless runs only: a window always runs on the clock. The whole file is read at start-up; a
// bad line stops the program with exit status 2 and `PROGRAM: --script FILE:LINE: <what was expected>`.
// The file is a regular file or a pipe (a shell's <(...)) of at most 16 MB; anything else stops the
// program the same way, at line 0. Outside text in a message is quoted with its control bytes escaped.
//
// A recording lists the seed, the frame count, every frame time (as the engine counted it) and
// every input event the game was fed, by the window, the script or the built-in pilot (taps
// become their down and up), so that `PROGRAM --headless --script REC` (with the same other
// options, without the pilot) plays the run again and ends with the same report. Its first line
// names the format, and it holds checkpoints of the run that a replay compares as it plays:
//
//   recording 2          a recording of format 2 (the only one this build replays; a file
//                        without this line is a plain script, played without checks)
//   check F NAME VALUE ...   after frame F (counted from 1) the run read so: NAME VALUE pairs
//                        such as `positions HASH` (the scene's objects and where they are),
//                        `scene 1`, `score 120`. A replay that reads otherwise stops there (a
//                        desync): `PROGRAM: --script FILE:LINE: desync after frame F: NAME is V,
//                        the recording has W`, exit status 3.
#include <cstdint>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"
#include "platform/input/input.h"

namespace platform {

// The event as its script line reads after the time ("key left down", "pad axis leftx 0.5").
std::string scriptWords(const InputEvent& e);
// Feeds Input::get().
void feedInput(const InputEvent& e);

// A line of a script that is not understood. what() = "FILE:LINE: what was expected".
class ScriptError : public std::runtime_error {
  public:
    ScriptError(const std::string& file, int line, const std::string& expected);
    int line() const { return line_; }
    const std::string& expected() const { return expected_; }

  private:
    int line_;
    std::string expected_;
};

// What a run reads after one of its frames, as NAME VALUE pairs in a fixed order.
struct Checkpoint {
    uint64_t frame = 0;  // frames run so far
    std::vector<std::pair<std::string, std::string>> values;
    int line = 0;  // in the script it was read from
    bool operator==(const Checkpoint& o) const { return frame == o.frame && values == o.values; }
};
// How `now` differs from `recorded` (the first value that differs: "score is 12, the recording
// has 10"), or nothing when they agree.
std::optional<std::string> checkpointDifference(const Checkpoint& now, const Checkpoint& recorded);

struct ScriptEvent {
    // Fed: a key, hover or pad line, fed as `input`.
    enum class Kind { Down, Move, Up, Tap, Back, Screenshot, Fed } kind = Kind::Down;
    double time = 0.0;
    Vec2 point{};
    std::string text;  // Tap: the object's name; Screenshot: the file
    InputEvent input;  // Fed
    int line = 0;
};

class Script {
  public:
    // The logical screen the points are given in.
    static constexpr double kScreenWidth = 450, kScreenHeight = 800;
    // Points may lie up to one screen's width and height outside it (a drag off the edge); further
    // out they are a mistake.
    static constexpr double kMinX = -kScreenWidth, kMaxX = 2 * kScreenWidth;
    static constexpr double kMinY = -kScreenHeight, kMaxY = 2 * kScreenHeight;
    // The recording format this build writes and replays.
    static constexpr int kRecordingFormat = 2;
    // The most frame times a script may list: a day of frames at 60 a second.
    static constexpr uint64_t kMaxFrameTimes = 60ULL * 60 * 60 * 24;
    // The largest script file read (a longer one, or a pipe that runs on, is refused).
    static constexpr size_t kMaxFileBytes = 16u << 20;

    // Reads a whole script; a bad line raises ScriptError naming `fileName` and the line.
    static Script parse(const std::string& text, const std::string& fileName = "script");
    // A regular file or a pipe of at most kMaxFileBytes; anything else is a ScriptError at line 0,
    // which names the file alone.
    static Script load(const std::string& path);

    const std::vector<ScriptEvent>& events() const { return events_; }
    std::optional<uint64_t> seed() const { return seed_; }
    std::optional<double> frameDt() const { return frameDt_; }
    // Every listed frame time, in order (at most kMaxFrameTimes).
    std::vector<double> frameTimes() const;
    uint64_t frameTimeCount() const { return frameTimeCount_; }
    // The time of frame `index` (0 = the first frame) when the frame-times list gives it.
    std::optional<double> frameTime(uint64_t index) const;
    std::optional<long> frames() const { return frames_; }
    // The recording format named by a `recording N` line; nothing for a plain script.
    std::optional<int> recordingFormat() const { return format_; }
    const std::vector<Checkpoint>& checks() const { return checks_; }
    // The checkpoint recorded after frame `frame`, if any (asked with frames that only grow).
    const Checkpoint* checkAfter(uint64_t frame);
    const std::string& fileName() const { return fileName_; }

    // Playback, once per frame before it runs: `elapsed` = the elapsed unscaled time including
    // this frame. Feeds the due events to `sink` and returns the screenshot files due now.
    std::vector<std::string> advance(double elapsed, const std::function<void(const InputEvent&)>& sink);
    bool finished() const { return next_ >= events_.size() && !releasePending_; }

    // The interface toolkit answers where the centre of an active object is (a screen point), or
    // nothing when there is no such active object.
    static void setTapResolver(std::function<std::optional<Vec2>(const std::string&)> resolver);

  private:
    std::vector<ScriptEvent> events_;
    std::optional<uint64_t> seed_;
    std::optional<double> frameDt_;
    // The frame-times list as runs of equal times: (time, frames listed up to and including it).
    std::vector<std::pair<double, uint64_t>> frameRuns_;
    uint64_t frameTimeCount_ = 0;
    std::optional<long> frames_;
    std::optional<int> format_;
    std::vector<Checkpoint> checks_;
    size_t nextCheck_ = 0;
    std::string fileName_;
    size_t next_ = 0;
    bool releasePending_ = false;
};

// Writes a played run in the script format: the seed, each frame's time and each fed event.
class ScriptRecorder {
  public:
    void setSeed(uint64_t seed) { seed_ = seed; }
    // The command named in the recording's first line.
    void setProgram(std::string program) { program_ = std::move(program); }
    // Call once per frame, in order, with the frame time the engine is given.
    void frame(double dt) { frames_.push_back(dt); }
    // An event fed in the frame whose elapsed time is `elapsed`.
    void event(double elapsed, const InputEvent& e) { events_.push_back({elapsed, e}); }
    // A checkpoint taken after the frame whose elapsed time is `elapsed`.
    void check(double elapsed, Checkpoint c) { checks_.push_back({elapsed, std::move(c)}); }
    // A checkpoint is taken after every this many frames.
    static constexpr uint64_t kCheckEvery = 60;
    std::string text() const;

  private:
    std::optional<uint64_t> seed_;
    std::string program_ = "game";
    std::vector<double> frames_;
    std::vector<std::pair<double, InputEvent>> events_;
    std::vector<std::pair<double, Checkpoint>> checks_;
};

}  // namespace platform
