/*
 * Synthesises the game's effects and music and measures the samples themselves: length, peak,
 * loudness, quiet ends and repeatability. Peak and RMS helpers feed one shared playability check,
 * which effects and tracks both pass through. The music is made once for its whole group of tests
 * and only read after that, so those tests do not depend on their order.
 */
#include "audio/sounds.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/audio/synth.h"
#include "support/pcm_checksum.h"

namespace {

using platform::Pcm;

// -1 dBFS as a 16-bit sample value.
const int kMinus1Db = static_cast<int>(32767.0 * std::pow(10.0, -1.0 / 20.0));

// Each sample is widened to int before its sign is dropped, so -32768 counts as 32768, which 16
// bits cannot hold. No samples give 0.
int peakOf(const Pcm& pcm) {
    int p = 0;
    for (int16_t s : pcm.samples) p = std::max(p, std::abs(static_cast<int>(s)));
    return p;
}

// RMS over both channels together, as a fraction of full scale, so 1.0 is the loudest possible
// square wave. No samples give 0 instead of a division by zero.
double rmsOf(const Pcm& pcm) {
    double sum = 0.0;
    for (int16_t s : pcm.samples) sum += static_cast<double>(s) * s;
    return pcm.samples.empty() ? 0.0 : std::sqrt(sum / pcm.samples.size()) / 32767.0;
}

// ---------------------------------------------------------------------------------------------
// The game's own sounds.

void expectPlayable(const Pcm& pcm, const std::string& name) {
    EXPECT_EQ(pcm.sampleRate, 44100) << name;
    EXPECT_EQ(pcm.channels, 2) << name;
    EXPECT_EQ(pcm.samples.size() % 2, 0u) << name;
    EXPECT_LT(peakOf(pcm), kMinus1Db) << name;
    // 0.02 of full scale is about -34 dBFS.
    EXPECT_GT(rmsOf(pcm), 0.02) << name << " is (nearly) silent";
    // Starts and ends at silence: no click when it starts, stops or loops.
    for (std::size_t c = 0; c < 2; ++c) {
        // Samples are interleaved, so c picks left or right in the first frame here and in the
        // last frame below. The limit of 300 is under 1% of full scale.
        EXPECT_LT(std::abs(pcm.samples[c]), 300) << name;
        EXPECT_LT(std::abs(pcm.samples[pcm.samples.size() - 2 + c]), 300) << name;
    }
}

TEST(GameSounds, EffectsHaveTheirLengthAndArePlayable) {
    struct Case {
        std::string name;
        std::function<Pcm()> make;
        double minSeconds, maxSeconds;
    };
    const std::vector<Case> cases{
        {"shot", aw::sounds::shot, 0.05, 0.15},     {"explosion", aw::sounds::explosion, 0.5, 0.7},
        {"levelUp", aw::sounds::levelUp, 0.6, 1.0}, {"laser", aw::sounds::laser, 1.8, 2.2},
        {"hit", aw::sounds::hit, 0.15, 0.3},        {"shipDeath", aw::sounds::shipDeath, 1.2, 1.8}};
    for (const Case& c : cases) {
        const Pcm pcm = c.make();
        EXPECT_GE(pcm.seconds(), c.minSeconds) << c.name;
        EXPECT_LE(pcm.seconds(), c.maxSeconds) << c.name;
        expectPlayable(pcm, c.name);
        // Makes the sound a second time: state or random numbers carried over from the first call
        // would change the checksum.
        EXPECT_EQ(checksum(pcm), checksum(c.make())) << c.name << " is not deterministic";
    }
}

TEST(GameSounds, LaserStartsSoftly) {
    const Pcm pcm = aw::sounds::laser();
    // Restarted every frame the beam is on, so the first milliseconds must rise smoothly from zero.
    const std::size_t ms = 44;
    // Compares the peak of about the first millisecond (44 frames at 44100 Hz) with the peak
    // between 10 and 30 ms, on the left channel only. If the later peak is 8000, the early one
    // must stay below 2000.
    int early = 0, later = 0;
    for (std::size_t i = 0; i < ms; ++i)
        early = std::max(early, std::abs(static_cast<int>(pcm.samples[2 * i])));
    for (std::size_t i = 10 * ms; i < 30 * ms; ++i)
        later = std::max(later, std::abs(static_cast<int>(pcm.samples[2 * i])));
    EXPECT_LT(early, later / 4);
}

// Holds the tracks for all its tests, so that up to three minutes or so of music are synthesised
// once and not before every test.
class GameMusicTest : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { tracks_ = new std::vector<Pcm>(aw::sounds::musicTracks()); }
    static void TearDownTestSuite() {
        delete tracks_;
        tracks_ = nullptr;
    }
    static std::vector<Pcm>* tracks_;
};
std::vector<Pcm>* GameMusicTest::tracks_ = nullptr;

TEST_F(GameMusicTest, TracksAreDistinctPlayableLoops) {
    const std::vector<Pcm>& tracks = *tracks_;
    ASSERT_GE(tracks.size(), 2u);
    ASSERT_LE(tracks.size(), 3u);
    ASSERT_EQ(static_cast<int>(tracks.size()), aw::sounds::musicTrackCount());
    for (std::size_t i = 0; i < tracks.size(); ++i) {
        const std::string name = aw::sounds::musicTrackName(static_cast<int>(i));
        EXPECT_GE(tracks[i].seconds(), 40.0) << name;
        EXPECT_LE(tracks[i].seconds(), 70.0) << name;
        expectPlayable(tracks[i], name);
        // Each pair is compared once, the later track against those before it.
        for (std::size_t j = 0; j < i; ++j) EXPECT_NE(checksum(tracks[i]), checksum(tracks[j]));
    }
    // Valid indices end at the count minus one, so the count itself is the first that must throw.
    EXPECT_THROW(aw::sounds::musicTrack(aw::sounds::musicTrackCount()), std::out_of_range);
}

// Any track may follow any other: all play equally loud, and from their first second to their
// last, every second of each stays within 3 dB of that loudness (no quiet intro, no silent end).
TEST_F(GameMusicTest, EveryTrackIsAsLoudAsTheOthersThroughout) {
    // The first track is the reference for all the others, and also for its own single seconds.
    const double loudness = 20.0 * std::log10(rmsOf((*tracks_)[0]));
    for (std::size_t i = 0; i < tracks_->size(); ++i) {
        const Pcm& track = (*tracks_)[i];
        const std::string name = aw::sounds::musicTrackName(static_cast<int>(i));
        EXPECT_NEAR(20.0 * std::log10(rmsOf(track)), loudness, 0.5) << name;
        // One second of interleaved stereo: 44100 * 2 = 88200 samples. A remainder shorter than
        // that at the end of a track is not measured on its own.
        const std::size_t second = static_cast<std::size_t>(track.sampleRate) * 2;
        for (std::size_t at = 0; at + second <= track.samples.size(); at += second) {
            Pcm part;
            part.samples.assign(track.samples.begin() + static_cast<std::ptrdiff_t>(at),
                                track.samples.begin() + static_cast<std::ptrdiff_t>(at + second));
            EXPECT_NEAR(20.0 * std::log10(rmsOf(part)), loudness, 3.0)
                << name << " at " << at / second << " s";
        }
    }
}

TEST_F(GameMusicTest, TracksAreDeterministic) {
    // A track asked for alone must equal the same one made as part of the whole set.
    EXPECT_EQ(checksum(aw::sounds::musicTrack(0)), checksum((*tracks_)[0]));
}

}  // namespace
