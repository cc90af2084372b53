// The status record is reread from the save file on every PickStatus call; the shop asks for
// it five times a frame, so its cost per call matters.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "state/game_manager.h"

namespace {

void BM_PickStatus(benchmark::State& state) {
    platform::log::setEcho(false);
    auto dir = std::filesystem::temp_directory_path() / "astrowing-bench-pickstatus";
    std::filesystem::create_directories(dir);
    platform::files::setDataDir(dir.string());
    platform::Engine engine;
    auto& gm = engine.createObject("GameManager").add<aw::GameManager>();
    aw::GameManager::Status::hp = 3;
    aw::GameManager::Status::highscore = 1234;
    gm.Save();
    int64_t sum = 0;
    for (auto _ : state) {
        sum += gm.PickStatus("highscore");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickStatus);

}  // namespace
