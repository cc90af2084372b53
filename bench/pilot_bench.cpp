// Headless autoplay as soaks and tests run it: the whole program, in-process, plays three minutes
// of the game scene with the built-in pilot (seed 7), and the time the pilot's own step takes is
// clocked apart. Counters:
//   - game_s_per_s: game seconds played per wall second (the whole run, start-up included);
//   - pilot_share: the pilot's part of that wall time;
//   - kills: what the pilot shot down, so that a cheaper pilot is seen to play as well.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "ads/advert_card.h"
#include "app/identity.h"
#include "bench_folder.h"
#include "platform/app/runner.h"
#include "platform/core/engine.h"
#include "platform/io/log.h"
#include "player/pilot.h"
#include "scenes/game_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

// The built-in pilot with a stopwatch around its step.
struct TimedPilot : aw::Pilot {
    static inline Clock::duration spent{};
    void lateUpdate() override {
        const Clock::time_point start = Clock::now();
        Pilot::lateUpdate();
        spent += Clock::now() - start;
    }
};

constexpr int kFrames = 3 * 60 * 60;  // three minutes at 60 frames a second

// One run of the program as `--headless --scene 1 --autoplay` starts it, with the timed pilot in
// the place of the plain one; returns the run's kills.
int playThreeMinutes(const std::string& dataDir, const std::string& report) {
    std::vector<std::string> args{"astrowing", "--headless", "--scene",    "1",
                                  "--seed",    "7",          "--frames",   std::to_string(kFrames),
                                  "--network", "off",        "--data-dir", dataDir,
                                  "--report",  report};
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    platform::Runner runner(aw::appIdentity());
    runner.setAdvertCard(aw::advertCard());
    aw::addGameOptions(runner);
    if (runner.parse(static_cast<int>(argv.size()), argv.data()) >= 0) return -1;
    int status = runner.run([&](platform::Engine& engine) {
        aw::setupGame(engine, runner.options());
        // As startPilot places the pilot: last, on an object that lasts for the whole run.
        platform::GameObject& o = engine.createObject("Autopilot");
        o.add<TimedPilot>();
        engine.dontDestroyOnLoad(o);
    });
    if (status != 0) return -1;
    std::ifstream in(report);
    nlohmann::json r = nlohmann::json::parse(in, nullptr, false);
    return r.is_object() && r.contains("kills") ? r["kills"].get<int>() : -1;
}

void BM_AutoplayThreeMinutes(benchmark::State& state) {
    platform::log::setEcho(false);
    const std::string dir = benchFolder("autoplay").string();
    TimedPilot::spent = {};
    Clock::duration wall{};
    int kills = 0;
    for (auto _ : state) {
        std::filesystem::remove_all(dir + "/data");  // each run starts from a new save, as a soak does
        const Clock::time_point start = Clock::now();
        kills = playThreeMinutes(dir + "/data", dir + "/report.json");
        wall += Clock::now() - start;
        if (kills < 0) return state.SkipWithError("the run failed");
    }
    const double wallSeconds = std::chrono::duration<double>(wall).count();
    const double pilotSeconds = std::chrono::duration<double>(TimedPilot::spent).count();
    state.counters["game_s_per_s"] = static_cast<double>(state.iterations()) * kFrames / 60.0 / wallSeconds;
    state.counters["pilot_share"] = pilotSeconds / wallSeconds;
    state.counters["kills"] = kills;
}
BENCHMARK(BM_AutoplayThreeMinutes)->Unit(benchmark::kMillisecond)->Iterations(3)->UseRealTime();

}  // namespace
