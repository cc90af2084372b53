// The master limiter on one mixer buffer (1024 stereo frames of 16-bit samples, what the output
// hook gets 43 times a second), beside a bare copy of the same buffer as the floor.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "platform/audio/audio.h"

namespace {

constexpr std::size_t kFrames = 1024;

// A loud mix that the limiter works on: a sine twice over full scale once made up, beside the
// quiet music it mostly sees.
std::vector<int16_t> buffer(double level) {
    std::vector<int16_t> b(kFrames * 2);
    for (std::size_t i = 0; i < kFrames; ++i)
        b[2 * i] = b[2 * i + 1] =
            static_cast<int16_t>(level * 32767 * std::sin(0.05 * static_cast<double>(i)));
    return b;
}

void BM_CopyBuffer(benchmark::State& state) {
    const std::vector<int16_t> in = buffer(1.0);
    std::vector<int16_t> out(in.size());
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(int16_t));
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}
BENCHMARK(BM_CopyBuffer);

void BM_LimitBuffer(benchmark::State& state) {
    const std::vector<int16_t> in = buffer(state.range(0) / 100.0);
    std::vector<int16_t> out(in.size());
    platform::Limiter limiter = platform::masterLimiter(2, platform::kDefaultSampleRate);
    for (auto _ : state) {
        std::memcpy(out.data(), in.data(), in.size() * sizeof(int16_t));
        limiter.process(out.data(), kFrames);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations() * kFrames));
}
// Quiet (the music bed, untouched) and loud (a pile-up, turned down).
BENCHMARK(BM_LimitBuffer)->Arg(10)->Arg(100);

}  // namespace
