#include "platform/audio/synth.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <exception>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <tuple>
#include <utility>

#include "platform/core/coro.h"

namespace platform {

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kTwoPi = 2.0 * kPi;

double wrap01(double p) {
    return p - detail::floorOf(p);
}

// Fraction of a curved fade completed at u in [0, 1]: fast at first, easing into the target.
constexpr double kFadeK = 5.0;
constexpr double kFadeNorm = 0.99326205300091453;  // 1 - exp(-kFadeK), a constant so it is ready at any time
// Dividing by kFadeNorm makes the curve reach exactly 1 at u = 1, where the bare exponential would
// stop at 0.993. Half way through, at u = 0.5, about 92% of the fade is already done.
double fadeCurve(double u) {
    return (1.0 - std::exp(-kFadeK * u)) / kFadeNorm;
}

// Amplitude decibels: -20 dB gives 0.1, -6 dB about 0.5.
double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

// One gain serves both channels, so the stereo balance stays as it was. A silent buffer is left
// alone, since its peak of 0 cannot be divided by.
void normalizeBy(float currentPeak, double peakDb, std::vector<float>& a, std::vector<float>* b) {
    if (currentPeak <= 0.f) return;
    const float g = static_cast<float>(dbToGain(peakDb) / currentPeak);
    for (float& x : a) x *= g;
    if (b)
        for (float& x : *b) x *= g;
}

// Rising half-cosine for fades, sampled at the middle of each frame so that it is symmetric and
// reaches neither 0 nor 1. With n = 2 the values are 0.146 and 0.854. An n of 0 must not get here;
// the fades' loops then do not run.
float raisedCosine(std::size_t i, std::size_t n) {
    return static_cast<float>(0.5 -
                              0.5 * std::cos(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(n)));
}

}  // namespace

double Pcm::seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
}

// Rounds to the nearest frame: 0.003 s at 44100 Hz is 132.3, so 132. Zero and negative times give
// 0 before the cast to an unsigned type.
std::size_t framesFor(double seconds, int sampleRate) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

namespace detail {

const float* sineTable() {
    static const std::vector<float> table = [] {
        // One entry more than the table size: the last one repeats the first angle, so that the
        // last step of the circle also has a right-hand neighbour.
        std::vector<float> t(kSineTableSize + 1);
        for (int i = 0; i <= kSineTableSize; ++i) {
            // Quarter-wave symmetry folds the angle into [-pi/2, pi/2], where a degree-11 Taylor
            // polynomial is exact to float precision.
            double x = static_cast<double>(i) / kSineTableSize;
            // Moves the angle, counted in turns, to around zero before the fold. For example x =
            // 0.375 stays, is above 0.25 and becomes 0.125: the sine of 135 degrees is that of 45.
            x -= floorOf(x + 0.5);
            if (x > 0.25) {
                x = 0.5 - x;
            } else if (x < -0.25) {
                x = -0.5 - x;
            }
            const double z = kTwoPi * x;
            const double z2 = z * z;
            t[i] = static_cast<float>(
                z * (1.0 + z2 * (-1.0 / 6.0 + z2 * (1.0 / 120.0 + z2 * (-1.0 / 5040.0 +
                                                                        z2 * (1.0 / 362880.0 +
                                                                              z2 * (-1.0 / 39916800.0)))))));
        }
        return t;
    }();
    return table.data();
}

}  // namespace detail

// Note 69 is 440 Hz and 12 notes double the frequency, so 81 gives 880 Hz. Fractions of a note
// work too.
double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

// Reads a letter in either case, an optional # or lower-case b, an optional minus and the octave
// digits; anything else, a missing octave included, throws. "c4" gives (4 + 1) * 12 + 0 = 60. The
// accidental is added after the octave's base, so "cb4" is 59, the same note as "b3".
int noteNumber(std::string_view name) {
    static constexpr int kSemitone[7] = {9, 11, 0, 2, 4, 5, 7};  // a b c d e f g
    auto bad = [&] { return std::invalid_argument("not a note name: '" + std::string(name) + "'"); };
    if (name.empty()) throw bad();
    const char letter = static_cast<char>(std::tolower(static_cast<unsigned char>(name[0])));
    if (letter < 'a' || letter > 'g') throw bad();
    int semitone = kSemitone[letter - 'a'];
    std::size_t i = 1;
    if (i < name.size() && (name[i] == '#' || name[i] == 'b')) {
        semitone += name[i] == '#' ? 1 : -1;
        ++i;
    }
    bool negative = false;
    if (i < name.size() && name[i] == '-') {
        negative = true;
        ++i;
    }
    if (i >= name.size()) throw bad();
    int octave = 0;
    for (; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) throw bad();
        octave = octave * 10 + (name[i] - '0');
    }
    if (negative) octave = -octave;
    return (octave + 1) * 12 + semitone;
}

// ---------------------------------------------------------------------------------------------

Oscillator::Oscillator(Wave wave, int sampleRate, uint32_t seed)
    : wave_(wave), invRate_(1.0 / sampleRate), noise_(seed) {
    // Draws a first noise value, so that held_ is set before any sample is asked for.
    held_ = noise_.next();
    setDuty(0.5);
}

// A square that is +1 for `duty` of its period and -1 for the rest has the mean 2 * duty - 1. With
// that mean removed its farther side swings to 1 + |mean|, which the scale brings back to 1. Duty
// 0.25: mean -0.5, swing 1.5, scale 2/3. The clamp keeps both sides of the wave present.
void Oscillator::setDuty(double duty) {
    duty_ = std::clamp(duty, 0.01, 0.99);
    squareDc_ = 2.0 * duty_ - 1.0;
    squareScale_ = 1.0 / (1.0 + std::abs(squareDc_));
}

void Oscillator::setPhase(double phase) {
    phase_ = wrap01(phase);
}

// `held` is the level with the gate still open; the release fades from whatever that was at the
// gate. A note let go half way up its attack therefore falls from 0.5, without a jump. A stage of
// zero length is passed over by its comparison, so its division is never reached.
float Adsr::at(double t, double gate) const {
    auto held = [this](double time) -> double {
        if (time < 0.0) return 0.0;
        if (time < attack) return time / attack;
        const double u = time - std::max(attack, 0.0);
        if (u < decay) return 1.0 - (1.0 - sustain) * fadeCurve(u / decay);
        return sustain;
    };
    if (t < gate) return static_cast<float>(held(t));
    const double start = held(gate);
    const double r = t - gate;
    if (r >= release) return 0.f;
    return static_cast<float>(start * (1.0 - fadeCurve(r / release)));
}

// Follows the same curves as at(), but computes an exponential only where a curved segment begins
// and multiplies from frame to frame after that.
Mono Adsr::render(double gate, int sampleRate) const {
    Mono env(framesFor(length(gate), sampleRate));
    const double dt = 1.0 / sampleRate;
    // Inside a curved segment the exponential advances by a constant factor per frame.
    const double decayStep = decay > 0.0 ? std::exp(-kFadeK * dt / decay) : 0.0;
    const double releaseStep = release > 0.0 ? std::exp(-kFadeK * dt / release) : 0.0;
    // With t equal to the gate, at() takes its release branch at time zero and so returns the
    // level the release starts from.
    const double releaseFrom = release > 0.0 ? at(gate, gate) : 0.0;
    // 1 while in the decay, 2 in the release. On entry g is computed from the frame's true time,
    // because a segment usually begins between two frames; after that it is carried along by
    // multiplication.
    int segment = -1;
    double g = 0.0;
    for (std::size_t i = 0; i < env.size(); ++i) {
        const double t = static_cast<double>(i) * dt;
        double level = 0.0;
        if (t < gate) {
            if (t < attack) {
                level = t / attack;
            } else if (t - std::max(attack, 0.0) < decay) {
                if (segment != 1) {
                    segment = 1;
                    g = std::exp(-kFadeK * (t - std::max(attack, 0.0)) / decay);
                }
                level = 1.0 - (1.0 - sustain) * (1.0 - g) / kFadeNorm;
                g *= decayStep;
            } else {
                level = sustain;
            }
        } else if (t - gate < release) {
            if (segment != 2) {
                segment = 2;
                g = std::exp(-kFadeK * (t - gate) / release);
            }
            level = releaseFrom * (1.0 - (1.0 - g) / kFadeNorm);
            g *= releaseStep;
        }
        // The repeated multiplication can leave the end of the release a hair below zero.
        env[i] = static_cast<float>(std::max(level, 0.0));
    }
    return env;
}

// Outside the sweep the nearer end is held, and a sweep of no length is already at `to`. The
// exponential form needs both ends above zero, otherwise the sweep is linear. Half way from 200 to
// 800 it gives 400, the linear one 500.
double Sweep::at(double t) const {
    const double u = seconds > 0.0 ? std::clamp(t / seconds, 0.0, 1.0) : 1.0;
    if (exponential && from > 0.0 && to > 0.0) return from * std::pow(to / from, u);
    return from + (to - from) * u;
}

// ---------------------------------------------------------------------------------------------

OnePole::OnePole(Mode mode, double cutoffHz, int sampleRate) : mode_(mode), sampleRate_(sampleRate) {
    setCutoff(cutoffHz);
}

void OnePole::setCutoff(double cutoffHz) {
    const double fc = std::clamp(cutoffHz, 1.0, sampleRate_ * 0.49);
    // The share of a one-pole's state that is left after one sample: about 0.867 for 1000 Hz at
    // 44100. a_ is the remainder, so the two weights sum to 1 and a steady input settles at its
    // own level.
    const double keep = std::exp(-kTwoPi * fc / sampleRate_);
    a_ = static_cast<float>(1.0 - keep);
    keep_ = static_cast<float>(keep);
}

Biquad::Biquad(Mode mode, double cutoffHz, double q, int sampleRate) : mode_(mode), sampleRate_(sampleRate) {
    set(cutoffHz, q);
}

void Biquad::set(double cutoffHz, double q) {
    // Staying below half the sample rate keeps the sine positive, and the floor on q keeps the
    // division finite. Alpha is then above zero, which the filter needs to be stable.
    const double fc = std::clamp(cutoffHz, 10.0, sampleRate_ * 0.45);
    const double w0 = kTwoPi * fc / sampleRate_;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * std::max(q, 0.05));
    double b0 = 0, b1 = 0, b2 = 0;
    switch (mode_) {
        case Mode::LowPass:
            b0 = (1.0 - cw) / 2.0;
            b1 = 1.0 - cw;
            b2 = b0;
            break;
        case Mode::HighPass:
            b0 = (1.0 + cw) / 2.0;
            b1 = -(1.0 + cw);
            b2 = b0;
            break;
        case Mode::BandPass:
            b0 = alpha;
            b1 = 0.0;
            b2 = -alpha;
            break;
    }
    // Every coefficient is divided by a0 here, so that running the filter needs no division. The
    // low pass then has gain 1 at 0 Hz, the high pass at half the sample rate and the band pass at
    // its centre.
    const double a0 = 1.0 + alpha;
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(-2.0 * cw / a0);
    a2_ = static_cast<float>((1.0 - alpha) / a0);
}

// The delay line has at least one frame, so that pos_ always points at a valid one. Feedback stays
// below 1, or the repeats would never die away.
Echo::Echo(double seconds, float feedback, float mix, double dampHz, int sampleRate)
    : line_(std::max<std::size_t>(1, framesFor(seconds, sampleRate)), 0.f),
      feedback_(std::clamp(feedback, 0.f, 0.95f)),
      mix_(mix),
      damp_(OnePole::Mode::LowPass, dampHz, sampleRate),
      seconds_(seconds) {}

// Reading the cell before overwriting it makes the delay exactly the line's length. Damping sits
// in the feedback path only, so the first echo comes back at full brightness and each further one
// is duller.
float Echo::processWet(float x) {
    const float delayed = line_[pos_];
    line_[pos_] = x + feedback_ * damp_.process(delayed);
    if (++pos_ == line_.size()) pos_ = 0;
    return mix_ * delayed;
}

float Echo::process(float x) {
    return x + processWet(x);
}

void Echo::wetInPlace(Mono& buffer) {
    wetInPlace(buffer.data(), buffer.size());
}

void Echo::wetInPlace(float* data, std::size_t frames) {
    // Same as processWet per sample, with the state in locals so the loop stays tight.
    float* line = line_.data();
    const std::size_t size = line_.size();
    std::size_t pos = pos_;
    const float feedback = feedback_, mix = mix_;
    OnePole damp = damp_;
    for (float* x = data; x != data + frames; ++x) {
        const float delayed = line[pos];
        line[pos] = *x + feedback * damp.process(delayed);
        if (++pos == size) pos = 0;
        *x = mix * delayed;
    }
    // The position and filter state go back to the members, so a long buffer can be processed in
    // consecutive slices with the same result as in one call.
    pos_ = pos;
    damp_ = damp;
}

// Time until the repeats have fallen to a thousandth (-60 dB), leaving out the damping. Feedback
// 0.5 needs 9.97 repeats, rounded up to 10, plus the first echo: 11 delays. Without feedback there
// is just that one echo, and the logarithm of 0 is avoided.
double Echo::tailSeconds() const {
    if (feedback_ <= 0.f) return seconds_;
    const double repeats = std::log(0.001) / std::log(static_cast<double>(feedback_));
    return seconds_ * (std::ceil(repeats) + 1.0);
}

// ---------------------------------------------------------------------------------------------

namespace {
// The equal-power gains of `gain` at `pan` on the left and on the right.
std::pair<float, float> panGains(float gain, float pan) {
    const double angle = (std::clamp(pan, -1.f, 1.f) + 1.0) * kPi / 4.0;
    return {gain * static_cast<float>(std::cos(angle)), gain * static_cast<float>(std::sin(angle))};
}

// mixInto(dst, src, at, gain, pan) for src's frames [from, to); dst already holds at + src.size().
// Distinct buffers (restrict) let the compiler vectorise the loop.
void mixSlice(Stereo& dst, const Mono& src, std::size_t at, float gain, float pan, std::size_t from,
              std::size_t to) {
    const auto [gl, gr] = panGains(gain, pan);
    float* __restrict l = dst.left.data() + at;
    float* __restrict r = dst.right.data() + at;
    const float* __restrict s = src.data();
    for (std::size_t i = from; i < to; ++i) {
        l[i] += gl * s[i];
        r[i] += gr * s[i];
    }
}

}  // namespace

// The target grows to hold the source's end, so callers need not size it. The two must be distinct
// buffers.
void mixInto(Stereo& dst, const Mono& src, std::size_t at, float gain, float pan) {
    if (dst.frames() < at + src.size()) dst.resize(at + src.size());
    mixSlice(dst, src, at, gain, pan, 0, src.size());
}

// Without panning the gain applies as given, whereas the stereo form puts a centred source at
// 0.707 on each side.
void mixInto(Mono& dst, const Mono& src, std::size_t at, float gain) {
    if (dst.size() < at + src.size()) dst.resize(at + src.size(), 0.f);
    float* __restrict d = dst.data() + at;
    const float* __restrict s = src.data();
    for (std::size_t i = 0; i < src.size(); ++i) d[i] += gain * s[i];
}

float peak(const Mono& m) {
    float p = 0.f;
    for (float x : m) {
        const float a = std::abs(x);
        p = a > p ? a : p;
    }
    return p;
}

float peak(const Stereo& s) {
    return std::max(peak(s.left), peak(s.right));
}

void normalize(Mono& m, double peakDb) {
    normalizeBy(peak(m), peakDb, m, nullptr);
}

void normalize(Stereo& s, double peakDb) {
    normalizeBy(peak(s), peakDb, s.left, &s.right);
}

// Unchanged up to the knee, then bent so that the result nears 1 without passing it; the slope is
// 1 at the knee, so there is no corner. With knee 0.7 an input of 1 has excess 1 and gives 0.7 +
// 0.3 * 0.5 = 0.85. The knee must be below 1.
float softClip(float x, float knee) {
    const float a = std::abs(x);
    if (a <= knee) return x;
    const float excess = (a - knee) / (1.f - knee);
    const float y = knee + (1.f - knee) * excess / (1.f + excess);
    return x < 0.f ? -y : y;
}

void softClip(Stereo& s, float knee) {
    for (float& x : s.left) x = softClip(x, knee);
    for (float& x : s.right) x = softClip(x, knee);
}

void fadeIn(Mono& m, std::size_t frames) {
    // A fade longer than the buffer is shortened to it, so it still runs its whole curve.
    frames = std::min(frames, m.size());
    for (std::size_t i = 0; i < frames; ++i) m[i] *= raisedCosine(i, frames);
}

void fadeOut(Mono& m, std::size_t frames) {
    frames = std::min(frames, m.size());
    const std::size_t start = m.size() - frames;
    // The rising curve read backwards: the last sample gets the smallest factor.
    for (std::size_t i = 0; i < frames; ++i) m[start + i] *= raisedCosine(frames - 1 - i, frames);
}

void fadeIn(Stereo& s, std::size_t frames) {
    fadeIn(s.left, frames);
    fadeIn(s.right, frames);
}

void fadeOut(Stereo& s, std::size_t frames) {
    fadeOut(s.left, frames);
    fadeOut(s.right, frames);
}

// Sound past the loop's end is added where it would be heard on the next round. The modulo also
// wraps tails longer than the loop: with 100 frames, frame 250 lands on 50. Targets lie below
// loopFrames and sources at or above it, so no folded frame is read again. A shorter buffer is
// padded to the loop's length.
void foldTail(Stereo& s, std::size_t loopFrames) {
    if (loopFrames == 0) return;
    s.resize(std::max(s.frames(), loopFrames));
    for (std::size_t i = loopFrames; i < s.frames(); ++i) {
        s.left[i % loopFrames] += s.left[i];
        s.right[i % loopFrames] += s.right[i];
    }
    s.resize(loopFrames);
}

namespace {
int16_t toSample(float x) {
    // Both signs scale by 32767, so the range is symmetric and -32768 does not occur. Louder input
    // is clamped first, because it would not fit the 16-bit cast.
    const float v = std::clamp(x, -1.f, 1.f) * 32767.f;
    return static_cast<int16_t>(v >= 0.f ? v + 0.5f : v - 0.5f);  // rounded half away from zero
}
}  // namespace

Pcm toPcm(const Stereo& s) {
    Pcm pcm;
    pcm.sampleRate = s.sampleRate;
    pcm.channels = 2;
    pcm.samples.resize(s.frames() * 2);
    for (std::size_t i = 0; i < s.frames(); ++i) {
        pcm.samples[2 * i] = toSample(s.left[i]);
        pcm.samples[2 * i + 1] = toSample(s.right[i]);
    }
    return pcm;
}

// Each sample is repeated for every channel, interleaved; a channel count below 1 is taken as 1.
Pcm toPcm(const Mono& m, int sampleRate, int channels) {
    Pcm pcm;
    pcm.sampleRate = sampleRate;
    pcm.channels = std::max(1, channels);
    pcm.samples.reserve(m.size() * pcm.channels);
    for (float x : m)
        for (int c = 0; c < pcm.channels; ++c) pcm.samples.push_back(toSample(x));
    return pcm;
}

// ---------------------------------------------------------------------------------------------

Pattern& Pattern::add(int step, int midi, int length, float velocity) {
    // A note lasts at least one step. `steps` is left as it is, so whoever builds a pattern sets
    // its length separately, as hits and melody do.
    notes.push_back({step, midi, std::max(1, length), velocity});
    return *this;
}

// 'x' is a hit, 'o' one at half velocity, a space only groups the grid, and any other character is
// a silent step. "x..o x" puts hits on steps 0, 3 and 4 and is 5 steps long.
Pattern Pattern::hits(std::string_view grid, int midi, float velocity) {
    Pattern p;
    p.steps = 0;
    for (char c : grid) {
        if (c == ' ') continue;
        if (c == 'x') p.add(p.steps, midi, 1, velocity);
        if (c == 'o') p.add(p.steps, midi, 1, velocity * 0.5f);
        ++p.steps;
    }
    return p;
}

// Tokens are parted by white space or '|', and each takes one step: a note name starts a note, "."
// lengthens the one sounding, "-" ends it. "c4 . - e4" gives a note of 2 steps at step 0, one of 1
// step at step 3, and 4 steps in all. A "." with nothing sounding is a rest; a bad name throws
// from noteNumber.
Pattern Pattern::melody(std::string_view line, float velocity) {
    Pattern p;
    p.steps = 0;
    bool sounding = false;
    std::size_t i = 0;
    while (i < line.size()) {
        if (std::isspace(static_cast<unsigned char>(line[i])) || line[i] == '|') {
            ++i;
            continue;
        }
        std::size_t j = i;
        while (j < line.size() && !std::isspace(static_cast<unsigned char>(line[j])) && line[j] != '|') ++j;
        const std::string_view token = line.substr(i, j - i);
        i = j;
        if (token == ".") {
            if (sounding) ++p.notes.back().length;
        } else if (token == "-") {
            sounding = false;
        } else {
            p.add(p.steps, noteNumber(token), 1, velocity);
            sounding = true;
        }
        ++p.steps;
    }
    return p;
}

// Both patterns start at step 0 and play together; the longer one sets the length.
Pattern& Pattern::merge(const Pattern& other) {
    notes.insert(notes.end(), other.notes.begin(), other.notes.end());
    steps = std::max(steps, other.steps);
    return *this;
}

namespace {

// A pattern's notes as a comparable value, so bars playing the same notes are rendered once.
using PatternKey = std::vector<std::tuple<int, int, int, float>>;
// Sorting makes patterns with the same notes in another order equal. `steps` is left out because
// renderSteps uses it only to reserve memory, so it does not change the sound.
PatternKey keyOf(const Pattern& p) {
    PatternKey key;
    key.reserve(p.notes.size());
    for (const SeqNote& n : p.notes) key.emplace_back(n.step, n.midi, n.length, n.velocity);
    std::sort(key.begin(), key.end());
    return key;
}

}  // namespace

// ---- the loop, a slice at a time -------------------------------------------------------------

namespace {

// Frames of one slice of a pass over the whole loop.
constexpr std::size_t kSliceFrames = 8192;
// The levelling measures the loudness of blocks of this many frames.
constexpr std::size_t kLevelBlock = 1024;
// Where the loop's gentle limiting starts to bend the loudest hits.
constexpr float kLoopKnee = 0.7f;

}  // namespace

class LoopPlan {
  public:
    // A distinct note as it is kept: 16-bit steps of its own peak (half the room of floats, and
    // 96 dB under the note itself), the silence at its end left out.
    struct Note {
        float step = 0.f;
        std::vector<int16_t> samples;
        std::size_t size() const { return samples.size(); }
    };
    // A note of a bar: where it starts in the bar and its samples (one of the part's distinct notes).
    struct Hit {
        std::size_t at = 0;
        const Note* samples = nullptr;
    };
    // One bar of a part: where it starts, how long it sounds, and its notes in the order they sum.
    struct Bar {
        std::size_t at = 0;
        std::size_t length = 0;
        const std::vector<Hit>* hits = nullptr;
    };
    // One part of the song as it is mixed.
    struct Voice {
        float left = 0.f, right = 0.f;                      // the bars' gains on each side
        std::vector<Bar> bars;                              // in bar order, as they are summed
        std::map<std::tuple<int, int, float>, Note> notes;  // each distinct note, rendered once
        std::map<PatternKey, std::vector<Hit>> patterns;    // each distinct bar's notes
        bool echoed = false;
        double echoSeconds = 0.0;
        float echoFeedback = 0.f, echoMix = 0.f;
        float echoLeft = 0.f, echoRight = 0.f;  // the repeats' gains on each side
        std::size_t echoFrames = 0;             // the echo runs over this many frames from the start
        std::size_t end() const {
            std::size_t e = echoFrames;
            for (const Bar& b : bars) e = std::max(e, b.at + b.length);
            return e;
        }
    };
    int sampleRate = kDefaultSampleRate;
    std::size_t loopFrames = 0;
    std::vector<Voice> voices;
    Stereo overhang;           // what rings on past the loop's end, added onto its start
    std::vector<float> gains;  // the levelling's gain at each block's centre; empty: not levelled
    float before = 0.f;        // the levelled loop's peak; 0: silence, left as it is
    float post = 1.f;          // after the soft limiting, to the wanted peak or loudness
    std::size_t edge = 0;      // the fades at the start and at the end
};

struct LoopCursor::State {
    std::size_t position = 0;
    std::vector<std::optional<Echo>> echoes;  // by voice, fresh at each pass
    Mono dry;                                 // one slice of an echoed part
    Mono bar;                                 // one slice of one bar, summed from its notes
    std::vector<float> left, right;           // one slice, for 16-bit reads
};

namespace {

void freshEchoes(const LoopPlan& plan, LoopCursor::State& st) {
    st.echoes.clear();
    st.echoes.resize(plan.voices.size());
    for (std::size_t k = 0; k < plan.voices.size(); ++k) {
        const LoopPlan::Voice& v = plan.voices[k];
        if (v.echoed) st.echoes[k].emplace(v.echoSeconds, v.echoFeedback, v.echoMix, 5000.0, plan.sampleRate);
    }
}

// The frames [a, a + n) of the song as its parts sum them, before the tails are folded: each part's
// bars in bar order, then its echo's repeats (the echo carrying on from the previous call).
void rawInto(const LoopPlan& plan, LoopCursor::State& st, std::size_t a, std::size_t n, float* __restrict l,
             float* __restrict r) {
    std::fill(l, l + n, 0.f);
    std::fill(r, r + n, 0.f);
    for (std::size_t k = 0; k < plan.voices.size(); ++k) {
        const LoopPlan::Voice& v = plan.voices[k];
        const bool echoing = v.echoed && a < v.echoFrames;
        const std::size_t m = echoing ? std::min(n, v.echoFrames - a) : 0;
        if (echoing) st.dry.assign(m, 0.f);
        for (const LoopPlan::Bar& bar : v.bars) {
            const std::size_t from = std::max(a, bar.at), to = std::min(a + n, bar.at + bar.length);
            if (from >= to) continue;
            // The bar's samples over [from, to), its notes summed in their order as the whole bar sums them.
            st.bar.assign(to - from, 0.f);
            float* __restrict b = st.bar.data();
            for (const LoopPlan::Hit& hit : *bar.hits) {
                const std::size_t start = bar.at + hit.at;
                const std::size_t f = std::max(from, start), t = std::min(to, start + hit.samples->size());
                const int16_t* __restrict s = hit.samples->samples.data() + (f - start);
                const float step = hit.samples->step;
                for (std::size_t i = 0; f + i < t; ++i) b[f - from + i] += step * static_cast<float>(s[i]);
            }
            float* __restrict dl = l + (from - a);
            float* __restrict dr = r + (from - a);
            for (std::size_t i = 0; i < to - from; ++i) {
                dl[i] += v.left * b[i];
                dr[i] += v.right * b[i];
            }
            float* __restrict d = st.dry.data() + (from - a);
            for (std::size_t i = 0; from + i < std::min(to, a + m); ++i) d[i] += 1.f * b[i];
        }
        if (!echoing) continue;
        st.echoes[k]->wetInPlace(st.dry.data(), m);
        const float* __restrict w = st.dry.data();
        for (std::size_t i = 0; i < m; ++i) {
            l[i] += v.echoLeft * w[i];
            r[i] += v.echoRight * w[i];
        }
    }
}

// The loop's frames [a, a + n), within one pass: the song with the tails of the pass before folded on.
void foldedInto(const LoopPlan& plan, LoopCursor::State& st, std::size_t a, std::size_t n, float* l,
                float* r) {
    rawInto(plan, st, a, n, l, r);
    const std::size_t tail = plan.overhang.frames();
    for (std::size_t i = a; i < std::min(a + n, tail); ++i) {
        l[i - a] += plan.overhang.left[i];
        r[i - a] += plan.overhang.right[i];
    }
}

// The levelling's gain at frame i: from one block's centre to the next, linearly.
float levelGain(const std::vector<float>& gains, std::size_t i) {
    const std::size_t blocks = gains.size();
    const double at = (static_cast<double>(i) + 0.5) / kLevelBlock - 0.5;
    const std::size_t b = at <= 0.0 ? 0 : std::min(blocks - 1, static_cast<std::size_t>(at));
    const std::size_t next = std::min(blocks - 1, b + 1);
    const float u = static_cast<float>(std::clamp(at - static_cast<double>(b), 0.0, 1.0));
    return gains[b] + (gains[next] - gains[b]) * u;
}

void levelled(const LoopPlan& plan, std::size_t a, std::size_t n, float* l, float* r) {
    if (plan.gains.empty()) return;
    for (std::size_t i = 0; i < n; ++i) {
        const float g = levelGain(plan.gains, a + i);
        l[i] *= g;
        r[i] *= g;
    }
}

// The levelled frames [a, a + n) limited, brought to their level and faded at the loop's ends.
void finished(const LoopPlan& plan, std::size_t a, std::size_t n, float* l, float* r) {
    levelled(plan, a, n, l, r);
    if (plan.before > 0.f)
        for (std::size_t i = 0; i < n; ++i) {
            l[i] = softClip(l[i] / plan.before, kLoopKnee) * plan.post;
            r[i] = softClip(r[i] / plan.before, kLoopKnee) * plan.post;
        }
    const std::size_t edge = plan.edge, frames = plan.loopFrames;
    for (std::size_t i = a; i < std::min(a + n, edge); ++i) {
        const float g = raisedCosine(i, edge);
        l[i - a] *= g;
        r[i - a] *= g;
    }
    for (std::size_t i = std::max(a, frames - edge); i < a + n; ++i) {
        const float g = raisedCosine(frames - 1 - i, edge);
        l[i - a] *= g;
        r[i - a] *= g;
    }
}

// A rendered note as the plan keeps it.
LoopPlan::Note keptNote(const Mono& rendered) {
    LoopPlan::Note note;
    std::size_t end = rendered.size();
    const float top = peak(rendered);
    // What rounds to nothing at the end adds nothing: it is not kept.
    note.step = top > 0.f ? top / 32767.f : 1.f;
    while (end > 0 && std::lround(rendered[end - 1] / note.step) == 0) --end;
    note.samples.resize(end);
    for (std::size_t i = 0; i < end; ++i)
        note.samples[i] = static_cast<int16_t>(std::lround(rendered[i] / note.step));
    return note;
}

// The coroutine behind LoopRender: suspends after every piece of work.
struct RenderTask {
    struct promise_type {
        std::exception_ptr error;
        RenderTask get_return_object() { return {coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        // Creating the coroutine does no work; the first step() starts it.
        coro::suspend_always initial_suspend() noexcept { return {}; }
        // Suspending at the end keeps the frame alive, so done() and the stored error can still be
        // read. The owner must therefore destroy the handle.
        coro::suspend_always final_suspend() noexcept { return {}; }
        coro::suspend_always yield_value(int) noexcept { return {}; }
        void return_void() noexcept {}
        // The exception is kept for step(), which throws it to its own caller.
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    coro::coroutine_handle<promise_type> handle;
};
using RenderHandle = coro::coroutine_handle<RenderTask::promise_type>;

}  // namespace

struct LoopRender::State {
    Song song;
    int sampleRate;
    double peakDb;
    Make make;
    std::shared_ptr<LoopPlan> plan;
    Stereo out;
    Pcm pcm;
};

namespace {

RenderTask renderSteps(LoopRender::State& st) {
    const Song& song = st.song;
    const int sampleRate = st.sampleRate;
    const double stepSec = song.stepSeconds();
    st.plan = std::make_shared<LoopPlan>();
    LoopPlan& plan = *st.plan;
    plan.sampleRate = sampleRate;
    plan.loopFrames = framesFor(song.seconds(), sampleRate);
    const std::size_t loopFrames = plan.loopFrames;
    plan.voices.reserve(song.parts.size());

    for (const Part& part : song.parts) {
        if (!part.instrument) continue;
        LoopPlan::Voice& voice = plan.voices.emplace_back();
        std::tie(voice.left, voice.right) = panGains(part.gain, part.pan);
        voice.echoed = part.echoMix > 0.f && part.echoSeconds > 0.0;
        if (voice.echoed) {
            const Echo echo(part.echoSeconds, part.echoFeedback, part.echoMix, 5000.0, sampleRate);
            voice.echoSeconds = part.echoSeconds;
            voice.echoFeedback = part.echoFeedback;
            voice.echoMix = part.echoMix;
            std::tie(voice.echoLeft, voice.echoRight) = panGains(part.gain, part.echoPan);
            voice.echoFrames =
                loopFrames + framesFor(std::min(echo.tailSeconds(), song.seconds()), sampleRate);
        }
        // Patterns repeat and so do notes: each distinct note is rendered once, and each distinct
        // bar is kept as its list of notes.
        for (int bar = 0; bar < song.bars; ++bar) {
            const int index = bar < static_cast<int>(part.order.size()) ? part.order[bar] : -1;
            if (index < 0 || index >= static_cast<int>(part.patterns.size())) continue;
            const Pattern& pattern = part.patterns[index];
            PatternKey key = keyOf(pattern);
            auto found = voice.patterns.find(key);
            if (found == voice.patterns.end()) {
                std::vector<LoopPlan::Hit> hits;
                for (const SeqNote& n : pattern.notes) {
                    const auto noteKey = std::make_tuple(n.midi, n.length, n.velocity);
                    auto it = voice.notes.find(noteKey);
                    if (it == voice.notes.end()) {
                        NoteParams params{n.midi, midiToHz(n.midi), n.length * stepSec, n.velocity,
                                          sampleRate};
                        it = voice.notes.emplace(noteKey, keptNote(part.instrument(params))).first;
                        co_yield 0;
                    }
                    hits.push_back({framesFor(n.step * stepSec, sampleRate), &it->second});
                }
                found = voice.patterns.emplace(std::move(key), std::move(hits)).first;
            }
            std::size_t length = 0;
            for (const LoopPlan::Hit& hit : found->second)
                length = std::max(length, hit.at + hit.samples->size());
            const std::size_t at =
                framesFor(static_cast<double>(bar) * song.stepsPerBar * stepSec, sampleRate);
            voice.bars.push_back({at, length, &found->second});
        }
        // The echo runs over every bar to its end, and on for its repeats past the loop's end.
        if (voice.echoed) voice.echoFrames = voice.end();
    }

    LoopCursor::State pass;
    std::vector<float> left(kSliceFrames), right(kSliceFrames);
    // The tails: what sounds past the loop's end, kept to be added onto its start as the next pass
    // of the loop would hear them.
    if (loopFrames > 0) {
        std::size_t end = loopFrames;
        for (const LoopPlan::Voice& v : plan.voices) end = std::max(end, v.end());
        plan.overhang = Stereo(std::min(end - loopFrames, loopFrames), sampleRate);
        freshEchoes(plan, pass);
        for (std::size_t from = 0; from < end; from += kSliceFrames) {
            const std::size_t n = std::min(kSliceFrames, end - from);
            rawInto(plan, pass, from, n, left.data(), right.data());
            for (std::size_t i = std::max(from, loopFrames); i < from + n; ++i) {
                plan.overhang.left[(i - loopFrames) % loopFrames] += left[i - from];
                plan.overhang.right[(i - loopFrames) % loopFrames] += right[i - from];
            }
            co_yield 0;
        }
    }
    // Levelling: the loudness of blocks of kLevelBlock frames, averaged over the song's window
    // around each block, against the loop's own; the gain that brings each block to it, within the
    // range, goes linearly from one block's centre to the next.
    if (song.levelSeconds > 0.0 && loopFrames > 0) {
        const std::size_t blocks = (loopFrames + kLevelBlock - 1) / kLevelBlock;
        std::vector<double> energy(blocks, 0.0);
        freshEchoes(plan, pass);
        for (std::size_t from = 0; from < loopFrames; from += kSliceFrames) {
            const std::size_t n = std::min(kSliceFrames, loopFrames - from);
            foldedInto(plan, pass, from, n, left.data(), right.data());
            for (std::size_t i = 0; i < n; ++i)
                energy[(from + i) / kLevelBlock] += double(left[i]) * left[i] + double(right[i]) * right[i];
            co_yield 0;
        }
        double total = 0.0;
        for (std::size_t b = 0; b < blocks; ++b) {
            total += energy[b];
            energy[b] /= static_cast<double>(std::min(loopFrames, (b + 1) * kLevelBlock) - b * kLevelBlock);
        }
        const double average = total / static_cast<double>(loopFrames);
        const auto half = static_cast<std::ptrdiff_t>(song.levelSeconds * sampleRate / kLevelBlock / 2.0);
        const auto count = static_cast<std::ptrdiff_t>(blocks);
        std::vector<double> prefix(blocks + 1, 0.0);
        for (std::size_t b = 0; b < blocks; ++b) prefix[b + 1] = prefix[b] + energy[b];
        plan.gains.assign(blocks, 1.f);
        const double range = dbToGain(song.levelRangeDb);
        for (std::ptrdiff_t b = 0; b < count; ++b) {
            const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, b - half),
                                 hi = std::min(count, b + half + 1);
            const double local =
                (prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo)]) /
                static_cast<double>(hi - lo);
            const double g = local > 0.0 ? std::sqrt(average / local) : range;
            plan.gains[static_cast<std::size_t>(b)] = static_cast<float>(std::clamp(g, 1.0 / range, range));
        }
    }
    // Gentle limiting: scaled to full scale, the loudest drum hits are bent down by softClip (whose
    // output then peaks at exactly `top`) and everything is brought to the wanted peak (or to the
    // song's RMS, measured on the limited loop in a pass before, as far as the peak allows).
    const float top = softClip(1.f, kLoopKnee);
    float before = 0.f;
    freshEchoes(plan, pass);
    for (std::size_t from = 0; from < loopFrames; from += kSliceFrames) {
        const std::size_t n = std::min(kSliceFrames, loopFrames - from);
        foldedInto(plan, pass, from, n, left.data(), right.data());
        levelled(plan, from, n, left.data(), right.data());
        for (std::size_t i = 0; i < n; ++i) {
            const float a = std::abs(left[i]), b = std::abs(right[i]);
            before = a > before ? a : before;
            before = b > before ? b : before;
        }
        co_yield 0;
    }
    if (before > 0.f) {
        float post = static_cast<float>(dbToGain(st.peakDb)) / top;
        if (song.rmsDb < 0.0 && loopFrames > 0) {
            double squares = 0.0;
            freshEchoes(plan, pass);
            for (std::size_t from = 0; from < loopFrames; from += kSliceFrames) {
                const std::size_t n = std::min(kSliceFrames, loopFrames - from);
                foldedInto(plan, pass, from, n, left.data(), right.data());
                levelled(plan, from, n, left.data(), right.data());
                for (std::size_t i = 0; i < n; ++i) {
                    const double a = softClip(left[i] / before, kLoopKnee),
                                 b = softClip(right[i] / before, kLoopKnee);
                    squares += a * a + b * b;
                }
                co_yield 0;
            }
            const double rms = std::sqrt(squares / (2.0 * static_cast<double>(loopFrames)));
            if (rms > 0.0) post = std::min(post, static_cast<float>(dbToGain(song.rmsDb) / rms));
        }
        plan.before = before;
        plan.post = post;
    }
    plan.edge = std::min(framesFor(0.003, sampleRate), loopFrames);

    if (st.make == LoopRender::Make::Plan) co_return;
    LoopCursor cursor(st.plan);
    if (st.make == LoopRender::Make::Stereo) {
        st.out = Stereo(loopFrames, sampleRate);
        for (std::size_t from = 0; from < loopFrames; from += kSliceFrames) {
            const std::size_t n = std::min(kSliceFrames, loopFrames - from);
            cursor.read(st.out.left.data() + from, st.out.right.data() + from, n);
            co_yield 0;
        }
    } else {
        st.pcm.sampleRate = sampleRate;
        st.pcm.channels = 2;
        st.pcm.samples.resize(loopFrames * 2);
        for (std::size_t from = 0; from < loopFrames; from += kSliceFrames) {
            cursor.read(st.pcm.samples.data() + from * 2, std::min(kSliceFrames, loopFrames - from));
            co_yield 0;
        }
    }
}

}  // namespace

LoopCursor::LoopCursor(std::shared_ptr<const LoopPlan> plan) : plan_(std::move(plan)), state_(new State) {
    if (!plan_) throw std::invalid_argument("a loop cursor without a plan");
    freshEchoes(*plan_, *state_);
}

LoopCursor::~LoopCursor() = default;

std::size_t LoopCursor::position() const {
    return state_->position;
}

void LoopCursor::read(float* left, float* right, std::size_t frames) {
    const LoopPlan& plan = *plan_;
    State& st = *state_;
    if (plan.loopFrames == 0) {
        std::fill(left, left + frames, 0.f);
        std::fill(right, right + frames, 0.f);
        return;
    }
    while (frames > 0) {
        if (st.position == plan.loopFrames) {
            st.position = 0;  // the next pass: its echoes start afresh, the last one's tails are folded on
            freshEchoes(plan, st);
        }
        const std::size_t n = std::min({frames, kSliceFrames, plan.loopFrames - st.position});
        foldedInto(plan, st, st.position, n, left, right);
        finished(plan, st.position, n, left, right);
        st.position += n;
        left += n;
        right += n;
        frames -= n;
    }
}

void LoopCursor::read(int16_t* stereo, std::size_t frames) {
    State& st = *state_;
    st.left.resize(std::min(frames, kSliceFrames));
    st.right.resize(st.left.size());
    while (frames > 0) {
        const std::size_t n = std::min(frames, kSliceFrames);
        read(st.left.data(), st.right.data(), n);
        for (std::size_t i = 0; i < n; ++i) {
            stereo[2 * i] = toSample(st.left[i]);
            stereo[2 * i + 1] = toSample(st.right[i]);
        }
        stereo += 2 * n;
        frames -= n;
    }
}

std::size_t loopFrames(const LoopPlan& plan) {
    return plan.loopFrames;
}

int loopSampleRate(const LoopPlan& plan) {
    return plan.sampleRate;
}

std::size_t loopPlanBytes(const LoopPlan& plan) {
    std::size_t bytes =
        sizeof(plan) + plan.overhang.frames() * 2 * sizeof(float) + plan.gains.size() * sizeof(float);
    for (const LoopPlan::Voice& v : plan.voices) {
        bytes += sizeof(v) + v.bars.size() * sizeof(LoopPlan::Bar);
        for (const auto& [key, note] : v.notes) bytes += note.samples.capacity() * sizeof(int16_t);
        for (const auto& [key, hits] : v.patterns)
            bytes += hits.capacity() * sizeof(LoopPlan::Hit) + key.size() * 16;
    }
    return bytes;
}

LoopRender::LoopRender(Song song, int sampleRate, double peakDb, Make make)
    : state_(new State{std::move(song), sampleRate, peakDb, make, nullptr, {}, {}}) {
    task_ = renderSteps(*state_).handle.address();
}

LoopRender::~LoopRender() {
    // Also ends a render that was given up half way: destroying the suspended coroutine destroys
    // its locals.
    if (task_) RenderHandle::from_address(task_).destroy();
}

// Emptying the other task_ leaves one owner to destroy the coroutine. The state's address does not
// change, so the coroutine's reference to it holds.
LoopRender::LoopRender(LoopRender&& other) noexcept
    : state_(std::move(other.state_)), task_(std::exchange(other.task_, nullptr)) {}

bool LoopRender::step() {
    if (!task_) throw std::logic_error("a loop render that was moved away");
    RenderHandle task = RenderHandle::from_address(task_);
    // Resuming a finished coroutine is undefined, so a step after the end does nothing and returns
    // true again.
    if (!task.done()) task.resume();
    if (std::exception_ptr error = task.promise().error) {
        // Cleared first, so that an error is thrown only once.
        task.promise().error = nullptr;
        std::rethrow_exception(error);
    }
    return task.done();
}

bool LoopRender::done() const {
    return task_ && RenderHandle::from_address(task_).done();
}

std::shared_ptr<const LoopPlan> LoopRender::takePlan() {
    if (!done()) throw std::logic_error("the loop is not planned yet");
    return std::move(state_->plan);
}

Stereo LoopRender::takeStereo() {
    if (!done() || state_->make != Make::Stereo) throw std::logic_error("the loop is not made yet");
    return std::move(state_->out);
}

Pcm LoopRender::takePcm() {
    if (!done() || state_->make != Make::Pcm) throw std::logic_error("the loop's samples are not made");
    return std::move(state_->pcm);
}

std::shared_ptr<const LoopPlan> planLoop(const Song& song, int sampleRate, double peakDb) {
    LoopRender render(song, sampleRate, peakDb, LoopRender::Make::Plan);
    while (!render.step()) {
    }
    return render.takePlan();
}

Stereo renderLoop(const Song& song, int sampleRate, double peakDb) {
    LoopRender render(song, sampleRate, peakDb);
    while (!render.step()) {
    }
    return render.takeStereo();
}

}  // namespace platform
