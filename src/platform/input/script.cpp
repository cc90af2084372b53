/*
 * Reads a line-based input script, plays it into a sink and writes recordings in the same
 * language. parse() keeps the run's settings, the timed events, the checkpoints and the frame
 * times; advance(), called with rising elapsed times, hands on each event once it is due, and
 * feedInput() can serve as the sink that passes it to Input. Playing moves only forward through
 * the events and checkpoints, which is why parse() insists on their order. What
 * ScriptRecorder::text() writes is read back by parse(), so a change to a command's words has to
 * be made in both.
 */
#include "platform/input/script.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <limits>
#include <sstream>

#include "platform/input/input.h"
#include "platform/io/log.h"
#include "platform/io/quote.h"

namespace platform {

namespace {

// An event is due when the elapsed time has reached its time; the slack absorbs the rounding of a
// sum of frame times (sixty frames of 1/60 s are not exactly 1 in binary).
constexpr double kTimeSlack = 1e-7;
constexpr const char* kEvents = "down, move, up, tap, key, mouse, pad or screenshot";

// One resolver for the whole process, made on first use and empty until setTapResolver() assigns
// through this reference.
std::function<std::optional<Vec2>(const std::string&)>& tapResolver() {
    static std::function<std::optional<Vec2>(const std::string&)> resolver;
    return resolver;
}

// Drops '\r' as well, since std::getline cuts only at '\n' and a file with Windows line ends would
// leave one on each line.
std::string trim(const std::string& s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return {};
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits off the first word; `rest` keeps what follows it, trimmed.
std::string firstWord(const std::string& s, std::string& rest) {
    // Expects s to be trimmed, as a blank at its front would give an empty word. For "0.5 tap Play
    // Again" the word is "0.5" and rest is "tap Play Again"; a line of one word leaves rest empty.
    size_t end = s.find_first_of(" \t");
    if (end == std::string::npos) {
        rest.clear();
        return s;
    }
    rest = trim(s.substr(end));
    return s.substr(0, end);
}

std::vector<std::string> words(const std::string& s) {
    std::vector<std::string> out;
    std::istringstream in(s);
    for (std::string w; in >> w;) out.push_back(w);
    return out;
}

std::optional<double> number(const std::string& w) {
    if (w.empty()) return std::nullopt;
    char* end = nullptr;
    errno = 0;
    double v = std::strtod(w.c_str(), &end);
    // The whole word must be used up, so "1.5x" is refused, and so are "inf" and "nan", which
    // strtod accepts.
    if (errno != 0 || end != w.c_str() + w.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

// Nineteen digits always fit in 64 bits, so strtoull cannot overflow, and the digit test refuses
// "-1", which it would wrap to a huge value.
std::optional<uint64_t> wholeNumber(const std::string& w) {
    if (w.empty() || w.size() > 19 || w.find_first_not_of("0123456789") != std::string::npos)
        return std::nullopt;
    return std::strtoull(w.c_str(), nullptr, 10);
}

// Above 0 and up to 1 second; zero passes just for the listed frame times, not for frame-dt.
std::optional<double> frameTimeValue(const std::string& w, bool zeroAllowed = false) {
    auto v = number(w);
    if (!v || *v < 0.0 || (*v == 0.0 && !zeroAllowed) || *v > 1.0) return std::nullopt;
    return v;
}

std::string fmt(const char* format, double v) {
    char buf[64];
    std::snprintf(buf, sizeof buf, format, v);
    return buf;
}

}  // namespace

// Input indexes its arrays by these codes, so a key, button or axis code outside its enum is
// dropped here, Count included.
void feedInput(const InputEvent& e) {
    Input& in = Input::get();
    switch (e.kind) {
        case InputEvent::Kind::Down:
            in.press(e.point);
            break;
        case InputEvent::Kind::Move:
            in.move(e.point);
            break;
        case InputEvent::Kind::Up:
            in.release();
            break;
        case InputEvent::Kind::Back:
            in.pressBack();
            break;
        case InputEvent::Kind::Key:
            if (e.code >= 0 && e.code < static_cast<int>(Key::Count)) in.key(static_cast<Key>(e.code), e.on);
            break;
        case InputEvent::Kind::Hover:
            in.hover(e.point);
            break;
        case InputEvent::Kind::PadConnect:
            in.padConnect(e.on);
            break;
        case InputEvent::Kind::PadButton:
            if (e.code >= 0 && e.code < static_cast<int>(PadButton::Count))
                in.padButton(static_cast<PadButton>(e.code), e.on);
            break;
        case InputEvent::Kind::PadAxis:
            if (e.code >= 0 && e.code < static_cast<int>(PadAxis::Count))
                in.padAxisTo(static_cast<PadAxis>(e.code), e.value);
            break;
    }
}

// Gives the event as parse() reads it, without the time in front. Nine significant digits bring a
// float back exactly: 0.1f is written 0.100000001 and reads as the same float. A code outside its
// enum makes the name lookup throw.
std::string scriptWords(const InputEvent& e) {
    auto point = [&] { return fmt("%.9g", e.point.x) + " " + fmt("%.9g", e.point.y); };
    const char* upDown = e.on ? " down" : " up";
    switch (e.kind) {
        case InputEvent::Kind::Down:
            return "down " + point();
        case InputEvent::Kind::Move:
            return "move " + point();
        case InputEvent::Kind::Up:
            return "up";
        case InputEvent::Kind::Back:
            return "key back";
        case InputEvent::Kind::Key:
            return "key " + std::string(keyName(static_cast<Key>(e.code))) + upDown;
        case InputEvent::Kind::Hover:
            return "mouse " + point();
        case InputEvent::Kind::PadConnect:
            return e.on ? "pad connect" : "pad disconnect";
        case InputEvent::Kind::PadButton:
            return "pad button " + std::string(padButtonName(static_cast<PadButton>(e.code))) + upDown;
        case InputEvent::Kind::PadAxis:
            return "pad axis " + std::string(padAxisName(static_cast<PadAxis>(e.code))) + " " +
                   fmt("%.9g", e.value);
    }
    return {};
}

namespace {

// Line 0 is the file as a whole (unreadable, a device, too long): no line is named.
std::string placeOf(const std::string& file, int line) {
    std::string place = file;
    if (line > 0) {
        place += ':';
        place += std::to_string(line);
    }
    return place;
}

}  // namespace

// what() carries place and message together, as in "run.txt:12: expected ...", while the line and
// the bare message are also kept apart.
ScriptError::ScriptError(const std::string& file, int line, const std::string& expected)
    : std::runtime_error(placeOf(file, line) + ": " + expected), line_(line), expected_(expected) {}

// ---- reading ---------------------------------------------------------------------------------

std::optional<std::string> checkpointDifference(const Checkpoint& now, const Checkpoint& recorded) {
    auto valueOf = [](const Checkpoint& c, const std::string& name) -> const std::string* {
        for (const auto& v : c.values)
            if (v.first == name) return &v.second;
        return nullptr;
    };
    // Values are compared as text, so "1" and "1.0" differ. The first difference in the
    // recording's order is the one told.
    for (const auto& [name, value] : recorded.values) {
        const std::string* read = valueOf(now, name);
        if (!read) return name + " is missing, the recording has " + value;
        if (*read != value) return name + " is " + *read + ", the recording has " + value;
    }
    for (const auto& [name, value] : now.values)
        if (!valueOf(recorded, name)) return name + " is " + value + ", the recording has none";
    return std::nullopt;
}

// Takes the text line by line: a line opens with a setting's name or with a time. The first bad
// line throws, so a Script is returned whole or not at all.
Script Script::parse(const std::string& text, const std::string& fileName) {
    Script s;
    s.fileName_ = fileName;
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    double lastTime = 0.0;
    bool padConnected = false;
    // Always throws, which is why the code after a failed test may use the value without testing
    // again.
    auto fail = [&](const std::string& expected) { throw ScriptError(fileName, lineNo, expected); };
    while (std::getline(in, raw)) {
        ++lineNo;
        // A '#' opens a comment anywhere in a line, so a tap name or a screenshot file cannot hold
        // one.
        if (size_t hash = raw.find('#'); hash != std::string::npos) raw.resize(hash);
        std::string line = trim(raw);
        if (line.empty()) continue;
        std::string rest;
        std::string head = firstWord(line, rest);

        // Settings of the run.
        if (head == "seed") {
            auto w = words(rest);
            auto v = w.size() == 1 ? wholeNumber(w[0]) : std::nullopt;
            if (!v) fail("expected 'seed N' with a whole number of 0 or more");
            s.seed_ = *v;
            continue;
        }
        if (head == "frame-dt") {
            auto w = words(rest);
            auto v = w.size() == 1 ? frameTimeValue(w[0]) : std::nullopt;
            if (!v) fail("expected 'frame-dt D' with a time in seconds above 0 and at most 1");
            s.frameDt_ = *v;
            continue;
        }
        if (head == "frames") {
            auto w = words(rest);
            auto v = w.size() == 1 ? wholeNumber(w[0]) : std::nullopt;
            if (!v || *v > 1000000000000ULL) fail("expected 'frames N' with a whole number of 0 or more");
            s.frames_ = static_cast<long>(*v);
            continue;
        }
        if (head == "recording") {
            auto w = words(rest);
            auto v = w.size() == 1 ? wholeNumber(w[0]) : std::nullopt;
            if (!v || *v != static_cast<uint64_t>(kRecordingFormat))
                fail("expected 'recording " + std::to_string(kRecordingFormat) +
                     "' (this build replays recordings of format " + std::to_string(kRecordingFormat) +
                     "), got 'recording " + rest + "'");
            // Settings such as seed and frames may stand before this line, but events and checks
            // may not.
            if (s.format_ || !s.events_.empty() || !s.checks_.empty())
                fail("expected 'recording N' once, before the events and checks");
            s.format_ = static_cast<int>(*v);
            continue;
        }
        if (head == "check") {
            auto w = words(rest);
            auto frame = w.empty() ? std::nullopt : wholeNumber(w[0]);
            // The frame number plus pairs makes an odd count of words: "check 120 score 7 lives 3"
            // has five.
            if (!frame || w.size() < 3 || w.size() % 2 == 0)
                fail("expected 'check F NAME VALUE ...' with a frame number and NAME VALUE pairs");
            // Frames must rise strictly, because checkAfter() walks the list once and never turns
            // back.
            if (!s.checks_.empty() && *frame <= s.checks_.back().frame)
                fail("expected a check after a later frame than " + std::to_string(s.checks_.back().frame) +
                     ", got " + w[0]);
            Checkpoint c{*frame, {}, lineNo};
            for (size_t i = 1; i + 1 < w.size(); i += 2) c.values.emplace_back(w[i], w[i + 1]);
            s.checks_.push_back(std::move(c));
            continue;
        }
        if (head == "frame-times") {
            for (const std::string& w : words(rest)) {
                size_t star = w.find('*');
                auto v = frameTimeValue(w.substr(0, star), true);
                std::optional<uint64_t> count =
                    star == std::string::npos ? 1 : wholeNumber(w.substr(star + 1));
                if (!v || !count || *count == 0 || *count > kMaxFrameTimes)
                    fail("expected frame times of 0 to 1 second, each D or D*K, got " + quote(w));
                // Subtracting from the limit keeps the test free of overflow, as the sum so far
                // never exceeds the limit.
                if (*count > kMaxFrameTimes - s.frameTimeCount_)
                    fail("expected at most " + std::to_string(kMaxFrameTimes) +
                         " frame times in all (a day at 60 frames a second), got " + quote(w) + " after " +
                         std::to_string(s.frameTimeCount_));
                s.frameTimeCount_ += *count;
                // Each run stores its time and the count of frames up to its end, not its own
                // length: "0.016*3 0.02 0.02" gives (0.016, 3) and then (0.02, 5), the last word
                // only lengthening the run before it. Further frame-times lines continue the same
                // list.
                if (!s.frameRuns_.empty() && s.frameRuns_.back().first == *v)
                    s.frameRuns_.back().second = s.frameTimeCount_;
                else
                    s.frameRuns_.emplace_back(*v, s.frameTimeCount_);
            }
            continue;
        }

        // Timed events.
        auto time = number(head);
        if (!time)
            fail("expected a time in seconds or one of seed, frame-dt, frame-times, frames; got " +
                 quote(head));
        if (*time < 0.0) fail("expected a time of 0 or more, got " + quote(head));
        // advance() stops at the first event not yet due, so an earlier time after a later one
        // would play late. Equal times are allowed and keep the order of the file.
        if (*time < lastTime)
            fail("expected a time of at least " + fmt("%g", lastTime) + " (times never decrease), got " +
                 quote(head));
        lastTime = *time;
        ScriptEvent e;
        e.time = *time;
        e.line = lineNo;
        std::string args;
        std::string command = firstWord(rest, args);
        if (command.empty()) fail(std::string("expected an event after the time: ") + kEvents);
        auto point = [&](const std::string& what) {
            auto w = words(args);
            auto x = w.size() == 2 ? number(w[0]) : std::nullopt;
            auto y = w.size() == 2 ? number(w[1]) : std::nullopt;
            if (!x || !y) fail("expected '" + what + " X Y' with two numbers (a screen point in pixels)");
            if (*x < kMinX || *x > kMaxX || *y < kMinY || *y > kMaxY)
                fail("expected a screen point within " + fmt("%g", kMinX) + " to " + fmt("%g", kMaxX) +
                     " across and " + fmt("%g", kMinY) + " to " + fmt("%g", kMaxY) +
                     " up (the screen and a screen's size around it), got " + quote(args));
            return Vec2{static_cast<float>(*x), static_cast<float>(*y)};
        };
        // "down" or "up" as the last word of a key or button line.
        auto downUp = [&](const std::string& w, const std::string& what) {
            if (w != "down" && w != "up") fail("expected '" + what + " down' or '" + what + " up'");
            return w == "down";
        };
        if (command == "down" || command == "move") {
            e.point = point(command);
            e.kind = command == "down" ? ScriptEvent::Kind::Down : ScriptEvent::Kind::Move;
        } else if (command == "up") {
            if (!args.empty()) fail("expected nothing after 'up'");
            e.kind = ScriptEvent::Kind::Up;
        } else if (command == "tap") {
            // The name is the rest of the line, so it may hold spaces. Whether such an object
            // exists is found out when the tap is played.
            if (args.empty()) fail("expected 'tap NAME' with the name of an interface object");
            e.kind = ScriptEvent::Kind::Tap;
            e.text = args;
        } else if (command == "key") {
            auto w = words(args);
            if (w.size() == 1 && w[0] == "back") {
                e.kind = ScriptEvent::Kind::Back;
            } else {
                // k stays empty unless there are two words, so w[1] exists below.
                auto k = w.size() == 2 ? keyNamed(w[0]) : std::nullopt;
                if (!k) fail("expected 'key back' or 'key NAME down|up' with NAME one of " + keyNames());
                e.kind = ScriptEvent::Kind::Fed;
                e.input = {InputEvent::Kind::Key, {}, static_cast<int>(*k), downUp(w[1], "key " + w[0])};
            }
        } else if (command == "mouse") {
            e.kind = ScriptEvent::Kind::Fed;
            e.input = {InputEvent::Kind::Hover, point("mouse")};
        } else if (command == "pad") {
            auto w = words(args);
            e.kind = ScriptEvent::Kind::Fed;
            if (w.size() == 1 && (w[0] == "connect" || w[0] == "disconnect")) {
                padConnected = w[0] == "connect";
                e.input = {InputEvent::Kind::PadConnect, {}, 0, padConnected};
            } else if (!w.empty() && (w[0] == "button" || w[0] == "axis")) {
                // Input ignores pad buttons and axes while no pad is connected, so such a line
                // would do nothing. The flag follows the script's own connect and disconnect lines
                // and starts as not connected.
                if (!padConnected) fail("expected 'pad connect' before the pad's buttons and axes");
                if (w[0] == "button") {
                    auto b = w.size() == 3 ? padButtonNamed(w[1]) : std::nullopt;
                    if (!b) fail("expected 'pad button NAME down|up' with NAME one of " + padButtonNames());
                    e.input = {InputEvent::Kind::PadButton,
                               {},
                               static_cast<int>(*b),
                               downUp(w[2], "pad button " + w[1])};
                } else {
                    auto a = w.size() == 3 ? padAxisNamed(w[1]) : std::nullopt;
                    auto v = w.size() == 3 ? number(w[2]) : std::nullopt;
                    if (!a || !v || *v < -1.0 || *v > 1.0)
                        fail("expected 'pad axis NAME V' with NAME one of " + padAxisNames() +
                             " and V from -1 to 1");
                    e.input = {
                        InputEvent::Kind::PadAxis, {}, static_cast<int>(*a), false, static_cast<float>(*v)};
                }
            } else {
                fail(
                    "expected 'pad connect', 'pad disconnect', 'pad button NAME down|up' or 'pad axis NAME "
                    "V'");
            }
        } else if (command == "screenshot") {
            if (args.empty()) fail("expected 'screenshot FILE' with the PNG file to write");
            e.kind = ScriptEvent::Kind::Screenshot;
            e.text = args;
        } else {
            fail(std::string("expected ") + kEvents + ", got " + quote(command));
        }
        s.events_.push_back(std::move(e));
    }
    return s;
}

Script Script::load(const std::string& path) {
    // Only a regular file or a pipe (a shell's <(...)) is read: a device such as /dev/zero never
    // ends, and a folder reads as nothing.
    std::error_code ec;
    const auto type = std::filesystem::status(path, ec).type();
    if (ec) throw ScriptError(path, 0, "expected a readable file");
    if (type != std::filesystem::file_type::regular && type != std::filesystem::file_type::fifo)
        throw ScriptError(path, 0, "expected a regular file or a pipe");
    std::ifstream in(path, std::ios::binary);
    if (!in) throw ScriptError(path, 0, "expected a readable file");
    // Read in pieces up to the limit, so that a pipe that never ends is refused, not held whole.
    std::string text;
    std::vector<char> piece(64 * 1024);
    // The last piece is usually short: read() then fails but gcount() is above 0. A file of 102400
    // bytes gives 65536, then 36864, then nothing, which ends the loop.
    while (in.read(piece.data(), static_cast<std::streamsize>(piece.size())) || in.gcount() > 0) {
        const auto got = static_cast<size_t>(in.gcount());
        // text never grows past the limit, so this difference cannot wrap below zero.
        if (got > kMaxFileBytes - text.size())
            throw ScriptError(path, 0,
                              "expected a script of at most " + std::to_string(kMaxFileBytes >> 20) + " MB");
        text.append(piece.data(), got);
    }
    // Reaching the end also sets the fail bit, so just the bad bit tells a read error from a
    // finished file.
    if (in.bad()) throw ScriptError(path, 0, "expected a readable file");
    return parse(text, path);
}

std::optional<double> Script::frameTime(uint64_t index) const {
    if (index >= frameTimeCount_) return std::nullopt;
    // Finds the first run whose end lies past index: with (0.016, 3) and (0.02, 5), index 2 gives
    // 0.016 and index 3 gives 0.02. The last run ends at frameTimeCount_, so after the test above
    // there is one to find.
    auto run =
        std::upper_bound(frameRuns_.begin(), frameRuns_.end(), index,
                         [](uint64_t i, const std::pair<double, uint64_t>& r) { return i < r.second; });
    return run->first;
}

std::vector<double> Script::frameTimes() const {
    std::vector<double> out;
    uint64_t listed = 0;
    for (auto [time, upTo] : frameRuns_) {
        out.insert(out.end(), upTo - listed, time);
        listed = upTo;
    }
    return out;
}

// ---- playing ---------------------------------------------------------------------------------

const Checkpoint* Script::checkAfter(uint64_t frame) {
    while (nextCheck_ < checks_.size() && checks_[nextCheck_].frame < frame) ++nextCheck_;
    // nextCheck_ never goes back, so frames have to be asked for in rising order; a frame already
    // passed gives null. A match is not stepped over, so asking for it twice gives the same
    // checkpoint. The pointer leads into checks_ and holds while that is unchanged.
    return nextCheck_ < checks_.size() && checks_[nextCheck_].frame == frame ? &checks_[nextCheck_] : nullptr;
}

// Holds for all scripts; an empty function takes the resolver away, and taps are then logged as
// errors.
void Script::setTapResolver(std::function<std::optional<Vec2>(const std::string&)> resolver) {
    tapResolver() = std::move(resolver);
}

std::vector<std::string> Script::advance(double elapsed, const std::function<void(const InputEvent&)>& sink) {
    std::vector<std::string> shots;
    // A tap is pressed in one call and let go at the start of the next, ahead of that call's own
    // events, so that it is held in between.
    if (releasePending_) {
        releasePending_ = false;
        sink({InputEvent::Kind::Up, {}});
    }
    // next_ is kept between calls, so an event is handed on once. A long step plays everything
    // that fell due in it, in order.
    for (; next_ < events_.size() && events_[next_].time <= elapsed + kTimeSlack; ++next_) {
        const ScriptEvent& e = events_[next_];
        switch (e.kind) {
            case ScriptEvent::Kind::Down:
                sink({InputEvent::Kind::Down, e.point});
                break;
            case ScriptEvent::Kind::Move:
                sink({InputEvent::Kind::Move, e.point});
                break;
            case ScriptEvent::Kind::Up:
                sink({InputEvent::Kind::Up, {}});
                break;
            case ScriptEvent::Kind::Back:
                sink({InputEvent::Kind::Back, {}});
                break;
            case ScriptEvent::Kind::Screenshot:
                shots.push_back(e.text);
                break;
            case ScriptEvent::Kind::Fed:
                sink(e.input);
                break;
            case ScriptEvent::Kind::Tap: {
                std::optional<Vec2> at;
                auto& resolve = tapResolver();
                // The name is looked up as the tap falls due, not when the script is read.
                if (resolve) at = resolve(e.text);
                if (!at) {
                    log::error("script line " + std::to_string(e.line) + ": tap " + quote(e.text) +
                               (resolve ? ": no active interface object of that name"
                                        : ": no interface toolkit to find it"));
                    break;
                }
                sink({InputEvent::Kind::Down, *at});
                releasePending_ = true;
                break;
            }
        }
    }
    return shots;
}

// ---- recording -------------------------------------------------------------------------------

std::string ScriptRecorder::text() const {
    // The format line comes first, as parse() refuses it after an event or a check. The second
    // line is a comment to parse().
    std::string out = "recording " + std::to_string(Script::kRecordingFormat) + "\n# Replay: " + program_ +
                      " --headless --script FILE (with the same other options, without --autoplay)\n";
    if (seed_) out += "seed " + std::to_string(*seed_) + "\n";
    out += "frames " + std::to_string(frames_.size()) + "\n";
    // Frame times, with runs of equal times as D*K, a few to a line.
    int onLine = 0;
    // i stands at the start of a run and j goes past its end, so three frames of 0.5 are written
    // "0.5*3" and a single one plain. Seventeen significant digits bring a double back exactly.
    for (size_t i = 0; i < frames_.size();) {
        size_t j = i;
        while (j < frames_.size() && frames_[j] == frames_[i]) ++j;
        if (onLine == 0) out += "frame-times";
        out += ' ';
        out += fmt("%.17g", frames_[i]);
        if (j - i > 1) {
            out += '*';
            out += std::to_string(j - i);
        }
        if (++onLine == 8) out += "\n", onLine = 0;
        i = j;
    }
    if (onLine) out += "\n";
    // The events and, among them in time order, the checkpoints (a checkpoint follows the events of
    // its own frame).
    size_t c = 0;
    // Writes the checkpoints up to the given time; c is kept between the calls, so none is written
    // twice.
    auto checksUpTo = [&](double time) {
        for (; c < checks_.size() && checks_[c].first <= time; ++c) {
            out += "check " + std::to_string(checks_[c].second.frame);
            for (const auto& [name, value] : checks_[c].second.values) out += " " + name + " " + value;
            out += "\n";
        }
    };
    for (const auto& [time, e] : events_) {
        // For a time above 0 this is the greatest double below it, so a checkpoint at the event's
        // own time is held back: with events at 0.5 and 0.6 and a checkpoint at 0.5, the lines
        // come out as event, checkpoint, event.
        checksUpTo(std::nextafter(time, 0.0));
        out += fmt("%.17g", time) + " " + scriptWords(e) + "\n";
    }
    // No time lies past infinity, so this writes the checkpoints left after the last event.
    checksUpTo(std::numeric_limits<double>::infinity());
    return out;
}

}  // namespace platform
