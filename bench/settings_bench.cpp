// A kill changes two stored accumulators and a slider drag changes a volume every frame, so a
// change of the stored settings must cost next to nothing. The game keeps changes in memory and
// writes the file at most once a second; the floor beside it writes the whole file atomically
// at every change, as a store that writes through would.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench_folder.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"

namespace {

platform::Settings& openStore() {
    platform::log::setEcho(false);
    auto dir = benchFolder("settings");
    platform::files::setDataDir(dir.string());
    auto& s = platform::Settings::get();
    s.open((dir / "settings.json").string());
    for (const auto& rule : aw::storedSettingRules()) {
        if (rule.isFloat)
            s.setFloat(rule.key, 0.5f);
        else
            s.setInt(rule.key, 1);
    }
    s.flush();
    return s;
}

double now() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// What a kill costs the game: two accumulators change, and the frame's end asks whether a
// write is due.
void BM_SettingsChangeAtAKill(benchmark::State& state) {
    auto& s = openStore();
    float n = 0.f;
    for (auto _ : state) {
        n += 1.f;
        s.setFloat(aw::setting::kEnemy, n);
        s.setFloat(aw::setting::kScore, n * 1.5f);
        s.flushIfDue(now());
    }
    s.flush();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsChangeAtAKill);

// The floor: the same change written through to the file each time.
void BM_SettingsChangeWrittenThrough(benchmark::State& state) {
    auto& s = openStore();
    float n = 0.f;
    for (auto _ : state) {
        n += 1.f;
        s.setFloat(aw::setting::kEnemy, n);
        s.setFloat(aw::setting::kScore, n * 1.5f);
        s.flush();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_SettingsChangeWrittenThrough);

}  // namespace
