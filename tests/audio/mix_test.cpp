// A minute of the built-in pilot's play, mixed offline (--mix-out) as the speakers would hear it
// at the default volumes, and again with only the music and with only the effects (the other
// switch off: the play is the same, neither draws from the gameplay's random numbers).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "audio/sounds.h"
#include "support/game_run.h"
#include "support/temp_dir.h"

namespace {

constexpr int kRate = 44100;
constexpr double kMinute = 60.0;

double dbOf(double amplitude) {
    return amplitude > 0.0 ? 20.0 * std::log10(amplitude / 32768.0) : -200.0;
}

struct Mix {
    std::vector<int16_t> samples;  // interleaved stereo

    double seconds() const { return static_cast<double>(samples.size()) / 2 / kRate; }
    double peakDb() const {
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(static_cast<int>(s)));
        return dbOf(peak);
    }
    // RMS of [from, to) seconds, in dBFS.
    double rmsDb(double from, double to) const {
        const auto a = static_cast<std::size_t>(from * kRate) * 2;
        const auto b = std::min(samples.size(), static_cast<std::size_t>(to * kRate) * 2);
        double squares = 0.0;
        for (std::size_t i = a; i < b; ++i) squares += double(samples[i]) * samples[i];
        return b > a ? dbOf(std::sqrt(squares / static_cast<double>(b - a))) : -200.0;
    }
    // The RMS of each stretch of `window` seconds, in dBFS.
    std::vector<double> windows(double window) const {
        std::vector<double> out;
        for (double t = 0.0; t + window <= seconds(); t += window) out.push_back(rmsDb(t, t + window));
        return out;
    }
};

double quantile(std::vector<double> v, double q) {
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, static_cast<std::size_t>(q * static_cast<double>(v.size())))];
}

// A minute of play from a first start, with the music switch `som` and the effects switch `fx`.
Mix minuteOf(int som, int fx) {
    TempDir dir;
    const std::string data = dir.file("data"), out = dir.file("mix.raw");
    EXPECT_EQ(runGame({"--headless", "--frames", "1", "--data-dir", data}), 0);
    const std::string settings = data + "/settings.json";
    nlohmann::json stored = nlohmann::json::parse(TempDir::read(settings));
    stored["Som"] = som;
    stored["FX"] = fx;
    TempDir::write(settings, stored.dump());
    EXPECT_EQ(runGame({"--headless", "--autoplay", "--seed", "7", "--frames",
                       std::to_string(int(kMinute * 60)), "--data-dir", data, "--mix-out", out}),
              0);
    const std::string bytes = TempDir::read(out);
    Mix mix;
    mix.samples.resize(bytes.size() / 2);
    for (std::size_t i = 0; i < mix.samples.size(); ++i)
        mix.samples[i] = static_cast<int16_t>(uint8_t(bytes[2 * i]) | uint8_t(bytes[2 * i + 1]) << 8);
    return mix;
}

// The browser build's page makes no music before the player's first touch, and plays in real
// time: the offline mix is the desktop's.
#ifdef __EMSCRIPTEN__
constexpr bool kMixesOffline = false;
#else
constexpr bool kMixesOffline = true;
#endif

class MinuteOfPlay : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        if (!kMixesOffline) return;
        all_ = new Mix(minuteOf(1, 1));
        music_ = new Mix(minuteOf(1, 0));
        effects_ = new Mix(minuteOf(0, 1));
    }
    void SetUp() override {
        if (!kMixesOffline) GTEST_SKIP() << "the browser build mixes no sound offline";
    }
    static void TearDownTestSuite() {
        delete all_;
        delete music_;
        delete effects_;
    }
    static inline Mix* all_ = nullptr;
    static inline Mix* music_ = nullptr;
    static inline Mix* effects_ = nullptr;
};

}  // namespace

TEST_F(MinuteOfPlay, NeverReachesFullScale) {
    for (const Mix* mix : {all_, effects_}) {
        ASSERT_NEAR(mix->seconds(), kMinute, 0.01);
        EXPECT_LT(mix->peakDb(), -0.5);
        EXPECT_GT(mix->peakDb(), -12.0);  // and it is not quiet either
    }
}

TEST_F(MinuteOfPlay, TheNextTrackIsAsLoudAndFollowsWithoutAGap) {
    // Every track is shorter than the minute, so the first one is followed by another: what plays
    // in the first ten seconds (the menu's start) and in the last seconds are two tracks.
    double longest = 0.0;
    for (int i = 0; i < aw::sounds::musicTrackCount(); ++i)
        longest = std::max(longest, aw::sounds::musicTrackSeconds(i));
    ASSERT_LT(longest + 3.0, kMinute);
    const double first = music_->rmsDb(0.5, 10.0), next = music_->rmsDb(longest + 0.5, kMinute);
    EXPECT_NEAR(first, next, 2.0);
    EXPECT_GT(first, -30.0);
    // No stretch of more than 0.3 s below -40 dBFS, the change of track included.
    double quiet = 0.0, longestQuiet = 0.0;
    for (double db : music_->windows(0.01)) {
        quiet = db < -40.0 ? quiet + 0.01 : 0.0;
        longestQuiet = std::max(longestQuiet, quiet);
    }
    EXPECT_LE(longestQuiet, 0.3);
}

TEST_F(MinuteOfPlay, TheEffectsStandOutOverTheMusic) {
    // The loudest twentieth of the effects' tenths of a second against the music's middle level.
    const double effects = quantile(effects_->windows(0.1), 0.95), bed = quantile(music_->windows(0.1), 0.5);
    EXPECT_GE(effects - bed, 6.0) << "effects " << effects << " dBFS, music " << bed << " dBFS";
    // Together the music is still heard: the mix's middle level is the bed's or above.
    EXPECT_GE(quantile(all_->windows(0.1), 0.5), bed - 0.5);
}
