#pragma once
// A small, deterministic software synthesiser: oscillators, envelopes, filters, echo, mixing and a
// step sequencer. Everything renders into float buffers and ends as 16-bit interleaved PCM that an
// audio device can play as is. No I/O, no threads, no global state: the same call gives the same
// samples on every run.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace platform {

constexpr int kDefaultSampleRate = 44100;

// 16-bit signed PCM, interleaved when stereo (L, R, L, R, ...).
struct Pcm {
    int sampleRate = kDefaultSampleRate;
    int channels = 2;
    std::vector<int16_t> samples;
    std::size_t frames() const {
        return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0;
    }
    double seconds() const;
};

// Working buffers, full scale = 1.0.
using Mono = std::vector<float>;

struct Stereo {
    int sampleRate = kDefaultSampleRate;
    std::vector<float> left, right;
    Stereo() = default;
    Stereo(std::size_t frames, int rate = kDefaultSampleRate)
        : sampleRate(rate), left(frames, 0.f), right(frames, 0.f) {}
    std::size_t frames() const { return left.size(); }
    void resize(std::size_t frames) {
        left.resize(frames, 0.f);
        right.resize(frames, 0.f);
    }
};

// Samples in `seconds` at `sampleRate`, rounded to the nearest frame.
std::size_t framesFor(double seconds, int sampleRate = kDefaultSampleRate);

// sin(2 * pi * cycles) from an interpolated table: several times faster than std::sin, the same on
// every platform, and accurate to about 3e-7 (far below a 16-bit step). Defined inline below.
inline double sinCycles(double cycles);

// Equal-tempered pitch: MIDI 69 = A4 = 440 Hz.
double midiToHz(double midi);
// "c4", "a#3", "eb5" (case-insensitive) -> MIDI number (c4 = 60). Throws std::invalid_argument.
int noteNumber(std::string_view name);

// ---------------------------------------------------------------------------------------------
// Sources

// Deterministic white noise in [-1, 1) (xorshift32); a seed of 0 is replaced by a fixed non-zero one.
class NoiseSource {
  public:
    explicit NoiseSource(uint32_t seed = 1) : state_(seed != 0 ? seed : 0x9E3779B9u) {}
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(static_cast<double>(state_ >> 8) / 8388608.0 - 1.0);  // top 24 bits
    }

  private:
    uint32_t state_;
};

enum class Wave { Sine, Square, Saw, Triangle, Noise };

// A phase-accumulating oscillator. The frequency is given per sample so sweeps and vibrato are
// just a changing argument. Square and saw are band-limited (polyBLEP) so high notes do not alias
// into harsh tones. Noise holds a new random value each cycle (sample-and-hold); at or above the
// sample rate it is plain white noise.
class Oscillator {
  public:
    explicit Oscillator(Wave wave, int sampleRate = kDefaultSampleRate, uint32_t seed = 1);
    // Duty cycle of the square wave, clamped to [0.01, 0.99].
    void setDuty(double duty);
    // Phase in cycles, [0, 1).
    void setPhase(double phase);
    double phase() const { return phase_; }
    float next(double hz);

  private:
    Wave wave_;
    double invRate_;
    double phase_ = 0.0;
    double duty_ = 0.5;
    double squareDc_ = 0.0, squareScale_ = 1.0;
    NoiseSource noise_;
    float held_ = 0.f;
};

// Attack / decay / sustain / release. Times in seconds, sustain as a level in [0, 1]. Attack is
// linear; decay and release curve like a natural fade and land exactly on their target.
struct Adsr {
    double attack = 0.005;
    double decay = 0.1;
    double sustain = 0.7;
    double release = 0.1;
    // Level at time t after note-on, for a note released after `gate` seconds.
    float at(double t, double gate) const;
    // The whole envelope, one value per frame up to length(gate): the same levels as at(), computed
    // incrementally (much cheaper per sample).
    Mono render(double gate, int sampleRate = kDefaultSampleRate) const;
    // Gate plus release: where the level has reached zero.
    double length(double gate) const { return gate + release; }
};

// A glide from one frequency to another over `seconds`, then holding the end value.
struct Sweep {
    double from = 440.0;
    double to = 440.0;
    double seconds = 0.1;
    bool exponential = true;  // equal musical steps per unit of time; false = linear in Hz
    double at(double t) const;
};

// ---------------------------------------------------------------------------------------------
// Filters

// One-pole smoothing filter (6 dB/octave).
class OnePole {
  public:
    enum class Mode { LowPass, HighPass };
    OnePole(Mode mode, double cutoffHz, int sampleRate = kDefaultSampleRate);
    void setCutoff(double cutoffHz);
    float process(float x) {
        low_ = keep_ * low_ + a_ * x;  // only one multiply-add on the sample-to-sample path
        return mode_ == Mode::LowPass ? low_ : x - low_;
    }

  private:
    Mode mode_;
    double sampleRate_;
    float a_ = 0.f, keep_ = 1.f;  // smoothing coefficient and 1 - a_
    float low_ = 0.f;
};

// Second-order (12 dB/octave) filter, coefficients after the usual audio cookbook formulas.
class Biquad {
  public:
    enum class Mode { LowPass, HighPass, BandPass };
    Biquad(Mode mode, double cutoffHz, double q = 0.7071, int sampleRate = kDefaultSampleRate);
    // Recomputes coefficients, keeping the filter's state (for sweeping the cutoff).
    void set(double cutoffHz, double q);
    float process(float x) {
        const float y = b0_ * x + z1_;
        z1_ = b1_ * x - a1_ * y + z2_;
        z2_ = b2_ * x - a2_ * y;
        return y;
    }

  private:
    Mode mode_;
    double sampleRate_;
    float b0_ = 1.f, b1_ = 0.f, b2_ = 0.f, a1_ = 0.f, a2_ = 0.f;
    float z1_ = 0.f, z2_ = 0.f;
};

// Feedback delay line: the output is the dry input plus `mix` times repeats every `seconds`, each
// `feedback` times quieter and a little darker (one-pole low-pass at `dampHz` in the loop).
class Echo {
  public:
    Echo(double seconds, float feedback, float mix, double dampHz = 6000.0,
         int sampleRate = kDefaultSampleRate);
    float process(float x);
    // Only the repeats, without the dry signal.
    float processWet(float x);
    // Replaces a whole buffer by its repeats alone (processWet on every sample, in place). Leave
    // silence at the end of the buffer for the repeats to ring out.
    void wetInPlace(Mono& buffer);
    // The same over `frames` samples from `data`; consecutive calls carry on where the last ended.
    void wetInPlace(float* data, std::size_t frames);
    // Time for the repeats to fall below -60 dB.
    double tailSeconds() const;

  private:
    std::vector<float> line_;
    std::size_t pos_ = 0;
    float feedback_, mix_;
    OnePole damp_;
    double seconds_;
};

// ---------------------------------------------------------------------------------------------
// Buffer operations

// Adds `src * gain` into `dst` starting at frame `at` (growing `dst` when needed). Pan runs from
// -1 (left) to 1 (right), equal power: a centred sound gets 0.707 on each side. `src` must be a
// buffer of its own, not part of `dst`.
void mixInto(Stereo& dst, const Mono& src, std::size_t at, float gain, float pan);
void mixInto(Mono& dst, const Mono& src, std::size_t at, float gain);
// Largest absolute sample.
float peak(const Mono& m);
float peak(const Stereo& s);
// Scales so the largest sample sits at `peakDb` dBFS (nothing happens to silence).
void normalize(Mono& m, double peakDb);
void normalize(Stereo& s, double peakDb);
// Smooth saturation above `knee` (0 < knee < 1): below it samples pass unchanged, above it they
// bend towards 1.0 and never exceed it.
float softClip(float x, float knee = 0.6f);
void softClip(Stereo& s, float knee = 0.6f);
// Raised-cosine fades over the first / last `frames` frames.
void fadeIn(Mono& m, std::size_t frames);
void fadeOut(Mono& m, std::size_t frames);
void fadeIn(Stereo& s, std::size_t frames);
void fadeOut(Stereo& s, std::size_t frames);
// For a loop of `loopFrames`: everything past the loop end (note releases, echoes) is added back
// onto the start, as it would sound when the loop repeats, and the buffer is cut to the loop.
void foldTail(Stereo& s, std::size_t loopFrames);
// Clamped conversion to 16-bit PCM (mono is copied to both channels of a stereo result).
Pcm toPcm(const Stereo& s);
Pcm toPcm(const Mono& m, int sampleRate = kDefaultSampleRate, int channels = 2);

// ---------------------------------------------------------------------------------------------
// Step sequencer

// One note of a pattern: starts at `step`, lasts `length` steps.
struct SeqNote {
    int step = 0;
    int midi = 60;
    int length = 1;
    float velocity = 1.f;
};

struct Pattern {
    int steps = 16;
    std::vector<SeqNote> notes;
    Pattern& add(int step, int midi, int length = 1, float velocity = 1.f);
    // A drum line: one character per step, 'x' = hit, 'o' = soft hit (half velocity), anything
    // else = silence. Spaces are ignored.
    static Pattern hits(std::string_view grid, int midi, float velocity = 1.f);
    // A melody line: tokens separated by spaces, one per step. A note name starts a note, "."
    // holds the previous note one more step, "-" is a rest.
    static Pattern melody(std::string_view line, float velocity = 1.f);
    // All notes of both patterns (same length).
    Pattern& merge(const Pattern& other);
};

// What an instrument is asked to play. `gate` is how long the note is held; the instrument may ring
// on after it (its release), the sequencer keeps everything it returns.
struct NoteParams {
    int midi = 60;
    double hz = 261.63;
    double gate = 0.25;
    float velocity = 1.f;
    int sampleRate = kDefaultSampleRate;
};
// Must be a pure function of its parameters: the sequencer renders each distinct note once and reuses it.
using Instrument = std::function<Mono(const NoteParams&)>;

// One voice of a song: an instrument playing a pattern per bar, `order[i]` being the pattern of
// bar i (-1 = rest for the bar).
struct Part {
    Instrument instrument;
    std::vector<Pattern> patterns;
    std::vector<int> order;
    float gain = 1.f;
    float pan = 0.f;
    // Optional echo on this part; the repeats go to `echoPan`.
    double echoSeconds = 0.0;
    float echoFeedback = 0.f;
    float echoMix = 0.f;
    float echoPan = 0.f;
};

struct Song {
    double bpm = 120.0;
    int stepsPerBeat = 4;
    int stepsPerBar = 16;
    int bars = 8;
    std::vector<Part> parts;
    // Optional levelling: each stretch of the loop is brought towards the loop's average loudness
    // (its RMS over `levelSeconds` around it), by at most `levelRangeDb` up or down; 0 = none.
    // A quiet intro then sits as loud as the rest, as a background bed should.
    double levelSeconds = 0.0;
    double levelRangeDb = 12.0;
    // Optional loudness: the loop is brought to this RMS in dBFS (below 0), as far as its peak
    // allows; 0 = peak-normalised only. Songs with the same target play equally loud.
    double rmsDb = 0.0;
    double stepSeconds() const { return 60.0 / bpm / stepsPerBeat; }
    double seconds() const { return stepSeconds() * stepsPerBar * bars; }
};

// Renders a song as a seamless loop of exactly `bars` bars (tails folded onto the start), with
// short fades so it starts and ends at silence, levelled if the song asks, softly limited and
// normalised to `peakDb` (or to the song's RMS target, the peak staying at most `peakDb`).
Stereo renderLoop(const Song& song, int sampleRate = kDefaultSampleRate, double peakDb = -1.5);

// A song's loop made ready to be played a slice at a time, without the loop ever being held whole:
// its distinct notes and bars rendered, the tails that ring past the loop's end (folded onto its
// start), the levelling gains, the peak and the loudness measured in passes over the loop, each a
// slice at a time. A LoopCursor reads its samples; they are exactly renderLoop's.
class LoopPlan;

// 16-bit stereo samples made as they are read (a long track that is never held whole).
class PcmReader {
  public:
    virtual ~PcmReader() = default;
    // The next `frames` frames, interleaved stereo at the reader's rate.
    virtual void read(int16_t* stereo, std::size_t frames) = 0;
};

// Reads a plan's loop from its start, over and over: each read carries on where the last ended,
// wrapping at the loop's end. Holds only its echoes' delay lines and one slice of work.
class LoopCursor : public PcmReader {
  public:
    explicit LoopCursor(std::shared_ptr<const LoopPlan> plan);
    ~LoopCursor() override;
    LoopCursor(const LoopCursor&) = delete;
    LoopCursor& operator=(const LoopCursor&) = delete;
    // The next `frames` frames as floats (full scale = 1.0) / as 16-bit samples.
    void read(float* left, float* right, std::size_t frames);
    void read(int16_t* stereo, std::size_t frames) override;
    // The frame of the loop the next read starts at.
    std::size_t position() const;

    struct State;

  private:
    std::shared_ptr<const LoopPlan> plan_;
    std::unique_ptr<State> state_;
};

// The frames of one pass of the plan's loop, and its rate.
std::size_t loopFrames(const LoopPlan& plan);
int loopSampleRate(const LoopPlan& plan);
// The bytes the plan holds (its rendered bars, the folded tails and its tables).
std::size_t loopPlanBytes(const LoopPlan& plan);

// renderLoop a slice at a time, for a program with no thread to spare (the browser build) or a
// worker that must not hold the whole loop: each step() does one small piece of the work (one
// note, one bar, or a few thousand frames of a pass over the loop) and returns true once it is
// made. What is made: the plan only (takePlan), or also the loop as floats (takeStereo) or as
// 16-bit samples (takePcm: what toPcm(renderLoop(...)) gives).
class LoopRender {
  public:
    enum class Make { Plan, Stereo, Pcm };
    LoopRender(Song song, int sampleRate, double peakDb, Make make);
    LoopRender(Song song, int sampleRate = kDefaultSampleRate, double peakDb = -1.5, bool asPcm = false)
        : LoopRender(std::move(song), sampleRate, peakDb, asPcm ? Make::Pcm : Make::Stereo) {}
    ~LoopRender();
    LoopRender(LoopRender&& other) noexcept;
    LoopRender& operator=(LoopRender&&) = delete;
    LoopRender(const LoopRender&) = delete;
    LoopRender& operator=(const LoopRender&) = delete;

    // Does the next piece; true once everything is made. Rethrows what the render threw.
    bool step();
    bool done() const;
    // Once done: the plan, and (as asked) the loop or its samples.
    std::shared_ptr<const LoopPlan> takePlan();
    Stereo takeStereo();
    Pcm takePcm();

    struct State;

  private:
    std::unique_ptr<State> state_;
    void* task_ = nullptr;  // the coroutine doing the work
};

// The plan of a song's loop, made at once.
std::shared_ptr<const LoopPlan> planLoop(const Song& song, int sampleRate = kDefaultSampleRate,
                                         double peakDb = -1.5);

// ---------------------------------------------------------------------------------------------
// Inline so the per-sample call inlines into instruments.

namespace detail {
// floor() without a library call, for |x| < 2^63.
inline double floorOf(double x) {
    const double t = static_cast<double>(static_cast<long long>(x));
    return t > x ? t - 1.0 : t;
}
// Band-limiting correction around a jump of the waveform at phase 0 (t = phase, dt = increment).
inline double polyBlep(double t, double dt) {
    if (t < dt) {
        t /= dt;
        return t + t - t * t - 1.0;
    }
    if (t > 1.0 - dt) {
        t = (t - 1.0) / dt;
        return t * t + t + t + 1.0;
    }
    return 0.0;
}
// p + d wrapped into [0, 1), for p and d in [0, 1). Written to compile without branches.
inline double shifted(double p, double d) {
    const double s = p + d;
    return s - static_cast<double>(s >= 1.0);
}
}  // namespace detail

namespace detail {
constexpr int kSineTableSize = 4096;
// One cycle of sine plus a guard entry, computed once from a fixed polynomial.
const float* sineTable();
}  // namespace detail

inline double sinCycles(double cycles) {
    static const float* const table = detail::sineTable();
    const double x = cycles * detail::kSineTableSize;
    const double whole = detail::floorOf(x);
    // The table size is a power of two: masking the integer part wraps any cycle count.
    const int i = static_cast<int>(static_cast<long long>(whole) & (detail::kSineTableSize - 1));
    const double frac = x - whole;
    return table[i] + frac * (table[i + 1] - table[i]);
}

// Forced inline: it runs once per sample per voice, and compilers otherwise keep it out of line.
__attribute__((always_inline)) inline float Oscillator::next(double hz) {
    const double dt = std::min(std::fabs(hz) * invRate_, 1.0);
    double out = 0.0;
    switch (wave_) {
        case Wave::Sine:
            out = sinCycles(phase_);
            break;
        case Wave::Saw: {
            // Shifted half a cycle so the wave starts at zero and jumps at phase 0.5.
            const double p = detail::shifted(phase_, 0.5);
            out = 2.0 * p - 1.0 - (dt > 0.0 ? detail::polyBlep(p, dt) : 0.0);
            break;
        }
        case Wave::Square: {
            double v = phase_ < duty_ ? 1.0 : -1.0;
            if (dt > 0.0) {
                v += detail::polyBlep(phase_, dt);
                v -= detail::polyBlep(detail::shifted(phase_, 1.0 - duty_), dt);
            }
            // Without its DC offset; scaled so narrow pulses still peak at 1.
            out = (v - squareDc_) * squareScale_;
            break;
        }
        case Wave::Triangle: {
            out = 1.0 - 4.0 * std::fabs(detail::shifted(phase_, 0.25) - 0.5);
            break;
        }
        case Wave::Noise:
            out = held_;
            break;
    }
    if (wave_ == Wave::Noise && phase_ + dt >= 1.0) held_ = noise_.next();
    phase_ = detail::shifted(phase_, dt);
    return static_cast<float>(out);
}

}  // namespace platform
