// The command line: the engine's options, their checks, and the parse with its one-line messages.
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/app/command_line.h"
#include "platform/io/quote.h"

namespace platform {

namespace {
// A whole number of 0 or more, with a message that a person can act on.
const CLI::Validator kWholeNumber(
    [](std::string& v) -> std::string {
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
            return "expected a whole number of 0 or more, got " + quote(v);
        return {};
    },
    "N");

std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}

// A number of seconds from `least` to `most`: finite, and written whole (NaN would stop time or
// never come round).
CLI::Validator secondsFrom(double least, double most, const std::string& what) {
    return CLI::Validator(
        [=](std::string& v) -> std::string {
            char* end = nullptr;
            errno = 0;
            const double d = std::strtod(v.c_str(), &end);
            if (v.empty() || errno != 0 || end != v.c_str() + v.size() || !std::isfinite(d) || d < least ||
                d > most)
                return "expected " + what + " in seconds from " + shortNumber(least) + " to " +
                       shortNumber(most) + ", got " + quote(v);
            return {};
        },
        "S");
}

// A frame time within the engine's range.
const CLI::Validator kFrameTime = secondsFrom(0.0001, 1.0, "a frame time");
// How often the memory held is written: from once a second to once a day of play.
const CLI::Validator kMemoryPeriod = secondsFrom(1.0, 86400.0, "a period");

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
    app.add_option("--script", options_.script, "Scripted input (its format: docs/options.md)")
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
        ->check(kMemoryPeriod);
    app.add_option("--mix-out", options_.mixOut,
                   "Headless: mix the sound offline, in step with the frames, and write it to FILE as it is "
                   "made (raw 44.1 kHz 16-bit stereo)")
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
        what = printable(what);  // the option's value as typed, escape bytes and all
        std::fprintf(stderr, "%s: %s (see --help)\n", identity_.program.c_str(), what.c_str());
        return 2;
    }
    options_.seedGiven = impl_->app.count("--seed") > 0;
    return -1;
}

}  // namespace platform
