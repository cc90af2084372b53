#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/ads/ads.h"

namespace CLI {
class App;
}

namespace platform {

class Engine;

// Start options of the program.
struct Options {
    bool headless = false;        // no window, no audio device, fixed frame time
    long frames = -1;             // quit after this many frames (-1: run until quit)
    double frameDt = 1.0 / 60.0;  // headless frame time, seconds
    uint64_t seed = 0;            // random seed (0: drawn from the clock)
    bool seedGiven = false;
    bool frameDtGiven = false;     // given on the command line (else a script's frame time holds)
    std::string dataDir;           // persistent data folder ("" = the per-user default)
    std::string report;            // JSON report written at exit
    std::string script;            // scripted input
    std::string record;            // write the played run's input here
    std::string screenshot;        // PNG of the last frame, written at exit
    int scene = -1;                // build index to load first (-1 = the first scene)
    std::string ads = "finish";    // in-house advert outcome: finish, skip, fail, none
    std::string network = "auto";  // reachability override: auto, on, off
    double memoryEvery = 0;        // a memory line on stderr every this many seconds of play (0: none)
    std::string mixOut;            // headless: the sound mixed offline, raw 16-bit stereo, written at exit
};

// Who the program is, as the app tells the runner.
struct AppIdentity {
    std::string program;      // the command's name, leading its messages ("game: --frames ...")
    std::string title;        // the window's title
    std::string dataFolder;   // the per-user data folder's name, under $XDG_DATA_HOME or ~/.local/share
    std::string description;  // the first line of --help
};

// Parses the command line, sets up the engine and its services, and runs the frame loop.
class Runner {
  public:
    explicit Runner(AppIdentity identity);
    ~Runner();

    const AppIdentity& identity() const { return identity_; }
    // What the in-house advert service shows and where (before run(); default: no placement).
    void setAdvertCard(AdvertCard card) { advertCard_ = std::move(card); }

    // The command-line parser with the engine's options, made when first asked for (command_line.cpp;
    // a program that never asks, as the phone's page, does not carry it). The game adds its own
    // options before parse().
    CLI::App& cli();
    // Returns -1 to go on, or the exit status (0 after --help, 2 for a bad option).
    int parse(int argc, char** argv);
    const Options& options() const { return options_; }
    Options& options() { return options_; }

    // Creates the engine and the services, calls `setupGame` (which registers the scenes),
    // loads the first scene and runs frames until the end. Returns the exit status.
    int run(const std::function<void(Engine&)>& setupGame);

  private:
    struct Impl;
    AppIdentity identity_;
    AdvertCard advertCard_;
    std::unique_ptr<Impl, void (*)(Impl*)> impl_{nullptr, nullptr};
    Options options_;
};

}  // namespace platform
