// Benchmarks of the engine core: one frame of many behaviours.
#include <benchmark/benchmark.h>

#include "platform/core/engine.h"
#include "platform/io/log.h"

namespace {

struct Mover : platform::Behaviour {
    void update() override { transform().translate({0.f, 0.01f, 0.f}); }
};

void BM_FrameOfBehaviours(benchmark::State& state) {
    platform::log::setEcho(false);
    platform::Engine engine;
    for (int i = 0; i < state.range(0); ++i) engine.createObject("obj").add<Mover>();
    // An untimed frame first, so that work the engine does only once for new objects stays out of
    // the measurement.
    engine.runFrame(1.0 / 60.0);
    for (auto _ : state) engine.runFrame(1.0 / 60.0);
    state.SetComplexityN(state.range(0));
}
// Complexity without an argument lets the library choose the best-fitting growth curve over the
// three object counts.
BENCHMARK(BM_FrameOfBehaviours)->Arg(100)->Arg(500)->Arg(2000)->Complexity();

}  // namespace
