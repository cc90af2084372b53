/*
 * Builds the command line, then runs the whole program from the options it filled in. The
 * constructor ties each flag to a field of options_, parse fills those fields and tells the caller
 * whether to go on, and run sets the data folder, seeds an engine, lets the game set itself up,
 * loads the first scene and loops over frames. parse has to come before run, which reads nothing
 * but options_. Both hand back process exit codes, and error messages go to stderr.
 */
#include "platform/runner.h"

#include <CLI/CLI.hpp>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/engine.h"
#include "platform/files.h"
#include "platform/log.h"

namespace platform {

struct Runner::Impl {
    CLI::App app{"Astrowing: a one-finger vertical space shooter.", "astrowing"};
};

namespace {
// A whole number of 0 or more, with a message that a person can act on.
const CLI::Validator kWholeNumber(
    [](std::string& v) -> std::string {
        // Eighteen digits at most keeps the number below 10^18, which fits a signed 64-bit
        // integer. A minus sign fails the digit test, so a negative value cannot be typed, and run
        // can read one as "not given".
        if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
            return "expected a whole number of 0 or more, got '" + v + "'";
        return {};
    },
    "N");
}  // namespace

// CLI11 keeps references to the fields of options_ and writes them while parsing.
Runner::Runner() : impl_(std::make_unique<Impl>()) {
    auto& app = impl_->app;
    app.add_flag("--headless", options_.headless, "Run without a window or audio device, with a fixed frame time");
    app.add_option("--frames", options_.frames, "Quit after N frames")->check(kWholeNumber);
    app.add_option("--frame-dt", options_.frameDt, "Headless frame time in seconds (default 1/60)")
        ->check(CLI::Range(0.0001, 1.0));
    app.add_option("--seed", options_.seed, "Seed for every random draw (reproducible runs)")->check(kWholeNumber);
    app.add_option("--data-dir", options_.dataDir, "Persistent data folder (default: the per-user app data folder)");
    app.add_option("--report", options_.report, "Write a JSON report of the run to FILE at exit");
    app.add_option("--script", options_.script, "Scripted input (see the README for the format)")
        ->check(CLI::ExistingFile);
    app.add_option("--record", options_.record, "Record the played run's input to FILE");
    app.add_option("--screenshot", options_.screenshot, "Write the last frame to a PNG FILE at exit");
    app.add_option("--scene", options_.scene, "Load the scene with this build index first")->check(kWholeNumber);
    app.add_option("--ads", options_.ads, "Outcome of every advert: finish, skip, fail or none")
        ->check(CLI::IsMember({"finish", "skip", "fail", "none"}));
    app.add_option("--network", options_.network, "Network reachability: auto, on or off")
        ->check(CLI::IsMember({"auto", "on", "off"}));
}

// Defaulted here rather than in the class, because destroying the unique_ptr needs the complete
// Impl.
Runner::~Runner() = default;

CLI::App& Runner::cli() { return impl_->app; }

// Returns -1 to go on, 0 once the help is printed and 2 for a bad command line.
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
        std::fprintf(stderr, "astrowing: %s (see --help)\n", what.c_str());
        return 2;
    }
    // Counting the option tells an explicit --seed 0 from no seed at all.
    options_.seedGiven = impl_->app.count("--seed") > 0;
    return -1;
}

namespace {

// A variable that is set but empty counts as missing, and the last resort is a folder under the
// current directory.
std::string defaultDataDir() {
    if (const char* home = std::getenv("XDG_DATA_HOME"); home && *home) return std::string(home) + "/Astrowing";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.local/share/Astrowing";
    return "./astrowing-data";
}

}  // namespace

// Returns 0 after a normal run, 1 when the report cannot be opened, and 2 for an unusable data
// folder or an unknown scene.
int Runner::run(const std::function<void(Engine&)>& setupGame) {
    try {
        files::setDataDir(options_.dataDir.empty() ? defaultDataDir() : options_.dataDir);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "astrowing: --data-dir: %s\n", e.what());
        return 2;
    }
    uint64_t seed = options_.seedGiven
                        ? options_.seed
                        : static_cast<uint64_t>(std::chrono::steady_clock::now().time_since_epoch().count());

    Engine engine;
    // Seeding comes before setupGame, so that draws made from the engine during setup follow the
    // seed too.
    engine.seed(seed);
    setupGame(engine);

    int first = options_.scene >= 0 ? options_.scene : 0;
    if (!engine.hasScene(first)) {
        std::fprintf(stderr, "astrowing: --scene: there is no scene with build index %d\n", first);
        return 2;
    }
    engine.loadSceneNow(first);

    long frame = 0;
    // A negative limit means no limit, while --frames 0 runs no frame but still writes the report.
    while (!engine.quitRequested() && (options_.frames < 0 || frame < options_.frames)) {
        engine.runFrame(options_.frameDt);
        ++frame;
        // Ends a headless run without a frame limit after 60 x 60 x 60 x 24 = 5,184,000 frames, a
        // day of play at 60 frames a second.
        if (options_.frames < 0 && options_.headless && frame > 60L * 60 * 60 * 24) break;
    }

    if (!options_.report.empty()) {
        nlohmann::json report;
        engine.writeReport(report);
        // Recorded even when it came from the clock, so the same seed can be passed to a later
        // run.
        report["seed"] = seed;
        std::ofstream out(options_.report);
        if (!out) {
            std::fprintf(stderr, "astrowing: --report: cannot write %s\n", options_.report.c_str());
            return 1;
        }
        out << report.dump(2) << "\n";
    }
    return 0;
}

}  // namespace platform
