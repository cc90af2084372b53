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

// The largest settings file the game reads rather than refuses: just under 1 MiB of keys it does
// not know (about 60,000), then its own. What opening it costs the start.
std::string largestAcceptedFile() {
    std::string text = "{";
    for (int i = 0; text.size() < (size_t{1} << 20) - 100; ++i)
        text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    return text + "\"Som\": 1}";
}

void BM_SettingsOpenTheLargestAcceptedFile(benchmark::State& state) {
    platform::Settings& s = openStore();
    const std::string path = s.path();
    const std::string text = largestAcceptedFile();
    for (auto _ : state) {
        state.PauseTiming();
        platform::files::writeAtomic(path, text);
        state.ResumeTiming();
        aw::openStoredSettings(path);
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * text.size()));
}
BENCHMARK(BM_SettingsOpenTheLargestAcceptedFile)->Unit(benchmark::kMillisecond);

// A write on the frame's thread after that file was read: only what the game keeps is written.
void BM_SettingsWriteAfterTheLargestAcceptedFile(benchmark::State& state) {
    platform::Settings& s = openStore();
    platform::files::writeAtomic(s.path(), largestAcceptedFile());
    aw::openStoredSettings(s.path());
    float n = 0.f;
    for (auto _ : state) {
        s.setFloat(aw::setting::kEnemy, n += 1.f);
        s.flush();
    }
    state.counters["file_bytes"] = static_cast<double>(std::filesystem::file_size(s.path()));
}
BENCHMARK(BM_SettingsWriteAfterTheLargestAcceptedFile)->Unit(benchmark::kMicrosecond);

}  // namespace
