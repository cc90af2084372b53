#include "audio/sounds.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace aw::sounds {

using platform::Adsr;
using platform::Biquad;
using platform::Mono;
using platform::NoiseSource;
using platform::NoteParams;
using platform::OnePole;
using platform::Oscillator;
using platform::Part;
using platform::Pattern;
using platform::Pcm;
using platform::Song;
using platform::Stereo;
using platform::Sweep;
using platform::Wave;

namespace {

// Used for the effects and for rendering whole tracks. The instruments take their rate from the
// note instead, so their filters and phases match whatever rate the sequencer asks for.
constexpr int kRate = platform::kDefaultSampleRate;
constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

// Fills `seconds` of mono sound from `sample(t)`, called once per frame in order.
template <typename F>
Mono render(double seconds, int rate, F&& sample) {
    // Time is derived from the frame index rather than summed, so rounding errors do not build up
    // over a long sound.
    Mono m(platform::framesFor(seconds, rate));
    for (std::size_t i = 0; i < m.size(); ++i) m[i] = sample(static_cast<double>(i) / rate);
    return m;
}

// One note of an instrument: `tone(t)` shaped by the envelope and scaled by the note's velocity.
template <typename F>
Mono voice(const Adsr& env, const NoteParams& n, F&& tone) {
    // The envelope decides how long the note is: its buffer covers the gate and the release, and
    // the tone is multiplied into it in place. The tone is called once per frame in order, which
    // lets callers keep oscillators and filters in the lambda's captures.
    Mono m = env.render(n.gate, n.sampleRate);
    const double dt = 1.0 / n.sampleRate;
    for (std::size_t i = 0; i < m.size(); ++i) m[i] *= tone(static_cast<double>(i) * dt) * n.velocity;
    return m;
}

// Pitch wobble that fades in after `delay` seconds: a multiplier around 1.
double vibrato(double t, double delay, double rate, double depth) {
    // There is no jump at the delay, since both the depth and the sine start from zero there. With
    // delay 0.18 and depth 0.004, the multiplier is exactly 1 up to 0.18 s, swings by 0.002 around
    // 0.33 s and reaches the full 0.004 from 0.48 s on.
    if (t <= delay) return 1.0;
    const double amount = std::min(1.0, (t - delay) / 0.3) * depth;
    return 1.0 + amount * platform::sinCycles(rate * (t - delay));
}

// =============================================================================================
// Instruments for the music. Each is a pure function of the note, as the sequencer requires.

// Synthwave bass: saw and square through a plucked low-pass, over a sine for weight.
Mono bassVoice(const NoteParams& n) {
    const Adsr env{0.004, 0.18, 0.6, 0.07};
    Oscillator saw(Wave::Saw, n.sampleRate), sq(Wave::Square, n.sampleRate), sub(Wave::Sine, n.sampleRate);
    Biquad lp(Biquad::Mode::LowPass, 1000.0, 1.1, n.sampleRate);
    int k = 0;
    return voice(env, n, [&](double t) {
        // The filter is retuned on every 16th frame, which is often enough for a smooth sweep and
        // saves an exponential and new coefficients on the others. The first frame already retunes
        // it, so the 1000 Hz given above is never heard. At velocity 1 the cutoff starts at 1680
        // Hz and is down to about 732 Hz after 0.08 s; softer notes open it less and so sound
        // duller as well as quieter.
        if (k++ % 16 == 0) lp.set(180.0 + 1500.0 * n.velocity * std::exp(-t / 0.08), 1.1);
        const float tone = lp.process(0.55f * saw.next(n.hz) + 0.35f * sq.next(n.hz * 1.003));
        return tone + 0.5f * sub.next(n.hz);
    });
}

// Chiptune bass: a triangle with a little square for presence, as on old consoles.
Mono chipBassVoice(const NoteParams& n) {
    const Adsr env{0.003, 0.1, 0.75, 0.04};
    Oscillator tri(Wave::Triangle, n.sampleRate), sq(Wave::Square, n.sampleRate);
    sq.setDuty(0.5);
    // Only the square passes through this filter; the triangle is added unfiltered.
    OnePole lp(OnePole::Mode::LowPass, 1400.0, n.sampleRate);
    return voice(env, n, [&](double) { return 0.8f * tri.next(n.hz) + lp.process(0.25f * sq.next(n.hz)); });
}

// Round sub bass for the slow track: sine and a soft triangle an octave up.
Mono subBassVoice(const NoteParams& n) {
    const Adsr env{0.01, 0.3, 0.8, 0.15};
    Oscillator sine(Wave::Sine, n.sampleRate), tri(Wave::Triangle, n.sampleRate);
    return voice(env, n, [&](double) { return 0.8f * sine.next(n.hz) + 0.25f * tri.next(n.hz * 2.0); });
}

// Pulse-wave pluck for arpeggios; `duty` sets the colour (narrow = thinner, more "chip").
Mono pulsePluck(const NoteParams& n, double duty, double decay, double cutoff) {
    const Adsr env{0.002, decay, 0.2, 0.08};
    Oscillator sq(Wave::Square, n.sampleRate);
    sq.setDuty(duty);
    Biquad lp(Biquad::Mode::LowPass, cutoff, 0.7071, n.sampleRate);
    return voice(env, n, [&](double) { return lp.process(sq.next(n.hz)); });
}

// A soft bell (two-operator phase modulation) for the slow track's arpeggio; it rings on half a
// second past its gate.
Mono bellVoice(const NoteParams& n) {
    const Adsr env{0.003, 0.6, 0.0, 0.2};
    // The gate is lengthened on a copy, because a short arpeggio note would otherwise enter its
    // release long before the 0.6 s decay had run.
    NoteParams ringing = n;
    ringing.gate += 0.5;
    double carrier = 0.0, modulator = 0.0;
    const double dt = n.hz / n.sampleRate;
    // sinCycles() counts in whole turns, so a depth of 1.2 radians is divided by two pi, giving
    // about 0.19 cycles.
    double index = 1.2 / kTwoPi;  // modulation depth in cycles, fading for a mellower tail
    // A factor applied once per frame: after 0.12 s the modulation depth has fallen to 1/e of its
    // start, at any sample rate.
    const double indexFade = std::exp(-1.0 / (0.12 * n.sampleRate));
    return voice(env, ringing, [&](double) {
        const double x = platform::sinCycles(carrier + index * platform::sinCycles(modulator));
        index *= indexFade;
        carrier += dt;
        // The modulator runs at exactly twice the carrier, which keeps the overtones harmonic; a
        // ratio that is not whole would make the bell clang.
        modulator += 2.0 * dt;
        // Wrapping keeps the phases small, so they lose no precision. One subtraction is enough
        // while a step is below one cycle, which for the modulator means notes under half the
        // sample rate.
        if (carrier >= 1.0) carrier -= 1.0;
        if (modulator >= 1.0) modulator -= 1.0;
        return static_cast<float>(x);
    });
}

// Synthwave lead: two slightly detuned saws with delayed vibrato, filtered warm.
Mono leadVoice(const NoteParams& n) {
    const Adsr env{0.012, 0.25, 0.75, 0.2};
    Oscillator a(Wave::Saw, n.sampleRate), b(Wave::Saw, n.sampleRate);
    // The two saws are built alike, so without this offset they would start in step and each note
    // would open with the same reinforced edge.
    b.setPhase(0.37);
    Biquad lp(Biquad::Mode::LowPass, 2600.0, 0.8, n.sampleRate);
    return voice(env, n, [&](double t) {
        // Both saws share one vibrato, so their detuning stays a fixed ratio. At 440 Hz they run
        // at about 438.7 and 441.3 Hz and beat roughly 2.6 times a second.
        const double hz = n.hz * vibrato(t, 0.18, 5.5, 0.004);
        return lp.process(0.5f * a.next(hz * 0.997) + 0.5f * b.next(hz * 1.003));
    });
}

// Chiptune lead: a square with vibrato, softened a little at the top.
Mono chipLeadVoice(const NoteParams& n) {
    const Adsr env{0.004, 0.12, 0.65, 0.09};
    Oscillator sq(Wave::Square, n.sampleRate);
    sq.setDuty(0.5);
    Biquad lp(Biquad::Mode::LowPass, 3800.0, 0.7071, n.sampleRate);
    return voice(env, n, [&](double t) { return lp.process(sq.next(n.hz * vibrato(t, 0.12, 6.0, 0.005))); });
}

// Gentle lead for the slow track: triangle plus a quiet sine an octave up, long release.
Mono softLeadVoice(const NoteParams& n) {
    const Adsr env{0.025, 0.3, 0.7, 0.35};
    Oscillator tri(Wave::Triangle, n.sampleRate), sine(Wave::Sine, n.sampleRate);
    return voice(env, n, [&](double t) {
        const double hz = n.hz * vibrato(t, 0.25, 4.8, 0.004);
        return (0.8f * tri.next(hz) + 0.2f * sine.next(hz * 2.0));
    });
}

// Warm pad: three detuned saws, slow swell, dark low-pass.
Mono padVoice(const NoteParams& n) {
    const Adsr env{0.35, 0.6, 0.8, 0.7};
    std::array<Oscillator, 3> osc{Oscillator(Wave::Saw, n.sampleRate), Oscillator(Wave::Saw, n.sampleRate),
                                  Oscillator(Wave::Saw, n.sampleRate)};
    osc[1].setPhase(0.31);
    osc[2].setPhase(0.67);
    // The outer saws lie 0.4 percent either side of the note: at 220 Hz that is 219.12 and 220.88,
    // a slow beat of about 0.9 Hz against the middle one.
    constexpr std::array<double, 3> detune{0.996, 1.0, 1.004};
    Biquad lp(Biquad::Mode::LowPass, 900.0, 0.6, n.sampleRate);
    return voice(env, n, [&](double) {
        float x = 0.f;
        for (int i = 0; i < 3; ++i) x += osc[i].next(n.hz * detune[i]);
        // A third of the sum keeps three saws at about the level of one.
        return lp.process(x * 0.33f);
    });
}

// Drum kit built from noise and swept sines, keyed by General MIDI drum numbers.
enum Drum { kKick = 36, kSnare = 38, kClosedHat = 42, kOpenHat = 46, kCrash = 49 };

// The length is fixed and the note's gate is ignored, as for the whole kit. The noise seed is
// fixed too, so equal hits come out identical, as a pure instrument must.
Mono kickDrum(int rate, float velocity) {
    const Sweep pitch{160.0, 45.0, 0.09, true};
    Oscillator body(Wave::Sine, rate);
    NoiseSource click(7);
    OnePole clickLp(OnePole::Mode::LowPass, 2500.0, rate);
    Mono m = render(0.34, rate, [&](double t) {
        // The one millisecond ramp avoids a click at the start; the exponential then carries the
        // decay.
        const float amp = static_cast<float>(std::min(1.0, t / 0.001) * std::exp(-t / 0.12));
        const float transient = clickLp.process(click.next()) * static_cast<float>(std::exp(-t / 0.004));
        return (body.next(pitch.at(t)) * amp + 0.3f * transient) * velocity;
    });
    // At 0.34 s the body has only decayed to about 6 percent, so ending there without a fade would
    // click.
    platform::fadeOut(m, platform::framesFor(0.03, rate));
    return m;
}

Mono snareDrum(int rate, float velocity) {
    NoiseSource noise(11);
    // High-pass followed by low-pass leaves a band of noise from about 900 to 7000 Hz for the
    // rattle, clear of the drum's own tone near 185 Hz.
    Biquad hp(Biquad::Mode::HighPass, 900.0, 0.7071, rate);
    Biquad lp(Biquad::Mode::LowPass, 7000.0, 0.7071, rate);
    Oscillator tone(Wave::Triangle, rate);
    Mono m = render(0.24, rate, [&](double t) {
        const float attack = static_cast<float>(std::min(1.0, t / 0.001));
        const float rattle = lp.process(hp.process(noise.next())) * static_cast<float>(std::exp(-t / 0.055));
        // The tone drops from 185 to 145 Hz over the first 50 ms and then stays there, dying
        // faster than the rattle around it.
        const float body =
            tone.next(185.0 - 40.0 * std::min(1.0, t / 0.05)) * static_cast<float>(std::exp(-t / 0.035));
        return (0.8f * rattle + 0.5f * body) * attack * velocity;
    });
    platform::fadeOut(m, platform::framesFor(0.02, rate));
    return m;
}

// Serves both hats and the crash, which differ in length, decay, cutoff and level. Each gives its
// own seed, so that sounds overlapping in a bar are not made of the same noise.
Mono cymbal(int rate, float velocity, double seconds, double decay, double cutoff, uint32_t seed) {
    NoiseSource noise(seed);
    Biquad hp(Biquad::Mode::HighPass, cutoff, 0.7071, rate);
    OnePole lp(OnePole::Mode::LowPass, 11000.0, rate);
    Mono m = render(seconds, rate, [&](double t) {
        const float attack = static_cast<float>(std::min(1.0, t / 0.0015));
        return lp.process(hp.process(noise.next())) * attack * static_cast<float>(std::exp(-t / decay)) *
               velocity;
    });
    // The fade never takes more than a quarter of the sound: the 0.06 s closed hat gets 15 ms, the
    // longer cymbals the full 20 ms.
    platform::fadeOut(m, platform::framesFor(std::min(0.02, seconds / 4), rate));
    return m;
}

// The note number selects the drum; its pitch in Hz and its gate have no effect.
Mono drumKit(const NoteParams& n) {
    switch (n.midi) {
        case kKick:
            return kickDrum(n.sampleRate, n.velocity);
        case kSnare:
            return snareDrum(n.sampleRate, n.velocity);
        case kClosedHat:
            return cymbal(n.sampleRate, n.velocity * 0.6f, 0.06, 0.013, 7000.0, 23);
        case kOpenHat:
            return cymbal(n.sampleRate, n.velocity * 0.5f, 0.3, 0.08, 6500.0, 29);
        case kCrash:
            return cymbal(n.sampleRate, n.velocity * 0.12f, 1.2, 0.3, 5000.0, 31);
        default:
            // An unknown number gives an empty buffer, so it is a silent note rather than an
            // error.
            return {};
    }
}

// =============================================================================================
// Composition helpers: chords, and patterns derived from them.

struct Chord {
    int root;  // any octave
    bool minor;
};

// Root position with the root in whatever octave the chord was written: {57, true} gives 57, 60,
// 64. The pattern builders move the notes into their own range afterwards.
std::array<int, 3> triad(Chord c) {
    return {c.root, c.root + (c.minor ? 3 : 4), c.root + 7};
}

// The same pitch class moved into [low, low + 12).
int intoRange(int midi, int low) {
    while (midi < low) midi += 12;
    while (midi >= low + 12) midi -= 12;
    // The upper bound is exclusive, so each pitch class has exactly one place. With low 55, 48
    // becomes 60 and 67 becomes 55.
    return midi;
}

// The chord held for the whole bar, voiced close around `low`.
Pattern chordBar(Chord c, int low, float velocity) {
    // Each tone is folded separately, so chords turn into inversions and neighbouring chords stay
    // close. Around 55, A minor is 57, 60, 64 and F major is 65, 57, 60, sharing two notes.
    Pattern p;
    for (int tone : triad(c)) p.add(0, intoRange(tone, low), 16, velocity);
    return p;
}

// Driving eighth notes bouncing between the root and its octave.
Pattern octaveBass(Chord c, int low, float velocity) {
    Pattern p;
    const int root = intoRange(c.root, low);
    // Each note lasts one step of the two it occupies, and the gap gives the line its bounce. For
    // A with low 33 the notes alternate between 33 and 45, the upper one a little softer.
    for (int e = 0; e < 8; ++e) p.add(e * 2, root + (e % 2) * 12, 1, e % 2 ? velocity * 0.85f : velocity);
    return p;
}

// Sixteenths "root root octave root", the chiptune gallop.
Pattern gallopBass(Chord c, int low, float velocity) {
    Pattern p;
    const int root = intoRange(c.root, low);
    for (int s = 0; s < 16; ++s)
        p.add(s, root + (s % 4 == 2 ? 12 : 0), 1, s % 4 == 0 ? velocity : velocity * 0.8f);
    return p;
}

// Long syncopated notes: the root on beat one and on the "and" of two, the fifth on the "and" of three.
Pattern syncopatedBass(Chord c, int low, float velocity) {
    Pattern p;
    const int root = intoRange(c.root, low);
    // Each note ends one step before the next begins: steps 0-4, 6-8 and 10-14. Lengthening one by
    // a step would close that gap.
    p.add(0, root, 5, velocity).add(6, root, 3, velocity * 0.85f).add(10, root + 7, 5, velocity * 0.8f);
    return p;
}

// An arpeggio over the chord's tones spread across two octaves from `low`. `shape` indexes those
// tones (0-5), one entry per note, a note every `stride` steps.
template <std::size_t N>
Pattern arpeggio(Chord c, const std::array<int, N>& shape, int stride, int low, float velocity) {
    std::array<int, 6> tones{};
    std::array<int, 3> t = triad(c);
    // Folding can put the chord's tones out of order, so they are sorted to make a higher shape
    // index always mean a higher note. A minor from 64 folds to 69, 72, 64 and sorts to 64, 69,
    // 72; the octave above adds 76, 81, 84.
    for (int i = 0; i < 3; ++i) t[i] = intoRange(t[i], low);
    std::sort(t.begin(), t.end());
    for (int i = 0; i < 3; ++i) {
        tones[i] = t[i];
        tones[i + 3] = t[i] + 12;
    }
    Pattern p;
    // Entries that would start beyond the bar's 16 steps are dropped; a shape too short for its
    // stride leaves the rest of the bar empty.
    for (std::size_t i = 0; i < N && static_cast<int>(i) * stride < 16; ++i) {
        // Notes on a beat, every fourth step, are played at full velocity. With a stride of 2 that
        // is every other note.
        const float accent = (i * stride) % 4 == 0 ? 1.f : 0.78f;
        p.add(static_cast<int>(i) * stride, tones[shape[i]], stride, velocity * accent);
    }
    return p;
}

// Both rows land in one pattern, so a bar of kick and snare needs a single part. The snare is
// scaled on top of the given velocity: 0.8 for the kick makes 0.64 for the snare.
Pattern drums(std::string_view kick, std::string_view snare, float velocity = 1.f) {
    return Pattern::hits(kick, kKick, velocity).merge(Pattern::hits(snare, kSnare, velocity * 0.8f));
}

// Puts `pattern` at `bar` of `part`.
void setBar(Part& part, int bar, Pattern pattern) {
    // The pattern is stored first, because the order entry below is its index, taken from the new
    // size.
    part.patterns.push_back(std::move(pattern));
    // Bars skipped on the way are filled with -1, meaning no pattern. A bass that first enters at
    // bar 4 gets the order -1, -1, -1, -1, 0.
    if (static_cast<int>(part.order.size()) <= bar) part.order.resize(bar + 1, -1);
    part.order[bar] = static_cast<int>(part.patterns.size()) - 1;
}

Part makePart(platform::Instrument instrument, float gain, float pan) {
    Part p;
    p.instrument = std::move(instrument);
    p.gain = gain;
    p.pan = pan;
    return p;
}

void setEcho(Part& p, double seconds, float feedback, float mix, float pan) {
    p.echoSeconds = seconds;
    p.echoFeedback = feedback;
    p.echoMix = mix;
    p.echoPan = pan;
}

// Indices into the six rising tones that arpeggio() lays out, so values must stay within 0 to 5.
// The 16-entry shapes fill a bar at stride 1 and the 8-entry one at stride 2.
constexpr std::array<int, 16> kArpUpDown{0, 1, 2, 3, 4, 3, 2, 1, 0, 1, 2, 3, 5, 4, 3, 2};
constexpr std::array<int, 16> kArpRolling{0, 2, 4, 2, 1, 3, 5, 3, 0, 2, 4, 2, 1, 3, 4, 3};
constexpr std::array<int, 16> kArpClimb{0, 1, 2, 0, 1, 2, 3, 1, 2, 3, 4, 2, 3, 4, 5, 4};
constexpr std::array<int, 16> kArpFall{5, 4, 3, 5, 4, 3, 2, 4, 3, 2, 1, 3, 2, 1, 0, 2};
constexpr std::array<int, 8> kArpSlow{0, 2, 4, 3, 5, 3, 1, 2};

// ---------------------------------------------------------------------------------------------
// Track 1, "Neon Drift": synthwave in A minor at 110 BPM, Am F C G.

Song neonDrift() {
    Song song;
    song.bpm = 110.0;
    song.bars = 24;
    const std::array<Chord, 4> prog{{{57, true}, {53, false}, {48, false}, {55, false}}};
    const std::array<const char*, 8> lead{
        "e5 . . . d5 . c5 . d5 . . . e5 . a4 .", "c5 . . . a4 . . . c5 . f5 . e5 . c5 .",
        "e5 . . . g5 . . . e5 . d5 . c5 . . .",  "d5 . . . . . . . b4 . . . d5 . g5 .",
        "a5 . . . g5 . e5 . . . d5 . e5 . . .",  "f5 . . . e5 . c5 . . . a4 . c5 . . .",
        "g5 . . . e5 . g5 . c6 . . . b5 . g5 .", "d5 . . . g5 . . . b5 . . . . . - -",
    };

    Part pad = makePart(padVoice, 0.42f, 0.f);
    Part bass = makePart(bassVoice, 0.62f, 0.f);
    Part arp = makePart([](const NoteParams& n) { return pulsePluck(n, 0.25, 0.12, 3200.0); }, 0.2f, -0.3f);
    // The delay is counted in steps so that repeats fall on the grid at this tempo, which is why
    // the tempo is set first. Three steps put the first repeat of an accented note between the
    // beats.
    setEcho(arp, 3 * song.stepSeconds(), 0.35f, 0.45f, 0.5f);
    Part melody = makePart(leadVoice, 0.34f, 0.1f);
    setEcho(melody, 3 * song.stepSeconds(), 0.3f, 0.3f, -0.4f);
    Part kit = makePart(drumKit, 0.8f, 0.f);
    Part hats = makePart(drumKit, 0.5f, 0.25f);

    // The arrangement by bar: pad and arpeggio alone, hats from 2, bass and drums from 4, melody
    // in 12-19, then thinner drums from 20 to lead back to the start. The bar count is a multiple
    // of four, so the loop closes on a whole turn of the chords.
    for (int bar = 0; bar < song.bars; ++bar) {
        const Chord c = prog[bar % 4];
        const bool groove = bar >= 4 && bar < 20;
        setBar(pad, bar, chordBar(c, 55, 0.8f));
        setBar(arp, bar,
               arpeggio(c, bar >= 12 && bar < 20 ? kArpRolling : kArpUpDown, 1, 64, bar < 4 ? 0.7f : 1.f));
        if (bar >= 4) setBar(bass, bar, octaveBass(c, 33, 1.f));
        // The window matches the eight lead bars exactly: bar 12 reads entry 0 and bar 19 entry 7.
        // Widening it needs more entries.
        if (bar >= 12 && bar < 20) setBar(melody, bar, Pattern::melody(lead[bar - 12], 0.9f));
        if (groove) {
            // The last bar of each four-bar turn gets a busier snare as a fill.
            Pattern d = drums("x...x...x...x...", bar % 4 == 3 ? "....x.......x.oo" : "....x.......x...");
            if (bar == 4 || bar == 12) d.add(0, kCrash);
            setBar(kit, bar, std::move(d));
        } else if (bar >= 20) {
            setBar(kit, bar, drums("x.......x.......", "................", 0.8f));
        }
        if (bar >= 2)
            setBar(hats, bar, Pattern::hits(groove ? "o.x.o.x.o.x.o.x." : "..x...x...x...x.", kClosedHat));
    }
    song.parts = {pad, bass, arp, melody, kit, hats};
    return song;
}

// ---------------------------------------------------------------------------------------------
// Track 2, "Starfall Run": chiptune in E minor at 140 BPM, Em C G D.

Song starfallRun() {
    Song song;
    song.bpm = 140.0;
    song.bars = 32;
    const std::array<Chord, 4> prog{{{52, true}, {48, false}, {55, false}, {50, false}}};
    const std::array<const char*, 8> lead{
        "b4 . e5 . g5 . b5 . a5 . g5 . f#5 . g5 .", "e5 . . . . . g5 . c6 . b5 . g5 . e5 .",
        "d5 . g5 . b5 . d6 . b5 . g5 . d5 . b4 .",  "a4 . . . d5 . . . f#5 . . . a5 . . .",
        "g5 . . . f#5 . e5 . . . b4 . e5 . g5 .",   "a5 . . . g5 . e5 . c5 . e5 . g5 . . .",
        "b5 . . . a5 . g5 . d5 . g5 . b5 . d6 .",   "a5 . . . f#5 . . . d5 . . . - - - -",
    };

    Part bass = makePart(chipBassVoice, 0.75f, 0.f);
    Part arp = makePart([](const NoteParams& n) { return pulsePluck(n, 0.125, 0.07, 5000.0); }, 0.17f, 0.35f);
    setEcho(arp, 2 * song.stepSeconds(), 0.25f, 0.3f, -0.5f);
    Part melody = makePart(chipLeadVoice, 0.22f, -0.1f);
    setEcho(melody, 3 * song.stepSeconds(), 0.25f, 0.25f, 0.4f);
    Part kit = makePart(drumKit, 0.8f, 0.f);
    Part hats = makePart(drumKit, 0.45f, -0.2f);

    for (int bar = 0; bar < song.bars; ++bar) {
        const Chord c = prog[bar % 4];
        const bool breakdown = bar >= 20 && bar < 24;
        const auto& shape = bar >= 24 ? kArpFall : (bar >= 12 ? kArpClimb : kArpRolling);
        setBar(arp, bar, arpeggio(c, shape, 1, 64, bar < 2 ? 0.75f : 1.f));
        if (breakdown) {
            Pattern held;
            held.add(0, intoRange(c.root, 40), 14, 0.9f);
            setBar(bass, bar, std::move(held));
        } else {
            // Soft under the opening arpeggio, so that the track is heard from its first bar.
            setBar(bass, bar, gallopBass(c, 40, bar < 2 ? 0.6f : 1.f));
        }
        if ((bar >= 12 && bar < 20) || bar >= 24)
            setBar(melody, bar, Pattern::melody(lead[(bar - 12) % 8], 0.9f));
        if (bar >= 4 && !breakdown) {
            Pattern d = drums("x.....x.x...x...", bar % 4 == 3 ? "....x.......x.xx" : "....x.......x...");
            if (bar == 4 || bar == 12 || bar == 24) d.add(0, kCrash);
            setBar(kit, bar, std::move(d));
        }
        if (bar >= 4)
            setBar(hats, bar, Pattern::hits(breakdown ? "x...x...x...x..." : "x.o.x.o.x.o.x.ox", kClosedHat));
    }
    song.parts = {bass, arp, melody, kit, hats};
    return song;
}

// ---------------------------------------------------------------------------------------------
// Track 3, "Deep Orbit": slow, spacious synthwave in D minor at 92 BPM, Dm Bb Gm A.

Song deepOrbit() {
    Song song;
    song.bpm = 92.0;
    song.bars = 20;
    const std::array<Chord, 4> prog{{{50, true}, {46, false}, {55, true}, {57, false}}};
    const std::array<const char*, 8> lead{
        "a4 . . . . . . . f5 . . . e5 . d5 .",  "d5 . . . . . . . c5 . . . bb4 . . .",
        "bb4 . . . d5 . . . g5 . . . . . f5 .", "e5 . . . . . . . c#5 . . . . . . .",
        "f5 . . . a5 . . . . . g5 . f5 . e5 .", "d5 . . . f5 . . . bb5 . . . a5 . . .",
        "g5 . . . . . . . d5 . . . bb4 . . .",  "a4 . . . . . . . . . . . - - - -",
    };

    Part pad = makePart(padVoice, 0.5f, 0.f);
    Part bass = makePart(subBassVoice, 0.7f, 0.f);
    Part bells = makePart(bellVoice, 0.22f, 0.3f);
    setEcho(bells, 3 * song.stepSeconds(), 0.45f, 0.5f, -0.5f);
    Part melody = makePart(softLeadVoice, 0.3f, -0.1f);
    setEcho(melody, 4 * song.stepSeconds(), 0.35f, 0.35f, 0.4f);
    Part kit = makePart(drumKit, 0.75f, 0.f);
    Part hats = makePart(drumKit, 0.4f, 0.2f);

    // The layers enter slowly: pad and bells, hats at 2, bass and drums at 4, melody at 12.
    for (int bar = 0; bar < song.bars; ++bar) {
        const Chord c = prog[bar % 4];
        setBar(pad, bar, chordBar(c, 53, 0.85f));
        setBar(bells, bar, arpeggio(c, kArpSlow, 2, 62, 0.9f));
        if (bar >= 4) setBar(bass, bar, syncopatedBass(c, 38, 1.f));
        // There is no upper limit because the song ends at bar 19, which reads the last entry, 7.
        // A longer song would need more lead bars or a wrap.
        if (bar >= 12) setBar(melody, bar, Pattern::melody(lead[bar - 12], 0.9f));
        if (bar >= 4) {
            Pattern d = drums("x.........x.....", "........x.......");
            if (bar == 4 || bar == 12) d.add(0, kCrash);
            setBar(kit, bar, std::move(d));
        }
        if (bar >= 2)
            setBar(hats, bar, Pattern::hits(bar >= 4 ? "..o...x...o...x." : "......o.......o.", kClosedHat));
    }
    song.parts = {pad, bass, bells, melody, kit, hats};
    return song;
}

struct TrackInfo {
    const char* name;
    Song (*compose)();
};
// The position in this table is the track index used by all the music functions below, and the
// count follows from its size, so a new track needs only a row here.
constexpr std::array<TrackInfo, 3> kTracks{{
    {"neon_drift", neonDrift},
    {"starfall_run", starfallRun},
    {"deep_orbit", deepOrbit},
}};

// Every track is levelled (a quiet intro as loud as the rest) and brought to the same loudness,
// so that a track change neither drops nor jumps; the effects sit above this bed.
constexpr double kMusicLevelSeconds = 3.0;
constexpr double kMusicLevelRangeDb = 12.0;
constexpr double kMusicRmsDb = -21.0;

Song composed(int index) {
    if (index < 0 || index >= static_cast<int>(kTracks.size()))
        throw std::out_of_range("no such music track");
    Song song = kTracks[static_cast<std::size_t>(index)].compose();
    song.levelSeconds = kMusicLevelSeconds;
    song.levelRangeDb = kMusicLevelRangeDb;
    song.rmsDb = kMusicRmsDb;
    return song;
}

}  // namespace

// =============================================================================================
// Effects

Pcm shot() {
    const double length = 0.12;
    // The pitch falls for 0.11 s of the 0.12 s sound, so the drop is heard almost to the end.
    const Sweep pitch{2200.0, 380.0, 0.11, true};
    Oscillator sq(Wave::Square, kRate), saw(Wave::Saw, kRate), sub(Wave::Sine, kRate);
    sq.setDuty(0.3);
    OnePole hp(OnePole::Mode::HighPass, 250.0, kRate);
    Biquad lp(Biquad::Mode::LowPass, 7000.0, 0.7071, kRate);
    Mono m = render(length, kRate, [&](double t) {
        const double hz = pitch.at(t);
        const float amp = static_cast<float>(std::min(1.0, t / 0.0015) * std::exp(-t / 0.035));
        const float x = 0.5f * sq.next(hz) + 0.35f * saw.next(hz * 1.005) + 0.4f * sub.next(hz * 0.5);
        return lp.process(hp.process(x)) * amp;
    });
    platform::fadeOut(m, platform::framesFor(0.015, kRate));
    // The gun fires constantly: it sits lower than the other effects.
    platform::normalize(m, -6.0);
    return platform::toPcm(m);
}

Pcm explosion() {
    const double length = 0.6;
    // Four different seeds keep the shared noise, the two sides and the crackle independent of
    // each other.
    NoiseSource common(101), leftOwn(202), rightOwn(303);
    Biquad lpL(Biquad::Mode::LowPass, 4000.0, 0.9, kRate), lpR(Biquad::Mode::LowPass, 4000.0, 0.9, kRate);
    const Sweep cutoff{4200.0, 140.0, 0.5, true};
    const Sweep thumpPitch{110.0, 36.0, 0.25, true};
    Oscillator thump(Wave::Sine, kRate);
    NoiseSource crackle(404);
    Biquad crackleLp(Biquad::Mode::LowPass, 2200.0, 0.7071, kRate);
    Stereo out(platform::framesFor(length, kRate), kRate);
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        // Both filters always get the same cutoff, so the sides darken together; they are separate
        // only because each holds its own channel's state.
        if (i % 16 == 0) {
            lpL.set(cutoff.at(t), 0.9);
            lpR.set(cutoff.at(t), 0.9);
        }
        const float attack = static_cast<float>(std::min(1.0, t / 0.002));
        const float boomAmp = attack * static_cast<float>(std::exp(-t / 0.16));
        // Drawn once per frame and used on both sides. This shared 70 percent holds the blast in
        // the centre, while the 30 percent of own noise gives it width.
        const float c = common.next();
        const float l = lpL.process(0.7f * c + 0.3f * leftOwn.next()) * boomAmp;
        const float r = lpR.process(0.7f * c + 0.3f * rightOwn.next()) * boomAmp;
        const float low = thump.next(thumpPitch.at(t)) * attack * static_cast<float>(std::exp(-t / 0.12));
        // Sparse, muffled debris crackles, swelling in and dying away over the first 0.4 s.
        const float n = crackle.next();
        const float spark = std::abs(n) > 0.99f ? n : 0.f;
        // One half-wave of a sine with a 0.8 s period: zero at 0, highest at 0.2 s, and clamped to
        // zero from 0.4 s to the end. It is squared below, so at 0.1 s the value 0.71 lets through
        // half the debris.
        const float density = static_cast<float>(std::max(0.0, platform::sinCycles(t / 0.8)));
        const float debris = crackleLp.process(spark * 3.f) * density * density;
        out.left[i] = 1.2f * l + 0.9f * low + 0.3f * debris;
        out.right[i] = 1.2f * r + 0.9f * low + 0.3f * debris;
    }
    platform::fadeOut(out, platform::framesFor(0.08, kRate));
    platform::normalize(out, -1.5);
    return platform::toPcm(out);
}

Pcm hit() {
    // A hull struck: a hard metallic clank over a short falling thud, with a grain of noise.
    const double length = 0.28;
    const Sweep thudPitch{240.0, 70.0, 0.14, true};
    Oscillator thud(Wave::Sine, kRate), clank(Wave::Square, kRate), ring(Wave::Triangle, kRate);
    clank.setDuty(0.4);
    NoiseSource grit(505);
    Biquad gritBp(Biquad::Mode::BandPass, 2600.0, 1.2, kRate);
    Biquad clankLp(Biquad::Mode::LowPass, 3200.0, 0.9, kRate);
    Mono m = render(length, kRate, [&](double t) {
        const float attack = static_cast<float>(std::min(1.0, t / 0.001));
        const float low = thud.next(thudPitch.at(t)) * attack * static_cast<float>(std::exp(-t / 0.07));
        const float metal = clankLp.process(0.6f * clank.next(587.0) + 0.5f * ring.next(1396.0)) * attack *
                            static_cast<float>(std::exp(-t / 0.045));
        const float noise = gritBp.process(grit.next()) * attack * static_cast<float>(std::exp(-t / 0.03));
        return 1.1f * low + 0.55f * metal + 0.8f * noise;
    });
    platform::fadeOut(m, platform::framesFor(0.04, kRate));
    platform::normalize(m, -2.0);
    return platform::toPcm(m);
}

Pcm shipDeath() {
    // The ship torn apart: a wide roar that closes down slowly over a deep falling boom, debris
    // crackling on for a second, and a second, later blast as the reactor goes.
    const double length = 1.6;
    NoiseSource common(606), leftOwn(707), rightOwn(808), crackle(909);
    Biquad lpL(Biquad::Mode::LowPass, 6000.0, 0.8, kRate), lpR(Biquad::Mode::LowPass, 6000.0, 0.8, kRate);
    Biquad crackleLp(Biquad::Mode::LowPass, 3000.0, 0.7071, kRate);
    const Sweep cutoff{6500.0, 120.0, 1.3, true};
    const Sweep boomPitch{90.0, 24.0, 0.7, true};
    const Sweep secondPitch{70.0, 28.0, 0.5, true};
    Oscillator boom(Wave::Sine, kRate), second(Wave::Sine, kRate);
    Stereo out(platform::framesFor(length, kRate), kRate);
    constexpr double kSecondAt = 0.32;
    for (std::size_t i = 0; i < out.frames(); ++i) {
        const double t = static_cast<double>(i) / kRate;
        if (i % 16 == 0) {
            lpL.set(cutoff.at(t), 0.8);
            lpR.set(cutoff.at(t), 0.8);
        }
        const float attack = static_cast<float>(std::min(1.0, t / 0.003));
        const double ts = std::max(0.0, t - kSecondAt);
        const float swell =
            static_cast<float>(std::exp(-t / 0.45) + (t >= kSecondAt ? 0.7 * std::exp(-ts / 0.3) : 0.0));
        const float c = common.next();
        const float l = lpL.process(0.6f * c + 0.4f * leftOwn.next()) * attack * swell;
        const float r = lpR.process(0.6f * c + 0.4f * rightOwn.next()) * attack * swell;
        const float low = boom.next(boomPitch.at(t)) * attack * static_cast<float>(std::exp(-t / 0.35));
        const float low2 = t >= kSecondAt
                               ? second.next(secondPitch.at(ts)) *
                                     static_cast<float>(std::min(1.0, ts / 0.003) * std::exp(-ts / 0.25))
                               : 0.f;
        const float n = crackle.next();
        const float spark = std::abs(n) > 0.985f ? n : 0.f;
        const float density = static_cast<float>(std::exp(-t / 0.6));
        const float debris = crackleLp.process(spark * 3.f) * density;
        out.left[i] = 1.1f * l + 1.0f * low + 0.8f * low2 + 0.35f * debris;
        out.right[i] = 1.1f * r + 1.0f * low + 0.8f * low2 + 0.35f * debris;
    }
    platform::fadeOut(out, platform::framesFor(0.25, kRate));
    // It sounds over the explosion of the same death: together they stay out of clipping.
    platform::normalize(out, -4.5);
    return platform::toPcm(out);
}

Pcm levelUp() {
    const double length = 0.8;
    // C major rising, ending on a ringing high C-E-G.
    struct Note {
        double at;
        int midi;
        double gate;
    };
    // The run is spaced 0.07 s apart; the last three notes start together as the closing chord.
    // Their longer gate also marks them as chord notes in the loop below.
    constexpr std::array<Note, 7> notes{{{0.0, 72, 0.06},
                                         {0.07, 76, 0.06},
                                         {0.14, 79, 0.06},
                                         {0.21, 84, 0.06},
                                         {0.30, 84, 0.3},
                                         {0.30, 88, 0.3},
                                         {0.30, 91, 0.3}}};
    Mono dry(platform::framesFor(length, kRate));
    for (const Note& note : notes) {
        const double hz = platform::midiToHz(note.midi);
        // Gates above 0.1 s mean the final chord, which gets a long release. The notes of the run
        // are cut short so they stay distinct.
        const Adsr env{0.003, 0.08, 0.55, note.gate > 0.1 ? 0.35 : 0.05};
        Oscillator sq(Wave::Square, kRate), tri(Wave::Triangle, kRate);
        sq.setDuty(0.25);
        const NoteParams params{note.midi, hz, note.gate, 1.f, kRate};
        Mono v = voice(env, params, [&](double t) {
            const double f = hz * vibrato(t, 0.12, 7.0, 0.006);
            return 0.35f * sq.next(f) + 0.65f * tri.next(f);
        });
        // The three chord notes sound at once, so each is mixed at 0.6; at full level they would
        // drown the single notes before them.
        platform::mixInto(dry, v, platform::framesFor(note.at, kRate), note.gate > 0.1 ? 0.6f : 1.f);
    }
    // By its envelope the chord lasts until 0.30 + 0.3 + 0.35 = 0.95 s, past the 0.8 s wanted.
    // This holds the buffer to the intended length, and the fade at the end hides the cut.
    dry.resize(platform::framesFor(length, kRate));
    OnePole lp(OnePole::Mode::LowPass, 6000.0, kRate);
    for (float& x : dry) x = lp.process(x);
    // Sparkle: short echoes, quicker on the left than on the right, for width.
    Mono left = dry, right = dry;
    // The delays stand in a ratio of 2 to 3, so the sides answer each other and coincide only
    // every 0.27 s: three repeats on the left, two on the right.
    platform::Echo(0.09, 0.35f, 0.45f, 5000.0, kRate).wetInPlace(left);
    platform::Echo(0.135, 0.3f, 0.45f, 5000.0, kRate).wetInPlace(right);
    Stereo out(dry.size(), kRate);
    platform::mixInto(out, dry, 0, 1.f, 0.f);
    platform::mixInto(out, left, 0, 1.f, -0.7f);
    platform::mixInto(out, right, 0, 1.f, 0.7f);
    platform::fadeOut(out, platform::framesFor(0.12, kRate));
    platform::normalize(out, -3.0);
    return platform::toPcm(out);
}

Pcm laser() {
    // Every component repeats a whole number of times in the 2 s loop (frequencies are multiples of
    // 0.5 Hz), and the loop is taken from a second pass once the filters have settled, so the end
    // runs straight into the start.
    const double length = 2.0;
    const std::size_t frames = platform::framesFor(length, kRate);
    NoiseSource noiseGen(55);
    // The noise is made once and replayed in both passes. Fresh noise in the second pass would
    // leave the band-pass in a state that does not match the start of the loop.
    Mono noise(frames);
    for (float& x : noise) x = noiseGen.next();

    Oscillator humA(Wave::Saw, kRate), humB(Wave::Saw, kRate), body(Wave::Square, kRate);
    Oscillator whine(Wave::Sine, kRate), whine2(Wave::Sine, kRate);
    humB.setPhase(0.5);
    Biquad humLp(Biquad::Mode::LowPass, 1300.0, 1.4, kRate);
    Biquad sizzleBp(Biquad::Mode::BandPass, 4200.0, 1.5, kRate);
    Stereo out(frames, kRate);
    // Oscillators and filters run on from the first pass into the second without a reset; only the
    // second is written. In 2 s the hums make 220 and 221 cycles, so they come round exactly and
    // drift against each other once per loop.
    for (std::size_t pass = 0; pass < 2; ++pass) {
        for (std::size_t i = 0; i < frames; ++i) {
            const double t = static_cast<double>(i) / kRate;
            const float buzz = static_cast<float>(0.8 + 0.2 * platform::sinCycles(30.0 * t));
            const float hum = humLp.process(0.5f * humA.next(110.0) + 0.5f * humB.next(110.5)) * buzz;
            const float low = 0.3f * body.next(55.0);
            // The wobble averages out over its 12 whole turns in the loop, so the whine still
            // completes 1760 * 2 = 3520 cycles and meets its own start.
            const double wob = 1760.0 + 30.0 * platform::sinCycles(6.0 * t);
            const float high = 0.12f * whine.next(wob) + 0.06f * whine2.next(2640.0);
            const float sizzle = 0.25f * sizzleBp.process(noise[i]) * buzz;
            if (pass == 1) {
                // One turn per loop. Multiplied by 4 it moves the whine by up to 0.32, louder on
                // one side as it softens on the other; hum and sizzle stay centred.
                const float slow = static_cast<float>(0.08 * platform::sinCycles(0.5 * t));
                out.left[i] = hum + low + high * (1.f + slow * 4.f) + sizzle;
                out.right[i] = hum + low + high * (1.f - slow * 4.f) + sizzle;
            }
        }
    }
    // A quick swell from silence at the start and back at the end: restarting is click-free and
    // the loop point only dips for a few milliseconds.
    const std::size_t edge = platform::framesFor(0.006, kRate);
    platform::fadeIn(out, edge);
    platform::fadeOut(out, edge);
    platform::normalize(out, -4.0);
    return platform::toPcm(out);
}

// =============================================================================================
// Music

int musicTrackCount() {
    return static_cast<int>(kTracks.size());
}

const char* musicTrackName(int index) {
    // Checked here because indexing the table does no check of its own; a negative index is
    // refused as well.
    if (index < 0 || index >= musicTrackCount()) throw std::out_of_range("no such music track");
    return kTracks[index].name;
}

Pcm musicTrack(int index) {
    return platform::toPcm(platform::renderLoop(composed(index), kRate, -1.5));
}

platform::LoopRender musicTrackRender(int index) {
    return platform::LoopRender(composed(index), kRate, -1.5, platform::LoopRender::Make::Plan);
}

double musicTrackSeconds(int index) {
    return static_cast<double>(platform::framesFor(composed(index).seconds(), kRate)) / kRate;
}

// Renders the tracks one after another on the calling thread, in table order, and returns only
// when the last is done.
std::vector<Pcm> musicTracks() {
    std::vector<Pcm> tracks;
    for (int i = 0; i < musicTrackCount(); ++i) tracks.push_back(musicTrack(i));
    return tracks;
}

}  // namespace aw::sounds
