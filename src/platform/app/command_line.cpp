// The command line: the engine's options, their checks, and the parse with its one-line messages.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <string>

#include "platform/app/option_checks.h"
#include "platform/app/runner.h"
#include "platform/io/quote.h"

namespace platform {

namespace {
// Adapts a plain check to CLI11, which accepts the value when the result is empty and otherwise
// shows the text as the error; `name` is the value's type in the help.
CLI::Validator checked(std::string (*check)(const std::string&), const char* name) {
    return CLI::Validator([check](std::string& v) { return check(v); }, name);
}

// The lambda copies the bounds and `what`, because the validator is still called after the
// caller's temporary string is gone.
CLI::Validator secondsFrom(double least, double most, const std::string& what) {
    return CLI::Validator([=](std::string& v) { return option_checks::secondsFrom(v, least, most, what); },
                          "S");
}
}  // namespace

// The parser with the engine's options, bound to the runner's options.
struct Runner::Impl {
    // Parsing writes straight into `options`, so that object must outlive the parser; an option
    // left out keeps the value it already had.
    Impl(const AppIdentity& id, Options& options) : app(id.description, id.program) {
        const CLI::Validator wholeNumber = checked(option_checks::wholeNumber, "N");
        // A frame time within the engine's range; the memory written from once a second to once a
        // day of play.
        const CLI::Validator frameTime = secondsFrom(0.0001, 1.0, "a frame time");
        const CLI::Validator memoryPeriod = secondsFrom(1.0, 86400.0, "a period");
        app.add_flag("--headless", options.headless,
                     "Run without a window or audio device, with a fixed frame time");
        // The check sees the text before it is converted, so the default of -1 (run until quit)
        // cannot be typed: `--frames=-1` is refused.
        app.add_option("--frames", options.frames, "Quit after N frames")->check(wholeNumber);
        app.add_option("--frame-dt", options.frameDt, "Headless frame time in seconds (default 1/60)")
            ->check(frameTime);
        app.add_option("--seed", options.seed, "Seed for every random draw (reproducible runs)")
            ->check(wholeNumber);
        app.add_option("--data-dir", options.dataDir,
                       "Persistent data folder (default: the per-user app data folder)")
            ->check(checked(option_checks::folderName, "DIR"));
        app.add_option("--report", options.report, "Write a JSON report of the run to FILE at exit");
        // Only the file's existence is tested here; run() loads the script and reports errors in
        // its contents.
        app.add_option("--script", options.script, "Scripted input (its format: docs/options.md)")
            ->check(CLI::ExistingFile);
        app.add_option("--record", options.record, "Record the played run's input to FILE");
        app.add_option("--screenshot", options.screenshot, "Write the last frame to a PNG FILE at exit");
        app.add_option("--scene", options.scene, "Load the scene with this build index first")
            ->check(wholeNumber);
        app.add_option("--ads", options.ads, "Outcome of every advert: finish, skip, fail or none")
            ->check(CLI::IsMember({"finish", "skip", "fail", "none"}));
        app.add_option("--network", options.network, "Network reachability: auto, on or off")
            ->check(CLI::IsMember({"auto", "on", "off"}));
        app.add_option("--memory-every", options.memoryEvery,
                       "Write the memory held (RSS, live heap) to stderr every S seconds of play")
            ->check(memoryPeriod);
        // The name given to needs() is looked up at once, so --headless has to be added before
        // this option.
        app.add_option("--mix-out", options.mixOut,
                       "Headless: mix the sound offline, in step with the frames, and write it to FILE as it "
                       "is made (raw 44.1 kHz 16-bit stereo)")
            ->needs("--headless");
    }
    CLI::App app;
};

CLI::App& Runner::cli() {
    // Built on the first call and then kept, so options the game adds through cli() are still
    // there in parse(). The deleter is set here, where Impl is a complete type.
    if (!impl_) impl_ = {new Impl(identity_, options_), [](Impl* impl) { delete impl; }};
    return impl_->app;
}

int Runner::parse(int argc, char** argv) {
    CLI::App& app = cli();
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        // CallForHelp derives from ParseError, so its handler has to come first, or --help would
        // end with status 2.
        std::printf("%s", app.help().c_str());
        return 0;
    } catch (const CLI::ParseError& e) {
        std::string what = e.what();
        for (auto& ch : what)
            if (ch == '\n') ch = ' ';
        what = printable(what);  // the option's value as typed, escape bytes and all
        std::fprintf(stderr, "%s: %s (see --help)\n", identity_.program.c_str(), what.c_str());
        return 2;
    }
    // The value alone cannot tell a typed `--seed 0` from the default 0. run() needs the
    // difference: a given seed or frame time wins over the script's.
    options_.seedGiven = app.count("--seed") > 0;
    options_.frameDtGiven = app.count("--frame-dt") > 0;
    return -1;
}

}  // namespace platform
