// The status record is reread from the save file on every PickStatus call; the shop asks for
// it five times a frame, so its cost per call matters.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_folder.h"
#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "state/game_manager.h"

namespace {

void BM_PickStatus(benchmark::State& state) {
    platform::log::setEcho(false);
    auto dir = benchFolder("pickstatus");
    platform::files::setDataDir(dir.string());
    platform::Engine engine;
    auto& gm = engine.createObject("GameManager").add<aw::GameManager>();
    // A whole record, as the game keeps it: Save() refuses one that the next start would refuse.
    using Status = aw::GameManager::Status;
    Status::hp = 3;
    Status::dano = 2;
    Status::extraLife = Status::bonusScore = Status::drones = Status::dronesF = 1;
    Status::highscore = 1234;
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
