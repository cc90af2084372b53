#include "platform/audio/synth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

#include "support/pcm_checksum.h"

namespace {

using platform::Adsr;
using platform::Biquad;
using platform::Mono;
using platform::OnePole;
using platform::Oscillator;
using platform::Pattern;
using platform::Pcm;
using platform::Wave;

constexpr int kRate = 44100;

// Level of the samples from index `from` to the end, so that a caller can skip a filter's settling
// time. `from` must be below the size: at the size it divides 0 by 0, and beyond it the unsigned
// subtraction wraps.
double rmsOf(const Mono& m, std::size_t from = 0) {
    double sum = 0.0;
    for (std::size_t i = from; i < m.size(); ++i) sum += static_cast<double>(m[i]) * m[i];
    return std::sqrt(sum / static_cast<double>(m.size() - from));
}

// Counts changes of sign, with zero taken as positive. So 0.5, 0, -0.5 is one crossing, not two,
// and 0.5, 0, 0.5 is none.
int zeroCrossings(const Mono& m) {
    int n = 0;
    for (std::size_t i = 1; i < m.size(); ++i)
        if ((m[i - 1] < 0.f) != (m[i] < 0.f)) ++n;
    return n;
}

Mono sine(double hz, double seconds) {
    Oscillator osc(Wave::Sine, kRate);
    Mono m(platform::framesFor(seconds, kRate));
    for (float& x : m) x = osc.next(hz);
    return m;
}

// ---------------------------------------------------------------------------------------------

TEST(SynthAdsr, FollowsAttackDecaySustainRelease) {
    // With the gate at 0.3 s the level peaks at 0.01, reaches its sustain of 0.5 at 0.11, holds
    // until 0.3 and is silent 0.2 s later, at 0.5. The cases sit on those corners and between
    // them.
    const Adsr env{0.01, 0.1, 0.5, 0.2};
    const double gate = 0.3;
    struct Case {
        double t;
        float level;
    };
    const std::vector<Case> cases{{0.0, 0.f},  {0.005, 0.5f}, {0.01, 1.f}, {0.11, 0.5f},
                                  {0.2, 0.5f}, {0.3, 0.5f},   {0.5, 0.f},  {0.6, 0.f}};
    for (const Case& c : cases) EXPECT_NEAR(env.at(c.t, gate), c.level, 1e-3) << "t = " << c.t;
    // Decay and release only ever fall.
    for (double t = 0.011; t < 0.5; t += 0.001) EXPECT_LE(env.at(t + 0.001, gate), env.at(t, gate) + 1e-6);
    // A note released during its attack fades from where it got to.
    EXPECT_NEAR(env.at(0.005, 0.005), 0.5f, 1e-3);
    // Here the release began at 0.005 s from a level near 0.5, so the level must be below that by
    // 0.1 s, where a held note would be decaying from full level.
    EXPECT_LT(env.at(0.1, 0.005), 0.5f);
}

TEST(SynthAdsr, RenderMatchesPointwiseLevels) {
    const Adsr env{0.02, 0.15, 0.6, 0.3};
    // The first gate closes inside the 0.02 s attack; the second outlasts attack and decay
    // together (0.17 s), so both ways into the release are rendered.
    for (double gate : {0.01, 0.5}) {
        const Mono rendered = env.render(gate, kRate);
        ASSERT_EQ(rendered.size(), platform::framesFor(env.length(gate), kRate));
        for (std::size_t i = 0; i < rendered.size(); i += 7)
            ASSERT_NEAR(rendered[i], env.at(static_cast<double>(i) / kRate, gate), 1e-4) << "frame " << i;
    }
}

TEST(SynthOscillator, EveryWaveHasItsFrequency) {
    struct Case {
        Wave wave;
        double duty;
        double hz;
    };
    // The quarter-duty square still crosses zero twice per cycle; only the spacing is uneven. 220
    // Hz for one second gives 440 crossings, give or take a cycle cut off at the ends.
    const std::vector<Case> cases{{Wave::Sine, 0.5, 440.0},      {Wave::Square, 0.5, 440.0},
                                  {Wave::Square, 0.25, 220.0},   {Wave::Saw, 0.5, 330.0},
                                  {Wave::Triangle, 0.5, 1000.0}, {Wave::Sine, 0.5, 55.0}};
    for (const Case& c : cases) {
        Oscillator osc(c.wave, kRate);
        osc.setDuty(c.duty);
        Mono m(kRate);  // one second
        for (float& x : m) x = osc.next(c.hz);
        // Two zero crossings per cycle.
        EXPECT_NEAR(zeroCrossings(m), 2 * c.hz, 2.0) << "wave " << static_cast<int>(c.wave) << " at " << c.hz;
        EXPECT_LE(platform::peak(m), 1.1f);
        // No DC offset, whatever the duty cycle.
        double mean = 0.0;
        for (float x : m) mean += x;
        // A plain +1/-1 square at a duty of 0.25 would average 0.25 - 0.75 = -0.5, so that case
        // passes only if the oscillator removes the offset.
        EXPECT_NEAR(mean / m.size(), 0.0, 0.01);
    }
}

TEST(SynthOscillator, NoiseIsRepeatableAndSeeded) {
    auto noise = [](uint32_t seed) {
        Oscillator osc(Wave::Noise, kRate, seed);
        Mono m(2000);
        // At a frequency equal to the sample rate a cycle lasts one sample, so each call draws a
        // new value.
        for (float& x : m) x = osc.next(kRate);
        return m;
    };
    const Mono a = noise(3);
    EXPECT_EQ(a, noise(3));
    EXPECT_NE(a, noise(4));
    EXPECT_LE(platform::peak(a), 1.f);
    EXPECT_GT(rmsOf(a), 0.4);  // uniform in [-1, 1): rms ~0.577
    // Below the sample rate each value is held for a whole cycle: a tenth of the rate changes value
    // about every 10 samples.
    Oscillator held(Wave::Noise, kRate, 3);
    Mono h(1000);
    for (float& x : h) x = held.next(kRate / 10.0);
    // Stops at index 8, one short of the full ten samples, so that rounding in the phase may move
    // the first change by a sample.
    for (int i = 1; i < 9; ++i) EXPECT_EQ(h[i], h[0]);
    int changes = 0;
    // 1000 samples in runs of 10 make 100 values, so 99 or 100 changes; the tolerance covers a
    // drifting edge.
    for (std::size_t i = 1; i < h.size(); ++i) changes += h[i] != h[i - 1] ? 1 : 0;
    EXPECT_NEAR(changes, 100, 2);
}

TEST(SynthSweep, GlidesBetweenItsEnds) {
    const platform::Sweep expo{1000.0, 250.0, 1.0, true};
    EXPECT_DOUBLE_EQ(expo.at(0.0), 1000.0);
    EXPECT_NEAR(expo.at(0.5), 500.0, 1e-9);  // halfway in pitch = geometric mean
    // Two seconds is past the end of this one-second sweep: the final frequency is held, not
    // extrapolated.
    EXPECT_DOUBLE_EQ(expo.at(2.0), 250.0);
    const platform::Sweep linear{1000.0, 250.0, 1.0, false};
    EXPECT_NEAR(linear.at(0.5), 625.0, 1e-9);
}

TEST(SynthFilters, PassTheirBandAndCutTheOther) {
    struct Case {
        std::string name;
        std::function<float(float)> filter;
        double passHz, stopHz;
        double maxStop;  // rms ratio allowed through in the stop band
    };
    auto make = [](auto f) {
        // The lambda owns its filter by value and is mutable because process changes the filter's
        // state. Copying the std::function therefore copies the filter with it, and the originals
        // in the table, which are never run, stay in their initial state.
        return std::function<float(float)>([f](float x) mutable { return f.process(x); });
    };
    // The stop limits follow from the slopes. A one-pole filter falls in proportion to frequency:
    // 300 / 10000 = 0.03, under 0.05. A biquad falls with the square: (500 / 8000)^2 is about
    // 0.004, under 0.01.
    const std::vector<Case> cases{
        {"biquad low-pass", make(Biquad(Biquad::Mode::LowPass, 500.0, 0.7071, kRate)), 100.0, 8000.0, 0.01},
        {"biquad high-pass", make(Biquad(Biquad::Mode::HighPass, 2000.0, 0.7071, kRate)), 10000.0, 100.0,
         0.01},
        {"one-pole low-pass", make(OnePole(OnePole::Mode::LowPass, 300.0, kRate)), 30.0, 10000.0, 0.05},
        {"one-pole high-pass", make(OnePole(OnePole::Mode::HighPass, 500.0, kRate)), 8000.0, 20.0, 0.06},
    };
    for (const Case& c : cases) {
        auto through = [&](double hz) {
            std::function<float(float)> f = c.filter;  // fresh state per tone
            Mono m = sine(hz, 0.5);
            for (float& x : m) x = f(x);
            // Measures only the second half, after the filter has settled, and divides by the RMS
            // of a full-scale sine, so the result is the gain: 1 means unchanged.
            return rmsOf(m, m.size() / 2) / (1.0 / std::sqrt(2.0));
        };
        EXPECT_GT(through(c.passHz), 0.9) << c.name;
        EXPECT_LT(through(c.stopHz), c.maxStop) << c.name;
    }
}

TEST(SynthEcho, RepeatsAfterItsDelayEachQuieter) {
    const double delay = 0.1;
    const std::size_t d = platform::framesFor(delay, kRate);
    platform::Echo echo(delay, 0.5f, 0.8f, 20000.0, kRate);
    // An impulse with room for the repeats at d, 2d and 3d, where d is 4410 frames.
    Mono wet(4 * d, 0.f);
    wet[0] = 1.f;
    echo.wetInPlace(wet);
    // Index 0 is included: the dry impulse itself must be gone, since the buffer ends up holding
    // only the echoes.
    for (std::size_t i = 0; i < d; ++i) ASSERT_EQ(wet[i], 0.f);
    EXPECT_FLOAT_EQ(wet[d], 0.8f);
    // The second repeat carries feedback * mix of the energy, smeared a little by the damping.
    double second = 0.0;
    // Damping spreads the repeat over neighbouring samples, so a window around 2d is summed
    // instead of reading one sample: 0.5 * 0.8 = 0.4.
    for (std::size_t i = 2 * d - 5; i < 2 * d + 50; ++i) second += wet[i];
    EXPECT_NEAR(second, 0.4, 0.02);
    // With feedback 0.5 the fifth repeat is still 1/16 of the first, so the tail has to reach
    // beyond 0.5 s.
    EXPECT_GT(echo.tailSeconds(), 5 * delay);
}

TEST(SynthMixing, PansWithEqualPowerAndGrows) {
    platform::Stereo s(4, kRate);
    const Mono one(6, 1.f);
    // Six frames placed at frame 2 need eight, so the four-frame buffer has to grow. Pan -1 sends
    // everything to the left.
    platform::mixInto(s, one, 2, 1.f, -1.f);
    ASSERT_EQ(s.frames(), 8u);
    EXPECT_FLOAT_EQ(s.left[2], 1.f);
    EXPECT_NEAR(s.right[2], 0.f, 1e-7);
    EXPECT_EQ(s.left[1], 0.f);
    platform::Stereo c(1, kRate);
    // In the centre each side gets gain / sqrt(2), here 2 / 1.414 = 1.414; the squares add up to
    // 4, the power of the gain of 2.
    platform::mixInto(c, Mono{1.f}, 0, 2.f, 0.f);
    EXPECT_NEAR(c.left[0], std::sqrt(2.0), 1e-6);
    EXPECT_NEAR(c.right[0], std::sqrt(2.0), 1e-6);
}

TEST(SynthMixing, LevelsAndConversionStayInsideSixteenBits) {
    for (float x : {-5.f, -1.f, -0.7f, 0.f, 0.3f, 0.7f, 0.95f, 1.f, 40.f}) {
        const float y = platform::softClip(x, 0.6f);
        EXPECT_LE(std::abs(y), 1.f);
        // Up to the knee of 0.6 the sample must come back bit for bit, hence the exact comparison;
        // above it only the bound of 1 is checked, even for an input of 40.
        if (std::abs(x) <= 0.6f) {
            EXPECT_EQ(y, x);
        }
    }
    Mono m{0.f, 0.5f, -2.f, 1.5f};
    Pcm pcm = platform::toPcm(m, kRate, 2);
    // Each mono sample appears twice, once per channel. 0.5 * 32767 = 16383.5 rounds to 16384, and
    // -2 is clamped to -1, which gives -32767 and not -32768.
    EXPECT_EQ(pcm.samples, (std::vector<int16_t>{0, 0, 16384, 16384, -32767, -32767, 32767, 32767}));
    // Duration counts frames, not samples: eight samples in two channels are four frames.
    EXPECT_DOUBLE_EQ(pcm.seconds(), 4.0 / kRate);
    platform::normalize(m, -6.0);
    EXPECT_NEAR(platform::peak(m), std::pow(10.0, -6.0 / 20.0), 1e-6);
}

TEST(SynthMixing, FoldTailWrapsOntoTheStart) {
    platform::Stereo s(6, kRate);
    for (std::size_t i = 0; i < 6; ++i) s.left[i] = s.right[i] = static_cast<float>(i + 1);
    // Frames 4 and 5, holding 5 and 6, are added onto frames 0 and 1, and the buffer is cut to
    // four frames.
    platform::foldTail(s, 4);
    EXPECT_EQ(s.left, (std::vector<float>{1.f + 5.f, 2.f + 6.f, 3.f, 4.f}));
}

TEST(SynthNotes, NamesAndPatterns) {
    struct Case {
        const char* name;
        int midi;
    };
    // The number is 12 * (octave + 1) plus the semitone: c#5 is 72 + 1. In "bb3" the first b is
    // the note and the second a flat, while "b3" is the plain note.
    for (const Case& c :
         std::vector<Case>{{"c4", 60}, {"A4", 69}, {"c#5", 73}, {"bb3", 58}, {"b3", 59}, {"c-1", 0}})
        EXPECT_EQ(platform::noteNumber(c.name), c.midi) << c.name;
    // Nothing at all, an unknown letter, a missing octave, and an octave that is not a number.
    for (const char* bad : {"", "h4", "c", "c#x"})
        EXPECT_THROW(platform::noteNumber(bad), std::invalid_argument);
    EXPECT_NEAR(platform::midiToHz(69), 440.0, 1e-9);
    EXPECT_NEAR(platform::midiToHz(57), 220.0, 1e-9);

    // A dot lengthens the note before it, a dash is silence, and the bar line takes no step. So c4
    // covers steps 0 to 2, step 3 is silent, e4 covers 4 and 5, and g4 is step 6.
    const Pattern tune = Pattern::melody("c4 . . - e4 . | g4");
    ASSERT_EQ(tune.steps, 7);
    ASSERT_EQ(tune.notes.size(), 3u);
    EXPECT_EQ(tune.notes[0].midi, 60);
    EXPECT_EQ(tune.notes[0].length, 3);
    EXPECT_EQ(tune.notes[1].step, 4);
    EXPECT_EQ(tune.notes[1].length, 2);
    EXPECT_EQ(tune.notes[2].step, 6);

    // The space takes no step; x is a full hit and o one at half velocity, here on steps 0, 2 and
    // 4.
    const Pattern beat = Pattern::hits("x.o. x...", 36);
    ASSERT_EQ(beat.steps, 8);
    ASSERT_EQ(beat.notes.size(), 3u);
    EXPECT_EQ(beat.notes[1].step, 2);
    EXPECT_FLOAT_EQ(beat.notes[1].velocity, 0.5f);
}

// Two bars of a sine note with a slow release that rings past the loop end, and an echo.
platform::Song echoedSong() {
    platform::Song song;
    song.bpm = 120.0;
    song.bars = 2;
    platform::Part part;
    // The envelope sets the buffer's length, release included, so a note runs on past its gate and
    // the mixer must make room for it.
    part.instrument = [](const platform::NoteParams& n) {
        const Adsr env{0.005, 0.05, 0.8, 0.6};
        Mono m = env.render(n.gate, n.sampleRate);
        Oscillator o(Wave::Sine, n.sampleRate);
        for (float& x : m) x *= o.next(n.hz) * n.velocity;
        return m;
    };
    // Sixteen steps to a two-second bar, 0.125 s each. The e5 on the last step starts at 1.875 s,
    // and its 0.6 s release carries it past the bar.
    part.patterns = {Pattern::melody("a4 . . . - - - - c5 . . . - - - e5")};
    part.order = {0, 0};
    part.echoSeconds = 0.25;
    part.echoFeedback = 0.4f;
    part.echoMix = 0.3f;
    song.parts = {part};
    return song;
}

TEST(SynthSequencer, RendersAnExactClickFreeLoop) {
    const platform::Song song = echoedSong();
    const platform::Stereo loop = platform::renderLoop(song, kRate, -3.0);
    EXPECT_EQ(loop.frames(), platform::framesFor(4.0, kRate));  // 2 bars of 4 beats at 120 BPM
    EXPECT_NEAR(platform::peak(loop), std::pow(10.0, -3.0 / 20.0), 1e-4);
    EXPECT_LT(std::abs(loop.left.front()), 1e-3);
    EXPECT_LT(std::abs(loop.left.back()), 1e-3);
    // Both bars play the same notes, and the tails of the last note and its echoes are folded onto
    // the start, so the first bar sounds exactly like the second: the loop is seamless.
    const std::size_t bar = loop.frames() / 2;
    for (double at : {0.02, 0.1, 0.55, 1.3, 1.9}) {
        const std::size_t i = platform::framesFor(at, kRate);
        EXPECT_NEAR(loop.left[i], loop.left[bar + i], 2e-3) << "at " << at << " s";
    }
    // Rendering the same song twice must give identical samples, so no state may carry over from
    // one render to the next.
    const Pcm a = platform::toPcm(loop);
    EXPECT_EQ(checksum(a), checksum(platform::toPcm(platform::renderLoop(song, kRate, -3.0))));
}

// The browser build makes its music a slice at a time: many small steps, the same samples.
TEST(SynthSequencer, ALoopMadeASliceAtATimeIsTheLoopMadeAtOnce) {
    const platform::Song song = echoedSong();
    platform::LoopRender render(song, kRate, -3.0, true);
    EXPECT_THROW(render.takePcm(), std::logic_error);  // not made yet
    // Starts at 1 because the last call, the one that returns true, does not reach the increment.
    int steps = 1;
    while (!render.step()) ++steps;
    EXPECT_TRUE(render.done());
    // 3 notes, 2 bars, the echo and each pass over 4 s of loop in slices.
    EXPECT_GT(steps, 30);
    EXPECT_EQ(checksum(render.takePcm()), checksum(platform::toPcm(platform::renderLoop(song, kRate, -3.0))));
}

// A loop played without being held: its plan read by a cursor in pieces of every size gives the
// loop's samples, and on past its end the next pass, the same again (the tails folded on, the
// echoes started afresh).
TEST(SynthSequencer, ALoopReadFromItsPlanIsTheLoopAndStartsOverSeamlessly) {
    const platform::Song song = echoedSong();
    const Pcm whole = platform::toPcm(platform::renderLoop(song, kRate, -3.0));
    platform::LoopCursor cursor(platform::planLoop(song, kRate, -3.0));
    const std::size_t frames = whole.frames();
    std::vector<int16_t> read(frames * 2 * 5 / 2);
    for (std::size_t at = 0, piece = 1; at < read.size() / 2; at += piece, piece = piece * 5 % 9001 + 1)
        cursor.read(&read[at * 2], std::min(piece, read.size() / 2 - at));
    for (std::size_t pass = 0; pass * frames * 2 < read.size(); ++pass) {
        const std::size_t at = pass * frames * 2, n = std::min(whole.samples.size(), read.size() - at);
        EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.begin() + static_cast<std::ptrdiff_t>(n),
                               read.begin() + static_cast<std::ptrdiff_t>(at)))
            << "pass " << pass;
    }
    EXPECT_EQ(cursor.position(), (read.size() / 2) % frames);
}

// What a plan holds is the song's distinct notes and the tails, not the loop: less than the loop's
// own 16-bit samples for a song that repeats its bars.
TEST(SynthSequencer, APlanHoldsLessThanItsLoop) {
    platform::Song song = echoedSong();
    song.bars = 16;
    song.parts[0].order.assign(16, 0);
    const auto plan = platform::planLoop(song, kRate, -3.0);
    EXPECT_EQ(platform::loopFrames(*plan), platform::framesFor(song.seconds(), kRate));
    EXPECT_LT(platform::loopPlanBytes(*plan), platform::loopFrames(*plan) * 2 * sizeof(int16_t));
}

TEST(SynthSequencer, AnInstrumentThatFailsEndsTheSlicedRenderWithItsError) {
    platform::Song song = echoedSong();
    // The return type is spelled out because a body that only throws would otherwise be deduced as
    // void.
    song.parts[0].instrument = [](const platform::NoteParams&) -> Mono {
        throw std::runtime_error("no voice");
    };
    platform::LoopRender render(song, kRate, -3.0, true);
    // The instrument runs inside step, so its exception comes out of one of these calls; a render
    // that reached its end would leave the loop and fail the check.
    EXPECT_THROW(
        {
            while (!render.step()) {
            }
        },
        std::runtime_error);
}

}  // namespace
