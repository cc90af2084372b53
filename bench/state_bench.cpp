// The saved record is read from the save file once per change and kept (SaveRecord). The menu
// and the shop ask for it when their scene is new and after each save (a banked run, a buy, an
// advert's reward); every call still puts the working copy back to the saved values and looks at
// the file's stamp to notice a change made by another program. BM_PickStatus is one call on an
// unchanged save (the stamp and the copy); BM_BuyAndRefresh is what a buy in the shop costs: the
// save, then the four reads that refresh the page and the next buy.
#include <benchmark/benchmark.h>

#include <filesystem>

#include "bench_folder.h"
#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "state/game_manager.h"

namespace {

using Status = aw::GameManager::Status;

// A whole record, as the game keeps it: Save() refuses one that the next start would refuse.
aw::GameManager& savedGame(platform::Engine& engine, const char* folder) {
    platform::log::setEcho(false);
    platform::files::setDataDir(benchFolder(folder).string());
    auto& gm = engine.createObject("GameManager").add<aw::GameManager>();
    Status::hp = 3;
    Status::dano = 2;
    Status::extraLife = Status::bonusScore = Status::drones = Status::dronesF = 1;
    Status::highscore = 1234;
    gm.Save();
    return gm;
}

void BM_PickStatus(benchmark::State& state) {
    platform::Engine engine;
    aw::GameManager& gm = savedGame(engine, "pickstatus");
    int64_t sum = 0;
    for (auto _ : state) {
        sum += gm.PickStatus("highscore");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PickStatus);

void BM_BuyAndRefresh(benchmark::State& state) {
    platform::Engine engine;
    aw::GameManager& gm = savedGame(engine, "buy");
    int64_t sum = 0;
    for (auto _ : state) {
        ++Status::dano;
        gm.Save();
        sum +=
            gm.PickStatus("hp") + gm.PickStatus("dano") + gm.PickStatus("highscore") + gm.PickStatus("dano");
        benchmark::DoNotOptimize(sum);
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_BuyAndRefresh);

}  // namespace
