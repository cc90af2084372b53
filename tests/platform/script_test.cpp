/*
 * Exercises input from script text to a finished run. Parsing turns text into timed events,
 * settings and checks, `advance` hands out what is due as frame time adds up, and `ScriptRecorder`
 * writes text that must parse back to the same run. Other tests push SDL events into a headless
 * `Window` and compare the `InputEvent`s it passes on, or start a whole `Runner` whose probe scene
 * writes what it saw to `probeLog`. The tap resolver, the log, `Lifecycle` and `probeLog` are
 * shared across tests, so fixtures reset the first three and a test clears `probeLog` before a run
 * it will compare.
 */
#include <SDL.h>
#include <SDL_image.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/app/runner.h"
#include "platform/input/input.h"
#include "platform/input/script.h"
#include "platform/io/log.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

using Kind = InputEvent::Kind;

// Replaces whatever the file held. The stream is a temporary, so it is flushed and closed at the
// end of the statement, and the text is on disk before the caller hands the path to a run.
void writeFile(const std::string& path, const std::string& text) {
    std::ofstream(path) << text;
}

// Gives the file's whole text, newlines included. A file that cannot be opened gives an empty
// string, the same as an empty file, so two equal results alone do not prove that anything was
// read.
std::string readFile(const std::string& path) {
    std::ostringstream s;
    s << std::ifstream(path).rdbuf();
    return s.str();
}

// Gives a test a quiet, empty log, a folder of its own and a way to run the program inside it. The
// window tests build on it too.
class ScriptTest : public ::testing::Test {
  protected:
    QuietLog quiet_;  // first, so that the whole fixture is quiet
    // Lines logged by an earlier test would spoil a test that counts them, such as the one that
    // expects exactly one line for a tap that finds no object.
    ScriptTest() { log::clear(); }
    // The resolver is static and outlives the test that set it. Taking it out here keeps a later
    // script from resolving a tap through a function, or a scene, that belonged to this test.
    ~ScriptTest() override { Script::setTapResolver(nullptr); }
    // A file in this test's own temporary folder.
    std::string tempFile(const std::string& name) const { return dir.file(name); }
    // The whole program with a probe scene, its data folder inside this test's folder.
    int runGame(std::vector<std::string> args) const;

    TempDir dir;
};

TEST_F(ScriptTest, ParsesEventsSettingsCommentsAndBlankLines) {
    // Tabs and runs of spaces both separate words, numbers may carry an exponent (`1e2` is 100),
    // and a tap's name runs to the end of its line, so "Start Button" keeps its space.
    Script s = Script::parse(
        "# a run\n"
        "seed 42\n"
        "frame-dt 0.02\n"
        "frame-times 0.01 0.015*3\n"
        "frame-times 0.02   # more\n"
        "frames 300\n"
        "\n"
        "0 down 10 20.5\n"
        "0.25\tmove  -3 1e2\n"
        "0.25 up\n"
        "1 tap Start Button\n"
        "1 key back\n"
        "2.5 screenshot shots/end.png\n",
        "good.txt");
    EXPECT_EQ(s.seed(), 42u);
    EXPECT_EQ(s.frameDt(), 0.02);
    EXPECT_EQ(s.frames(), 300);
    // `D*K` stands for K frames of D seconds, and a second `frame-times` line adds to the first: 1
    // + 3 from the first line and 1 from the second make five frames.
    EXPECT_EQ(s.frameTimes(), (std::vector<double>{0.01, 0.015, 0.015, 0.015, 0.02}));
    EXPECT_EQ(s.frameTime(1), 0.015);
    // Indices start at 0, so with five frame times 4 is the last valid one. Past the end the
    // answer is no value, not a default length.
    EXPECT_EQ(s.frameTime(5), std::nullopt);
    ASSERT_EQ(s.events().size(), 6u);
    const auto& e = s.events();
    EXPECT_EQ(e[0].kind, ScriptEvent::Kind::Down);
    EXPECT_EQ(e[0].point, (Vec2{10.f, 20.5f}));
    EXPECT_EQ(e[0].line, 8);
    EXPECT_EQ(e[1].kind, ScriptEvent::Kind::Move);
    EXPECT_EQ(e[1].point, (Vec2{-3.f, 100.f}));
    EXPECT_EQ(e[1].time, 0.25);
    EXPECT_EQ(e[2].kind, ScriptEvent::Kind::Up);
    EXPECT_EQ(e[3].kind, ScriptEvent::Kind::Tap);
    EXPECT_EQ(e[3].text, "Start Button");
    EXPECT_EQ(e[4].kind, ScriptEvent::Kind::Back);
    EXPECT_EQ(e[5].kind, ScriptEvent::Kind::Screenshot);
    EXPECT_EQ(e[5].text, "shots/end.png");
    EXPECT_EQ(e[5].time, 2.5);
}

// Each text has one fault, and the parser must refuse it with the right line and wording. The
// cases also fix the limits: times may repeat but not go back, and the pad must be connected at
// the point where a button or axis is used.
TEST_F(ScriptTest, BadLinesNameTheLineAndWhatWasExpected) {
    struct Case {
        const char* text;
        int line;
        // Just the beginning of the message, so a case can leave out a long tail such as the list
        // of key names.
        const char* expected;
    } cases[] = {
        {"down 1 2", 1,
         "expected a time in seconds or one of seed, frame-dt, frame-times, frames; got 'down'"},
        {"-1 up", 1, "expected a time of 0 or more, got '-1'"},
        {"1 up\n# note\n0.5 up", 3, "expected a time of at least 1 (times never decrease), got '0.5'"},
        {"nan up", 1, "expected a time in seconds"},
        {"1e999 up", 1, "expected a time in seconds"},
        {"0.5", 1, "expected an event after the time: down, move, up, tap, key, mouse, pad or screenshot"},
        {"\n\n1 jump 3", 3, "expected down, move, up, tap, key, mouse, pad or screenshot, got 'jump'"},
        {"1 down 5", 1, "expected 'down X Y' with two numbers (a screen point in pixels)"},
        {"1 move a b", 1, "expected 'move X Y' with two numbers (a screen point in pixels)"},
        {"1 down 1 2 3", 1, "expected 'down X Y' with two numbers (a screen point in pixels)"},
        {"1 up now", 1, "expected nothing after 'up'"},
        {"1 key menu", 1, "expected 'key back'"},
        {"1 tap   # nobody", 1, "expected 'tap NAME' with the name of an interface object"},
        {"1 screenshot", 1, "expected 'screenshot FILE' with the PNG file to write"},
        {"seed -3", 1, "expected 'seed N' with a whole number of 0 or more"},
        {"frame-dt 0", 1, "expected 'frame-dt D' with a time in seconds above 0 and at most 1"},
        {"frame-times 0.1 2", 1, "expected frame times of 0 to 1 second, each D or D*K, got '2'"},
        {"frame-times 0.1*0", 1, "expected frame times of 0 to 1 second, each D or D*K, got '0.1*0'"},
        {"frames many", 1, "expected 'frames N' with a whole number of 0 or more"},
        // Points further than a screen's size outside the screen, or too large for the game at all.
        {"1 move 1e300 0", 1, "expected a screen point within -450 to 900 across and -800 to 1600 up"},
        {"1 down 0 -801", 1, "expected a screen point within"},
        {"1 down 901 0", 1, "expected a screen point within"},
        {"1 move 1e39 1e39", 1, "expected a screen point within"},
        // A frame list of a few bytes must not ask for gigabytes.
        {"frame-times 0.016*100000000", 1, "expected frame times of 0 to 1 second, each D or D*K"},
        // Keys, the mouse and the pad.
        {"1 key jump down", 1, "expected 'key back' or 'key NAME down|up' with NAME one of left, right, up"},
        {"1 key left", 1, "expected 'key back' or 'key NAME down|up'"},
        {"1 key left sideways", 1, "expected 'key left down' or 'key left up'"},
        {"1 mouse 3", 1, "expected 'mouse X Y' with two numbers"},
        {"1 pad button a down", 1, "expected 'pad connect' before the pad's buttons and axes"},
        {"1 pad connect\n2 pad disconnect\n3 pad axis leftx 0", 3, "expected 'pad connect' before"},
        {"1 pad connect\n1 pad button z down", 2, "expected 'pad button NAME down|up' with NAME one of a, b"},
        {"1 pad connect\n1 pad axis leftx 1.5", 2,
         "expected 'pad axis NAME V' with NAME one of leftx, lefty"},
        {"1 pad connect\n1 pad axis rightx 0", 2, "expected 'pad axis NAME V'"},
        {"1 pad", 1,
         "expected 'pad connect', 'pad disconnect', 'pad button NAME down|up' or 'pad axis NAME V'"},
        {"recording 1", 1,
         "expected 'recording 2' (this build replays recordings of format 2), got 'recording 1'"},
        {"recording two", 1, "expected 'recording 2'"},
        {"recording 2\n1 up\nrecording 2", 3, "expected 'recording N' once, before the events and checks"},
        {"check 60", 1, "expected 'check F NAME VALUE ...' with a frame number and NAME VALUE pairs"},
        {"check 60 score", 1, "expected 'check F NAME VALUE ...'"},
        {"check soon score 1", 1, "expected 'check F NAME VALUE ...'"},
        {"check 120 score 1\ncheck 120 score 2", 2, "expected a check after a later frame than 120, got 120"},
        {"frame-times 0.016*5184000\nframe-times 0.02", 2,
         "expected at most 5184000 frame times in all (a day at 60 frames a second), got '0.02' after "
         "5184000"},
        // The file's own bytes are shown escaped: a terminal printing the message obeys none of them.
        {"\x1b[2J\x1b]0;title\x07 up", 1,
         "expected a time in seconds or one of seed, frame-dt, frame-times, frames; got "
         "'\\x1b[2J\\x1b]0;title\\x07'"},
        {"1 \23331m 1 2", 1, "expected down, move, up, tap, key, mouse, pad or screenshot, got '\\x9b31m'"},
    };
    for (const Case& c : cases) {
        try {
            // Reaching the line after this one means the text was accepted, which is itself the
            // failure. An exception of another type is not caught here and fails the test as well.
            Script::parse(c.text, "bad.txt");
            ADD_FAILURE() << "accepted: " << c.text;
        } catch (const ScriptError& e) {
            EXPECT_EQ(e.line(), c.line) << c.text;
            // `rfind` with position 0 can match only at the very start, so this is a "starts with"
            // test: 0 when the message begins with the expected words, `npos` when they stand
            // further in or are absent.
            EXPECT_EQ(e.expected().rfind(c.expected, 0), 0u) << c.text << " -> " << e.expected();
            EXPECT_EQ(std::string(e.what()), "bad.txt:" + std::to_string(c.line) + ": " + e.expected());
        }
    }
    // A file that cannot be opened raises the same type as a bad line, so a caller needs one
    // handler for both.
    EXPECT_THROW(Script::load(tempFile("missing.txt")), ScriptError);
}

// What a script is read from: a regular file or a pipe, up to the size limit. A device that never
// ends, a folder or a pipe that runs on is refused with one line, at once.
TEST_F(ScriptTest, OnlyAFileOrAPipeOfLimitedSizeIsRead) {
    const std::string oversize = tempFile("oversize.txt");
    writeFile(oversize, "seed 1\n");
    // Growing the file this way fills it with zero bytes without the test having to build them in
    // memory. One byte above the limit is the smallest size that must be refused.
    std::filesystem::resize_file(oversize, Script::kMaxFileBytes + 1);
    std::filesystem::create_directory(tempFile("folder"));
    struct Case {
        std::string path;
        const char* expected;
    } cases[] = {
        {"/dev/zero", "expected a regular file or a pipe"},
        {tempFile("folder"), "expected a regular file or a pipe"},
        {oversize, "expected a script of at most 16 MB"},
    };
    for (const Case& c : cases) {
        // Node's file system has no /dev/zero (nor may a shared machine's, written over by a file).
        if (c.path == "/dev/zero" && !std::filesystem::is_character_file(c.path)) continue;
        try {
            Script::load(c.path);
            ADD_FAILURE() << "accepted: " << c.path;
        } catch (const ScriptError& e) {
            // These errors concern the whole file, so the message goes straight from the path to
            // the text, with no line number between them as a bad line would have.
            EXPECT_EQ(std::string(e.what()), c.path + ": " + c.expected);
        }
    }
    // A file of exactly the limit is read.
    std::string full = "seed 9\n";
    // The padding is newlines because blank lines are valid in a script. The size is then the only
    // thing that could get this file refused, and the seed on its first line shows that it was
    // parsed.
    full.resize(Script::kMaxFileBytes, '\n');
    writeFile(tempFile("full.txt"), full);
    EXPECT_EQ(Script::load(tempFile("full.txt")).seed(), 9u);
}

#ifndef __EMSCRIPTEN__
// A pipe has no size to ask for beforehand, so the limit has to hold while reading. One short
// script must be read to its end, and one just past the limit must be refused.
TEST_F(ScriptTest, APipeIsReadToItsEndOrRefusedPastTheLimit) {
    // The shell's <(...) hands the program a pipe named /dev/fd/N; a writer feeds it `bytes`.
    auto loadPiped = [](const std::string& bytes) {
        // `fds[0]` is the end to read from and `fds[1]` the end to write to.
        int fds[2];
        if (::pipe(fds) != 0) throw std::runtime_error("no pipe");
        // The writing needs a thread of its own. A pipe buffers far less than 16 MB, so a writer
        // on this thread would block before `Script::load` had begun to read. Closing the write
        // end afterwards is what gives the reader its end of file.
        std::thread writer([&] {
            for (size_t at = 0; at < bytes.size();) {
                // `write` may take fewer bytes than offered, so `at` moves on by what was really
                // taken and the loop offers the rest. Zero or an error ends the writing.
                const ssize_t n =
                    ::write(fds[1], bytes.data() + at, std::min<size_t>(bytes.size() - at, 65536));
                if (n <= 0) break;
                at += static_cast<size_t>(n);
            }
            ::close(fds[1]);
        });
        // Cleans up on both ways out, a returned script and a thrown `ScriptError`. Without the
        // join, destroying a `std::thread` that is still running would terminate the process. It
        // is declared after `writer`, so it is destroyed first, while the thread object still
        // exists.
        struct Join {
            std::thread& t;
            int fd;
            ~Join() {
                // The join comes before the close. With the read end already closed, a writer
                // still busy would get SIGPIPE, which by default kills the process.
                t.join();
                ::close(fd);
            }
        } join{writer, fds[0]};
        return Script::load("/dev/fd/" + std::to_string(fds[0]));
    };
    EXPECT_EQ(loadPiped("seed 5\n0 down 1 2\n").seed(), 5u);
    // Comment lines past the limit: read whole, they would be a valid script.
    std::string endless;
    while (endless.size() <= Script::kMaxFileBytes) endless += "# and on and on\n";
    // The text is made of 16-byte lines and stops growing once it passes the limit, so it is at
    // most 16 bytes too long. A reader that stops at the limit leaves no more than that in the
    // pipe, which its buffer holds, so the writer finishes and the join returns.
    try {
        loadPiped(endless);
        ADD_FAILURE() << "a pipe past the limit was read";
    } catch (const ScriptError& e) {
        EXPECT_EQ(e.line(), 0);
        EXPECT_EQ(e.expected(), "expected a script of at most 16 MB");
    }
}
#endif

// The accepting side of the limits tested above. Both ends of the range count as inside: with a
// screen of 450 by 800, a point may lie one full screen beyond any edge.
TEST_F(ScriptTest, PointsAroundTheScreenAndLongFrameListsAreAccepted) {
    // The two groups add up to 5000000 + 184000 = 5184000 frame times, exactly the number allowed.
    Script s = Script::parse(
        "0 down -450 -800\n0 move 900 1600\n0 move 225.5 400\nframe-times 0.01*5000000 0.02*184000\n");
    ASSERT_EQ(s.events().size(), 3u);
    EXPECT_EQ(s.events()[0].point, (platform::Vec2{-450.f, -800.f}));
    EXPECT_EQ(s.events()[1].point, (platform::Vec2{900.f, 1600.f}));
    EXPECT_EQ(s.frameTimeCount(), Script::kMaxFrameTimes);
    EXPECT_EQ(s.frameTime(0), 0.01);
    // The last index of the first group. The next one, 5000000, is the first of the second group,
    // so an error of one at the border would show here.
    EXPECT_EQ(s.frameTime(4999999), 0.01);
    EXPECT_EQ(s.frameTime(5000000), 0.02);
    EXPECT_EQ(s.frameTime(Script::kMaxFrameTimes - 1), 0.02);
    EXPECT_EQ(s.frameTime(Script::kMaxFrameTimes), std::nullopt);
}

// Plays a script against a steady 60 frames a second and notes the frame in which each event comes
// out. An event is due in the first frame whose summed time reaches its own, with some allowance
// for rounding.
TEST_F(ScriptTest, EventsApplyInTheFirstFrameThatReachesTheirTime) {
    Script s = Script::parse(
        "0 down 1 2\n"
        "0.02 move 3 4\n"  // 1/60 < 0.02 <= 2/60: frame 2
        "1 up\n"           // 60 frames of 1/60 add up to 1 only within rounding: frame 60
        "1 screenshot a.png\n"
        "1.5 tap Start\n"    // frame 90, lifted in frame 91
        "1.5 tap Missing\n"  // not found: logged and skipped
        "2 key back\n");
    // Stands in for the interface: it knows one name and its point on the screen. For another name
    // it returns nothing, which must make the tap disappear without a press or a lift.
    Script::setTapResolver([](const std::string& name) -> std::optional<Vec2> {
        if (name == "Start") return Vec2{225.f, 100.f};
        return std::nullopt;
    });
    std::vector<std::pair<int, InputEvent>> seen;
    std::vector<std::pair<int, std::string>> shots;
    double elapsed = 0.0;
    // The last event is at 2 seconds, frame 120. The ten frames after it would show an event that
    // came late or came twice.
    for (int frame = 1; frame <= 130; ++frame) {
        elapsed += 1.0 / 60.0;
        // Input goes out through the callback during the call, while the screenshots due are
        // returned as file names, so the caller decides when to take them.
        for (auto& f : s.advance(elapsed, [&](const InputEvent& e) { seen.emplace_back(frame, e); }))
            shots.emplace_back(frame, f);
    }
    std::vector<std::pair<int, InputEvent>> expected = {
        {1, {Kind::Down, {1.f, 2.f}}},      {2, {Kind::Move, {3.f, 4.f}}}, {60, {Kind::Up, {}}},
        {90, {Kind::Down, {225.f, 100.f}}}, {91, {Kind::Up, {}}},          {120, {Kind::Back, {}}},
    };
    EXPECT_EQ(seen, expected);
    EXPECT_EQ(shots, (std::vector<std::pair<int, std::string>>{{60, "a.png"}}));
    EXPECT_TRUE(s.finished());
    // The tap that found no object leaves one line and is not tried again in later frames. Its
    // number is the line in the script: `1.5 tap Missing` is the sixth.
    ASSERT_EQ(log::lines().size(), 1u);
    EXPECT_EQ(log::lines()[0], "script line 6: tap 'Missing': no active interface object of that name");
}

// Writes a run with the recorder, parses the text and compares the values exactly, with no
// tolerance.
TEST_F(ScriptTest, RecordingReadsBackAsTheSameRun) {
    ScriptRecorder rec;
    rec.setSeed(99);
    // Repeated, uneven and zero lengths together. The long fraction shows whether the text keeps
    // enough digits, since one lost digit would make the comparison of `times` fail.
    std::vector<double> times = {1.0 / 60.0, 1.0 / 60.0, 1.0 / 60.0, 0.0171234567891, 0.25, 0.0};
    double elapsed = 0.0;
    std::vector<std::pair<double, InputEvent>> fed;
    for (size_t i = 0; i < times.size(); ++i) {
        // The frame is recorded before its event, and `elapsed` already includes that frame when
        // the event is stamped. This is the same order in which a replay adds the frame time and
        // then asks for events.
        rec.frame(times[i]);
        elapsed += times[i];
        // Even steps press and odd ones move, with x at 11.125 and then 13.125; the last step
        // becomes the back key. A third has no exact decimal form, so the points test the printed
        // digits as well.
        InputEvent e =
            i % 2 ? InputEvent{Kind::Move, {10.125f + i, 799.5f}} : InputEvent{Kind::Down, {1.f / 3.f, 2.f}};
        if (i == 5) e = {Kind::Back, {}};
        rec.event(elapsed, e);
        fed.emplace_back(elapsed, e);
    }
    Script s = Script::parse(rec.text(), "rec.txt");
    EXPECT_EQ(s.seed(), 99u);
    EXPECT_EQ(s.frames(), static_cast<long>(times.size()));
    EXPECT_EQ(s.frameTimes(), times);
    // Replayed with the recorded frame times, every event lands in its own frame again.
    std::vector<std::pair<double, InputEvent>> replayed;
    double t = 0.0;
    for (size_t i = 0; i < times.size(); ++i) {
        // The same doubles added in the same order give the same sums to the last bit, so the
        // times in `replayed` and `fed` can be compared with plain equality.
        t += *s.frameTime(i);
        s.advance(t, [&](const InputEvent& e) { replayed.emplace_back(t, e); });
    }
    EXPECT_EQ(replayed, fed);
}

// Looks at the recorded text itself and then at what parsing makes of it. A check describes the
// state after its frame, so it has to stand below that frame's events.
TEST_F(ScriptTest, ARecordingNamesItsFormatAndKeepsEachCheckAfterItsFramesEvents) {
    ScriptRecorder rec;
    const double dt = 1.0 / 60.0;
    // A checkpoint is a frame number with names and values in a fixed order, both kept as text.
    const Checkpoint first{1, {{"scene", "0"}, {"score", "5"}}}, second{2, {{"scene", "1"}, {"score", "7"}}};
    rec.frame(dt);
    rec.event(dt, {Kind::Down, {1.f, 2.f}});
    rec.check(dt, first);
    rec.frame(dt);
    rec.event(2 * dt, {Kind::Up, {}});
    rec.check(2 * dt, second);
    const std::string text = rec.text();
    EXPECT_EQ(text.rfind("recording 2\n", 0), 0u) << text;
    const size_t down = text.find(" down 1 2\n"), check1 = text.find("\ncheck 1 scene 0 score 5\n"),
                 up = text.find(" up\n"), check2 = text.find("\ncheck 2 scene 1 score 7\n");
    // `find` gives `npos`, the largest possible value, for text that is absent. Once `check2` is
    // known to be found, the rising chain of comparisons below also proves that the other three
    // were.
    ASSERT_NE(check2, std::string::npos) << text;
    EXPECT_LT(down, check1) << text;
    EXPECT_LT(check1, up) << text;
    EXPECT_LT(up, check2) << text;

    Script s = Script::parse(text, "rec.txt");
    EXPECT_EQ(s.recordingFormat(), Script::kRecordingFormat);
    EXPECT_EQ(s.checks(), (std::vector<Checkpoint>{first, second}));
    // Asked frame by frame, each check answers after its own frame only.
    std::vector<const Checkpoint*> found;
    // Frames count from 1, so 0 and 3 lie just outside the two checks and must give a null
    // pointer.
    for (uint64_t f = 0; f <= 3; ++f) found.push_back(s.checkAfter(f));
    // This compares addresses, not contents: the answers have to point into the script's own list,
    // so they are good only as long as that list is.
    EXPECT_EQ(found, (std::vector<const Checkpoint*>{nullptr, &s.checks()[0], &s.checks()[1], nullptr}));
    // A hand-written script names no format and holds no checks.
    EXPECT_EQ(Script::parse("0 up\n").recordingFormat(), std::nullopt);
}

// The run's values come first and the recording's second, and the message depends on that order.
// When both score and kills differ, only score is named, since it comes first. A value found on
// one side alone counts as a difference, whichever side has it.
TEST(CheckpointTest, TheFirstValueThatDiffersFromTheRecordingIsNamed) {
    const Checkpoint recorded{60, {{"scene", "1"}, {"score", "10"}, {"kills", "2"}}};
    struct Case {
        std::vector<std::pair<std::string, std::string>> now;
        // No value means that the two agree.
        std::optional<std::string> difference;
    } cases[] = {
        {{{"scene", "1"}, {"score", "10"}, {"kills", "2"}}, std::nullopt},
        {{{"scene", "1"}, {"score", "12"}, {"kills", "3"}}, "score is 12, the recording has 10"},
        {{{"scene", "1"}, {"kills", "2"}}, "score is missing, the recording has 10"},
        {{{"scene", "1"}, {"score", "10"}, {"kills", "2"}, {"laser", "yes"}},
         "laser is yes, the recording has none"},
    };
    for (const Case& c : cases) EXPECT_EQ(checkpointDifference({60, c.now}, recorded), c.difference);
}

// ---- the window's input --------------------------------------------------------------------------

class WindowInputTest : public ScriptTest {
  protected:
    // `config` is static, so it can be called here before the members exist. The window is
    // headless.
    WindowInputTest() : window(config()) {
        // Focus subscribers are kept outside the fixture. Clearing them before and after a test
        // matters because a subscriber may hold a reference to a local variable of the test that
        // added it.
        Lifecycle::reset();
        window.onInput = [this](const InputEvent& e) { got.push_back(e); };
    }
    ~WindowInputTest() override { Lifecycle::reset(); }
    static WindowConfig config() {
        WindowConfig c;
        c.headless = true;
        return c;
    }
    // SDL copies the event into its queue, so the parameter may end with this call. 1 means it was
    // queued. A failed assertion leaves only this helper and marks the test as failed, while the
    // test itself runs on.
    static void push(SDL_Event e) { ASSERT_EQ(SDL_PushEvent(&e), 1) << SDL_GetError(); }
    // SDL gives a finger's place as a fraction of the window from 0 to 1, measured from the top
    // left, unlike the mouse helpers, which take pixels. `touch` is the device and `id` the finger
    // on it.
    static SDL_Event finger(Uint32 type, SDL_TouchID touch, SDL_FingerID id, float x, float y) {
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = touch;
        e.tfinger.fingerId = id;
        e.tfinger.x = x;
        e.tfinger.y = y;
        return e;
    }
    // `which` names the mouse, or holds `SDL_TOUCH_MOUSEID` when SDL made the event from a touch.
    // `y` counts down from the top, as SDL does.
    static SDL_Event mouseButton(Uint32 type, Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = type;
        e.button.which = which;
        e.button.button = SDL_BUTTON_LEFT;
        e.button.x = x;
        e.button.y = y;
        return e;
    }
    static SDL_Event mouseMotion(Uint32 which, int x, int y) {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.which = which;
        e.motion.x = x;
        e.motion.y = y;
        return e;
    }
    static SDL_Event windowEvent(Uint8 what) {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        return e;
    }

    Window window;
    std::vector<InputEvent> got;
};

// One gesture can reach SDL's queue both as touch and as mouse. The test feeds both forms in a
// mixed order and expects each gesture once, in screen points.
TEST_F(WindowInputTest, TouchesAndMouseEachArriveOnceAsScreenPoints) {
    // SDL's copies on their own (a mouse made from a touch, a touch made from the mouse) are no input.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 50, 50));
    push(mouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 50, 50));
    push(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f));
    push(finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 0.5f, 0.5f));
    window.pollEvents();
    EXPECT_TRUE(got.empty());

    // A touch, with the mouse copies SDL makes of it, and a second finger that is not the pointer.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, SDL_TOUCH_MOUSEID, 225, 200));
    push(finger(SDL_FINGERDOWN, 3, 1, 0.5f, 0.25f));
    push(finger(SDL_FINGERDOWN, 3, 2, 0.1f, 0.1f));
    push(finger(SDL_FINGERMOTION, 3, 1, 0.6f, 0.5f));
    push(mouseMotion(SDL_TOUCH_MOUSEID, 270, 400));
    push(finger(SDL_FINGERUP, 3, 2, 0.1f, 0.1f));
    push(finger(SDL_FINGERUP, 3, 1, 0.6f, 0.5f));
    push(mouseButton(SDL_MOUSEBUTTONUP, SDL_TOUCH_MOUSEID, 270, 400));
    // The mouse, with the touch copy SDL may make of it; motion counts only while held.
    push(mouseMotion(0, 5, 5));
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 10, 790));
    push(finger(SDL_FINGERDOWN, SDL_MOUSE_TOUCHID, 0, 10.f / 450.f, 790.f / 800.f));
    push(mouseMotion(0, 20, 780));
    push(mouseButton(SDL_MOUSEBUTTONUP, 0, 20, 780));
    push(finger(SDL_FINGERUP, SDL_MOUSE_TOUCHID, 0, 20.f / 450.f, 780.f / 800.f));
    window.pollEvents();

    // Screen points count up from the bottom of a 450 by 800 screen. The finger at (0.5, 0.25) is
    // 225 across and 200 down, so it arrives as (225, 600); the mouse at (10, 790) arrives as (10,
    // 10).
    std::vector<InputEvent> expected = {
        {Kind::Down, {225.f, 600.f}}, {Kind::Move, {270.f, 400.f}}, {Kind::Up, {}},
        {Kind::Down, {10.f, 10.f}},   {Kind::Move, {20.f, 20.f}},   {Kind::Up, {}},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(WindowInputTest, BackKeyFocusLifecycleAndQuit) {
    std::vector<bool> focus;
    // The callback refers to the local `focus`, and the fixture's destructor drops it through
    // `Lifecycle::reset`.
    Lifecycle::onFocusChanged([&](bool f) { focus.push_back(f); });

    SDL_Event key{};
    key.type = SDL_KEYDOWN;
    key.key.keysym.scancode = SDL_SCANCODE_ESCAPE;
    push(key);
    key.key.repeat = 1;  // a held key repeats: still one back press
    push(key);
    key.key.repeat = 0;
    key.key.keysym.scancode = SDL_SCANCODE_AC_BACK;
    push(key);
    // Losing the focus with the finger down lifts it; coming back tells the subscribers.
    push(mouseButton(SDL_MOUSEBUTTONDOWN, 0, 100, 100));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_LOST));
    push(windowEvent(SDL_WINDOWEVENT_FOCUS_GAINED));
    // Going to the background and coming back reach the same subscribers as losing and gaining the
    // focus, which makes the second false and true in the expected list.
    SDL_Event app{};
    app.type = SDL_APP_DIDENTERBACKGROUND;
    push(app);
    app.type = SDL_APP_DIDENTERFOREGROUND;
    push(app);
    window.pollEvents();
    // Quit is pushed only after this check, in a poll of its own, to show that none of the earlier
    // events asks the program to end.
    EXPECT_FALSE(window.quitRequested());
    SDL_Event quit{};
    quit.type = SDL_QUIT;
    push(quit);
    window.pollEvents();

    // No mouse release was pushed, so the final lift can only come from the lost focus. The press
    // at 100 from the top is 700 from the bottom.
    std::vector<InputEvent> expected = {
        {Kind::Back, {}}, {Kind::Back, {}}, {Kind::Down, {100.f, 700.f}}, {Kind::Up, {}}};
    EXPECT_EQ(got, expected);
    EXPECT_EQ(focus, (std::vector<bool>{false, true, false, true}));
    EXPECT_TRUE(window.quitRequested());
    EXPECT_FALSE(window.suspended());  // headless runs never wait for the focus
}

// Keys carry their number and whether they went down or up. The mouse position is told for the
// first motion after them, (40, 700), and not for the next one at 50.
TEST_F(WindowInputTest, KeysArriveDownAndUpAndTheMouseIsToldOnceAfterThem) {
    auto keyEvent = [](Uint32 type, SDL_Scancode sc, int repeat = 0) {
        SDL_Event e{};
        e.type = type;
        e.key.keysym.scancode = sc;
        e.key.repeat = static_cast<Uint8>(repeat);
        return e;
    };
    push(mouseMotion(0, 5, 5));  // before any key: not told
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT));
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_RIGHT, 1));  // repeats are no new press
    push(keyEvent(SDL_KEYUP, SDL_SCANCODE_RIGHT));
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_KP_ENTER));
    push(keyEvent(SDL_KEYDOWN, SDL_SCANCODE_F1));  // not one of the game's keys
    push(mouseMotion(0, 40, 100));
    push(mouseMotion(0, 50, 100));  // told once
    window.pollEvents();
    const std::vector<InputEvent> expected = {
        {Kind::Key, {}, static_cast<int>(Key::Right), true},
        {Kind::Key, {}, static_cast<int>(Key::Right), false},
        {Kind::Key, {}, static_cast<int>(Key::Enter), true},
        {Kind::Hover, {40.f, 700.f}},
    };
    EXPECT_EQ(got, expected);
}

TEST_F(WindowInputTest, APadPluggedInWhileRunningIsConnectedAndItsButtonsAndStickArrive) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser build's pads are the page's (the browser test); node has no gamepads";
#endif
    // Has to come before the pad is attached, since the test is about a pad that appears while the
    // window is already listening.
    window.startGamepads();
    // SDL's virtual pad, laid out as a game controller.
    int device = SDL_JoystickAttachVirtual(SDL_JOYSTICK_TYPE_GAMECONTROLLER, SDL_CONTROLLER_AXIS_MAX,
                                           SDL_CONTROLLER_BUTTON_MAX, 0);
    ASSERT_GE(device, 0) << SDL_GetError();
    window.pollEvents();
    ASSERT_EQ(got, (std::vector<InputEvent>{{Kind::PadConnect, {}, 0, true}}));
    got.clear();
    // SDL finds a joystick by its instance only once it has been opened. A non-null result
    // therefore also shows that the poll above opened the pad, and it must not be moved before
    // that poll.
    SDL_Joystick* stick = SDL_JoystickFromInstanceID(SDL_JoystickGetDeviceInstanceID(device));
    ASSERT_NE(stick, nullptr);
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 1);
    // The axis runs to about 32768 either way, so 16384 is half of it and is expected as exactly
    // 0.5.
    SDL_JoystickSetVirtualAxis(stick, SDL_CONTROLLER_AXIS_LEFTX, 16384);
    // Setting a button or an axis only stores the new state on the virtual pad. The update
    // compares it with the old one and queues the events for the poll that follows.
    SDL_JoystickUpdate();
    window.pollEvents();
    SDL_JoystickSetVirtualButton(stick, SDL_CONTROLLER_BUTTON_A, 0);
    SDL_JoystickUpdate();
    window.pollEvents();
    // The stick is still held at half when the pad goes, so the list below expects it to return to
    // 0 before the disconnect is told.
    ASSERT_EQ(SDL_JoystickDetachVirtual(device), 0);
    window.pollEvents();
    // SDL tells the axes of an update before its buttons, and centres the stick as it goes.
    const std::vector<InputEvent> expected = {
        {Kind::PadAxis, {}, static_cast<int>(PadAxis::LeftX), false, 0.5f},
        {Kind::PadButton, {}, static_cast<int>(PadButton::A), true},
        {Kind::PadButton, {}, static_cast<int>(PadButton::A), false},
        {Kind::PadAxis, {}, static_cast<int>(PadAxis::LeftX), false, 0.f},
        {Kind::PadConnect, {}, 0, false},
    };
    EXPECT_EQ(got, expected);
}

// ---- whole runs through the runner -----------------------------------------------------------

// What the probe of the test scene saw, frame by frame.
std::vector<std::string> probeLog;

// Writes one line for each press, lift and back key it sees, with the frame number in front. The
// checks run in a fixed order, so a press and a back key in one frame are logged press first.
// Moves are not logged.
struct Probe : Behaviour {
    void update() override {
        const Input& in = Input::get();
        auto frame = std::to_string(platform::engine().time().frameCount());
        if (in.pointerBegan())
            probeLog.push_back(frame + " began " + std::to_string(int(in.pointerPosition().x)) + "," +
                               std::to_string(int(in.pointerPosition().y)));
        if (in.pointerEnded()) probeLog.push_back(frame + " ended");
        if (in.backPressed()) probeLog.push_back(frame + " back");
    }
};

// Runs the program in this process as if from a command line and gives its exit status. `argv`
// points into the strings of `args`, so `args` must be complete before `argv` is built and must
// stay alive until the runner is done.
int ScriptTest::runGame(std::vector<std::string> args) const {
    args.insert(args.begin(), "probe");
    args.push_back("--data-dir");
    args.push_back(tempFile("data"));
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    Runner runner({"probe", "Probe", "probe-data", "A probe of the runner."});
    // A negative result means "go on". 0 or more is a finished exit status, for instance 2 for a
    // script that does not parse, and then the engine is not started.
    if (int status = runner.parse(static_cast<int>(argv.size()), argv.data()); status >= 0) return status;
    return runner.run([](Engine& engine) {
        engine.registerScene(0, {"probe", [](Engine& e) {
                                     GameObject& cam = e.createObject("Main Camera");
                                     cam.setTag("MainCamera");
                                     cam.transform().setPosition({0.f, 0.f, -10.f});
                                     cam.add<Camera>().backgroundColor = {0.f, 0.f, 1.f, 1.f};
                                     e.createObject("Probe").add<Probe>();
                                     // An interface button for `tap Start` to find.
                                     GameObject& ui = e.createObject("Canvas");
                                     ui.add<Canvas>();
                                     ui.add<UiRect>().stretch();
                                     GameObject& start = e.createObject("Start", &ui);
                                     // Anchored at the middle of a 450 by 800 screen, so a tap on
                                     // it lands at (225, 400), the point the tests expect in the
                                     // log.
                                     start.add<UiRect>().anchor({0.5f, 0.5f}).size({120.f, 60.f});
                                     start.add<UiImage>();
                                     start.add<UiButton>();
                                 }});
    });
}

TEST_F(ScriptTest, RunnerPlaysTheScriptRecordsItAndTheRecordingReplaysTheSameRun) {
    std::string script = tempFile("run.txt"), rec = tempFile("rec.txt"), shot = tempFile("shot.png"),
                report1 = tempFile("report1.json"), report2 = tempFile("report2.json");
    writeFile(script,
              "0 down 100 200\n"
              "0.5 move 120 220\n"
              "0.5 screenshot " +
                  shot +
                  "\n"
                  "1 up\n"
                  "1.25 tap Start\n"
                  "1.25 key back\n");
    // Makes sure that the picture loaded later was written by this run.
    std::remove(shot.c_str());
    probeLog.clear();
    // 90 frames at 60 a second are 1.5 seconds, enough for the last events at 1.25 seconds, frame
    // 75, and for the tap's lift one frame later.
    ASSERT_EQ(runGame({"--headless", "--frames", "90", "--seed", "5", "--script", script, "--record", rec,
                       "--report", report1}),
              0);
    std::vector<std::string> played = probeLog;
    EXPECT_EQ(played, (std::vector<std::string>{"1 began 100,200", "60 ended", "75 began 225,400", "75 back",
                                                "76 ended"}));
    SDL_Surface* png = IMG_Load(shot.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 450);
    EXPECT_EQ(png->h, 800);
    SDL_FreeSurface(png);

    // The recording alone (its seed, frame count and frame times) plays the same run again.
    Script::setTapResolver(nullptr);
    probeLog.clear();
    // Neither seed nor frame count is given here, so both have to come from the recording.
    ASSERT_EQ(runGame({"--headless", "--script", rec, "--report", report2}), 0);
    EXPECT_EQ(probeLog, played);
    EXPECT_EQ(readFile(report2), readFile(report1));
    // Two reports that could not be read would both be empty and so equal. Finding the frame count
    // in the first one rules that out.
    EXPECT_NE(readFile(report1).find("\"frames\": 90"), std::string::npos);
}

// Records a run, replays it untouched to show that its checks hold, then changes one recorded
// value and expects the replay to end at that check.
TEST_F(ScriptTest, AReplayThatNoLongerReadsAsItsRecordingStopsAtThatFrame) {
    const std::string script = tempFile("run.txt"), rec = tempFile("rec.txt"),
                      edited = tempFile("edited.txt");
    // The back key at 2.5 seconds falls in frame 150, after the check at 120. Its presence or
    // absence in the log tells whether the replay went on.
    writeFile(script, "0 down 100 200\n1 up\n2.5 key back\n");
    probeLog.clear();
    ASSERT_EQ(runGame({"--headless", "--frames", "180", "--seed", "5", "--script", script, "--record", rec}),
              0);
    const std::vector<std::string> played = probeLog;
    ASSERT_EQ(played, (std::vector<std::string>{"1 began 100,200", "60 ended", "150 back"}));
    probeLog.clear();
    ASSERT_EQ(runGame({"--headless", "--script", rec}), 0);
    EXPECT_EQ(probeLog, played);

    // The check after frame 120, made to read one frame more: the replay stops there, before the
    // back key of frame 150, with one line naming the check's line and the frame.
    std::string text = readFile(rec);
    // The leading newline ties the match to the start of a line, so `at` is the end of the line
    // before the check.
    const size_t at = text.find("\ncheck 120 ");
    ASSERT_NE(at, std::string::npos) << text;
    const size_t frames = text.find(" frames 120 ", at);
    // Shows that the value found belongs to this check and not to a later one. The search starts
    // at `at + 1` to step over the newline that `at` itself points to.
    ASSERT_LT(frames, text.find('\n', at + 1));
    // Both texts are 12 characters long, so only one digit changes and the rest of the file keeps
    // its place.
    text.replace(frames, 12, " frames 121 ");
    writeFile(edited, text);
    const int line =
        static_cast<int>(std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n')) + 1;
    probeLog.clear();
    ::testing::internal::CaptureStderr();
    const int status = runGame({"--headless", "--script", edited});
    const std::string err = ::testing::internal::GetCapturedStderr();
    // A replay that drifts from its recording has a status of its own, apart from the 2 given for
    // a script that cannot be parsed.
    EXPECT_EQ(status, 3);
    EXPECT_EQ(err, "probe: --script " + edited + ":" + std::to_string(line) +
                       ": desync after frame 120: frames is 120, the recording has 121\n");
    EXPECT_EQ(probeLog, (std::vector<std::string>{"1 began 100,200", "60 ended"}));
}

// The runner knows the program only from the identity the app gives it: the first line of
// --help and, without --data-dir, the name of the per-user data folder.
TEST_F(ScriptTest, TheAppsIdentityNamesTheHelpAndTheDataFolder) {
    const AppIdentity identity{"probe", "Probe", "probe-data", "A probe of the runner."};
    // Takes the strings by reference because the result points into them. With a copy, the
    // pointers would be left dangling on return.
    auto argvOf = [](std::vector<std::string>& args) {
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        return argv;
    };
    std::vector<std::string> help = {"probe", "--help"};
    auto helpArgv = argvOf(help);
    ::testing::internal::CaptureStdout();
    // Help counts as a finished run, so `parse` gives 0 and not the negative value that means "go
    // on".
    EXPECT_EQ(Runner(identity).parse(static_cast<int>(helpArgv.size()), helpArgv.data()), 0);
    std::string shown = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(shown.rfind("A probe of the runner.\nUsage: probe", 0), 0u) << shown;

    const char* was = std::getenv("XDG_DATA_HOME");
    // Copied before the variable is changed, because `setenv` may invalidate the text that
    // `getenv` pointed to. Afterwards `was` is only tested for null, which tells a variable to
    // restore from one to remove.
    std::string before = was ? was : "";
    ::setenv("XDG_DATA_HOME", dir.path.c_str(), 1);
    std::vector<std::string> run = {"probe", "--headless", "--frames", "1"};
    auto runArgv = argvOf(run);
    Runner runner(identity);
    ASSERT_LT(runner.parse(static_cast<int>(runArgv.size()), runArgv.data()), 0);
    int status = runner.run([](Engine& engine) { engine.registerScene(0, {"empty", nullptr}); });
    was ? ::setenv("XDG_DATA_HOME", before.c_str(), 1) : ::unsetenv("XDG_DATA_HOME");
    EXPECT_EQ(status, 0);
    // The folder is named after the third field of the identity and is created by the run below
    // `XDG_DATA_HOME`, which here is this test's own folder.
    EXPECT_TRUE(std::filesystem::is_directory(dir.path / "probe-data"));
}

// The first line of the script is valid, yet none of it is played: the whole text is parsed before
// the engine starts, so the bad third line stops the run with an empty `probeLog`.
TEST_F(ScriptTest, RunnerRejectsABadScriptBeforeStarting) {
    std::string script = tempFile("bad-run.txt");
    writeFile(script, "0 down 1 2\n\n0.5 hover 3 4\n");
    probeLog.clear();
    ::testing::internal::CaptureStderr();
    int status = runGame({"--headless", "--frames", "10", "--script", script});
    std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(status, 2);
    EXPECT_EQ(err, "probe: --script " + script +
                       ":3: expected down, move, up, tap, key, mouse, pad or screenshot, got 'hover'\n");
    EXPECT_TRUE(probeLog.empty());
}

}  // namespace
