#include "platform/audio/limiter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

using platform::Limiter;

namespace {

constexpr int kRate = 44100;

Limiter::Settings settings(float makeUp) {
    Limiter::Settings s;
    s.makeUp = makeUp;
    return s;  // ceiling -1 dBFS, 1.5 ms look-ahead, 150 ms release
}

// Stereo: a 220 Hz sine at `level` from 0 to `burstEnd` seconds over a quiet 330 Hz bed, then
// the bed alone, `seconds` long in all.
std::vector<float> burst(float level, double burstEnd, double seconds) {
    const auto frames = static_cast<std::size_t>(seconds * kRate);
    std::vector<float> s(frames * 2);
    for (std::size_t i = 0; i < frames; ++i) {
        const double t = static_cast<double>(i) / kRate;
        const float bed = 0.1f * static_cast<float>(std::sin(2 * M_PI * 330 * t));
        const float loud = t < burstEnd ? level * static_cast<float>(std::sin(2 * M_PI * 220 * t)) : 0.f;
        s[2 * i] = bed + loud;
        s[2 * i + 1] = bed - loud;
    }
    return s;
}

}  // namespace

TEST(Limiter, AMixUnderTheCeilingComesOutAsItWentInOnlyLater) {
    Limiter limiter(2, kRate, settings(2.f));
    std::vector<float> in = burst(0.3f, 0.5, 1.0);  // peaks 0.4, brought up to 0.8: under -1 dBFS
    std::vector<float> out = in;
    limiter.process(out.data(), out.size() / 2);
    const std::size_t lag = limiter.latency();
    ASSERT_GT(lag, 0u);
    for (std::size_t i = 2 * lag; i < out.size(); ++i) ASSERT_FLOAT_EQ(out[i], 2.f * in[i - 2 * lag]) << i;
    EXPECT_FLOAT_EQ(limiter.gain(), 1.f);
}

TEST(Limiter, APileUpStaysUnderTheCeilingWithoutStepsAndTheGainComesBack) {
    // A burst four times over full scale (twelve explosions at once), fed in buffers of the
    // mixer's size, as the output hook gets them.
    Limiter limiter(2, kRate, settings(1.f));
    std::vector<float> s = burst(4.f, 0.5, 2.0);
    for (std::size_t at = 0; at < s.size(); at += 2 * 1024)
        limiter.process(&s[at], std::min<std::size_t>(1024, (s.size() - at) / 2));
    float peak = 0.f, biggestStep = 0.f, previous = 1.f;
    for (float x : s) peak = std::max(peak, std::abs(x));
    EXPECT_LE(peak, limiter.ceiling());
    EXPECT_GT(peak, 0.97f * limiter.ceiling());  // the loud part is turned down, not away
    // The gain from frame to frame: it ramps, it never jumps.
    Limiter probe(2, kRate, settings(1.f));
    std::vector<float> again = burst(4.f, 0.5, 2.0);
    for (std::size_t i = 0; i < again.size() / 2; ++i) {
        probe.process(&again[2 * i], 1);
        biggestStep = std::max(biggestStep, std::abs(probe.gain() - previous));
        previous = probe.gain();
    }
    EXPECT_LT(biggestStep, 0.02f);
    // A second and a half after the burst the bed plays at its own level again.
    EXPECT_GT(probe.gain(), 0.99f);
}

TEST(Limiter, SixteenBitSamplesNeverReachFullScale) {
    Limiter limiter(2, kRate, settings(2.f));
    std::vector<int16_t> square(44100 * 2);
    for (std::size_t i = 0; i < square.size(); ++i) square[i] = (i / 200) % 2 ? 32767 : -32768;
    limiter.process(square.data(), square.size() / 2);
    const int ceiling = static_cast<int>(std::lround(limiter.ceiling() * 32767.f));
    for (int16_t s : square) ASSERT_LE(std::abs(static_cast<int>(s)), ceiling);
}
