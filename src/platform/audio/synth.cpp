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
double fadeCurve(double u) {
    return (1.0 - std::exp(-kFadeK * u)) / kFadeNorm;
}

double dbToGain(double db) {
    return std::pow(10.0, db / 20.0);
}

void normalizeBy(float currentPeak, double peakDb, std::vector<float>& a, std::vector<float>* b) {
    if (currentPeak <= 0.f) return;
    const float g = static_cast<float>(dbToGain(peakDb) / currentPeak);
    for (float& x : a) x *= g;
    if (b)
        for (float& x : *b) x *= g;
}

float raisedCosine(std::size_t i, std::size_t n) {
    return static_cast<float>(0.5 -
                              0.5 * std::cos(kPi * (static_cast<double>(i) + 0.5) / static_cast<double>(n)));
}

}  // namespace

double Pcm::seconds() const {
    return sampleRate > 0 ? static_cast<double>(frames()) / sampleRate : 0.0;
}

std::size_t framesFor(double seconds, int sampleRate) {
    return seconds <= 0.0 ? 0 : static_cast<std::size_t>(std::llround(seconds * sampleRate));
}

namespace detail {

const float* sineTable() {
    static const std::vector<float> table = [] {
        std::vector<float> t(kSineTableSize + 1);
        for (int i = 0; i <= kSineTableSize; ++i) {
            // Quarter-wave symmetry folds the angle into [-pi/2, pi/2], where a degree-11 Taylor
            // polynomial is exact to float precision.
            double x = static_cast<double>(i) / kSineTableSize;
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

double midiToHz(double midi) {
    return 440.0 * std::pow(2.0, (midi - 69.0) / 12.0);
}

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
    held_ = noise_.next();
    setDuty(0.5);
}

void Oscillator::setDuty(double duty) {
    duty_ = std::clamp(duty, 0.01, 0.99);
    squareDc_ = 2.0 * duty_ - 1.0;
    squareScale_ = 1.0 / (1.0 + std::abs(squareDc_));
}

void Oscillator::setPhase(double phase) {
    phase_ = wrap01(phase);
}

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

Mono Adsr::render(double gate, int sampleRate) const {
    Mono env(framesFor(length(gate), sampleRate));
    const double dt = 1.0 / sampleRate;
    // Inside a curved segment the exponential advances by a constant factor per frame.
    const double decayStep = decay > 0.0 ? std::exp(-kFadeK * dt / decay) : 0.0;
    const double releaseStep = release > 0.0 ? std::exp(-kFadeK * dt / release) : 0.0;
    const double releaseFrom = release > 0.0 ? at(gate, gate) : 0.0;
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
        env[i] = static_cast<float>(std::max(level, 0.0));
    }
    return env;
}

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
    const double keep = std::exp(-kTwoPi * fc / sampleRate_);
    a_ = static_cast<float>(1.0 - keep);
    keep_ = static_cast<float>(keep);
}

Biquad::Biquad(Mode mode, double cutoffHz, double q, int sampleRate) : mode_(mode), sampleRate_(sampleRate) {
    set(cutoffHz, q);
}

void Biquad::set(double cutoffHz, double q) {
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
    const double a0 = 1.0 + alpha;
    b0_ = static_cast<float>(b0 / a0);
    b1_ = static_cast<float>(b1 / a0);
    b2_ = static_cast<float>(b2 / a0);
    a1_ = static_cast<float>(-2.0 * cw / a0);
    a2_ = static_cast<float>((1.0 - alpha) / a0);
}

Echo::Echo(double seconds, float feedback, float mix, double dampHz, int sampleRate)
    : line_(std::max<std::size_t>(1, framesFor(seconds, sampleRate)), 0.f),
      feedback_(std::clamp(feedback, 0.f, 0.95f)),
      mix_(mix),
      damp_(OnePole::Mode::LowPass, dampHz, sampleRate),
      seconds_(seconds) {}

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
    pos_ = pos;
    damp_ = damp;
}

double Echo::tailSeconds() const {
    if (feedback_ <= 0.f) return seconds_;
    const double repeats = std::log(0.001) / std::log(static_cast<double>(feedback_));
    return seconds_ * (std::ceil(repeats) + 1.0);
}

// ---------------------------------------------------------------------------------------------

namespace {
// mixInto(dst, src, at, gain, pan) for src's frames [from, to); dst already holds at + src.size().
// Distinct buffers (restrict) let the compiler vectorise the loop.
void mixSlice(Stereo& dst, const Mono& src, std::size_t at, float gain, float pan, std::size_t from,
              std::size_t to) {
    const double angle = (std::clamp(pan, -1.f, 1.f) + 1.0) * kPi / 4.0;
    const float gl = gain * static_cast<float>(std::cos(angle));
    const float gr = gain * static_cast<float>(std::sin(angle));
    float* __restrict l = dst.left.data() + at;
    float* __restrict r = dst.right.data() + at;
    const float* __restrict s = src.data();
    for (std::size_t i = from; i < to; ++i) {
        l[i] += gl * s[i];
        r[i] += gr * s[i];
    }
}

}  // namespace

void mixInto(Stereo& dst, const Mono& src, std::size_t at, float gain, float pan) {
    if (dst.frames() < at + src.size()) dst.resize(at + src.size());
    mixSlice(dst, src, at, gain, pan, 0, src.size());
}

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
    frames = std::min(frames, m.size());
    for (std::size_t i = 0; i < frames; ++i) m[i] *= raisedCosine(i, frames);
}

void fadeOut(Mono& m, std::size_t frames) {
    frames = std::min(frames, m.size());
    const std::size_t start = m.size() - frames;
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
    notes.push_back({step, midi, std::max(1, length), velocity});
    return *this;
}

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

Pattern& Pattern::merge(const Pattern& other) {
    notes.insert(notes.end(), other.notes.begin(), other.notes.end());
    steps = std::max(steps, other.steps);
    return *this;
}

namespace {

// A pattern's notes as a comparable value, so bars playing the same notes are rendered once.
using PatternKey = std::vector<std::tuple<int, int, int, float>>;
PatternKey keyOf(const Pattern& p) {
    PatternKey key;
    key.reserve(p.notes.size());
    for (const SeqNote& n : p.notes) key.emplace_back(n.step, n.midi, n.length, n.velocity);
    std::sort(key.begin(), key.end());
    return key;
}

}  // namespace

// ---- the loop, a slice at a time -------------------------------------------------------------

struct LoopRender::State {
    Song song;
    int sampleRate;
    double peakDb;
    bool asPcm;
    Stereo out;
    Pcm pcm;
};

namespace {

// Frames of one slice of a pass over the whole loop.
constexpr std::size_t kSliceFrames = 8192;

// The coroutine behind LoopRender: suspends after every piece of work.
struct RenderTask {
    struct promise_type {
        std::exception_ptr error;
        RenderTask get_return_object() { return {coro::coroutine_handle<promise_type>::from_promise(*this)}; }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        coro::suspend_always yield_value(int) noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    coro::coroutine_handle<promise_type> handle;
};
using RenderHandle = coro::coroutine_handle<RenderTask::promise_type>;

RenderTask renderSteps(LoopRender::State& st) {
    const Song& song = st.song;
    const int sampleRate = st.sampleRate;
    const double stepSec = song.stepSeconds();
    const std::size_t loopFrames = framesFor(song.seconds(), sampleRate);
    Stereo& out = st.out;
    out = Stereo(loopFrames, sampleRate);
    // Room for the longest tails, so mixing past the loop end does not keep reallocating.
    out.left.reserve(loopFrames + framesFor(8.0, sampleRate));
    out.right.reserve(out.left.capacity());

    Mono dry;  // feeds a part's echo, with room at the end to ring out; reused between parts
    for (const Part& part : song.parts) {
        if (!part.instrument) continue;
        const bool echoed = part.echoMix > 0.f && part.echoSeconds > 0.0;
        std::optional<Echo> echo;
        if (echoed) {
            echo.emplace(part.echoSeconds, part.echoFeedback, part.echoMix, 5000.0, sampleRate);
            dry.assign(loopFrames + framesFor(std::min(echo->tailSeconds(), song.seconds()), sampleRate),
                       0.f);
        }
        // Patterns repeat and so do notes: each distinct note and each distinct bar is rendered once.
        std::map<std::tuple<int, int, float>, Mono> notes;
        std::map<PatternKey, Mono> bars;
        for (int bar = 0; bar < song.bars; ++bar) {
            const int index = bar < static_cast<int>(part.order.size()) ? part.order[bar] : -1;
            if (index < 0 || index >= static_cast<int>(part.patterns.size())) continue;
            const Pattern& pattern = part.patterns[index];
            PatternKey key = keyOf(pattern);
            auto found = bars.find(key);
            if (found == bars.end()) {
                Mono rendered;
                rendered.reserve(framesFor((pattern.steps + 16) * stepSec + 4.0, sampleRate));
                for (const SeqNote& n : pattern.notes) {
                    const auto noteKey = std::make_tuple(n.midi, n.length, n.velocity);
                    auto it = notes.find(noteKey);
                    if (it == notes.end()) {
                        NoteParams params{n.midi, midiToHz(n.midi), n.length * stepSec, n.velocity,
                                          sampleRate};
                        it = notes.emplace(noteKey, part.instrument(params)).first;
                        co_yield 0;
                    }
                    mixInto(rendered, it->second, framesFor(n.step * stepSec, sampleRate), 1.f);
                }
                found = bars.emplace(std::move(key), std::move(rendered)).first;
            }
            const std::size_t at =
                framesFor(static_cast<double>(bar) * song.stepsPerBar * stepSec, sampleRate);
            mixInto(out, found->second, at, part.gain, part.pan);
            if (echoed) mixInto(dry, found->second, at, 1.f);
            co_yield 0;
        }
        if (echo) {
            for (std::size_t i = 0; i < dry.size(); i += kSliceFrames) {
                echo->wetInPlace(dry.data() + i, std::min(kSliceFrames, dry.size() - i));
                co_yield 0;
            }
            if (out.frames() < dry.size()) out.resize(dry.size());
            for (std::size_t i = 0; i < dry.size(); i += kSliceFrames) {
                mixSlice(out, dry, 0, part.gain, part.echoPan, i, std::min(dry.size(), i + kSliceFrames));
                co_yield 0;
            }
        }
    }

    // The tails folded onto the start (foldTail, a slice at a time).
    if (loopFrames > 0) {
        out.resize(std::max(out.frames(), loopFrames));
        for (std::size_t from = loopFrames; from < out.frames(); from += kSliceFrames) {
            for (std::size_t i = from, end = std::min(out.frames(), from + kSliceFrames); i < end; ++i) {
                out.left[i % loopFrames] += out.left[i];
                out.right[i % loopFrames] += out.right[i];
            }
            co_yield 0;
        }
        out.resize(loopFrames);
    }
    // Levelling: the loudness of blocks of 1024 frames, averaged over the song's window around each
    // block, against the loop's own; the gain that brings each block to it, within the range,
    // goes linearly from one block's centre to the next.
    if (song.levelSeconds > 0.0 && out.frames() > 0) {
        constexpr std::size_t kBlock = 1024;
        const std::size_t blocks = (out.frames() + kBlock - 1) / kBlock;
        std::vector<double> energy(blocks, 0.0);
        double total = 0.0;
        for (std::size_t b = 0; b < blocks; ++b) {
            const std::size_t end = std::min(out.frames(), (b + 1) * kBlock);
            for (std::size_t i = b * kBlock; i < end; ++i)
                energy[b] += double(out.left[i]) * out.left[i] + double(out.right[i]) * out.right[i];
            total += energy[b];
            energy[b] /= static_cast<double>(end - b * kBlock);
            if (b % 8 == 7) co_yield 0;
        }
        const double average = total / static_cast<double>(out.frames());
        const auto half = static_cast<std::ptrdiff_t>(song.levelSeconds * sampleRate / kBlock / 2.0);
        const auto count = static_cast<std::ptrdiff_t>(blocks);
        std::vector<double> prefix(blocks + 1, 0.0);
        for (std::size_t b = 0; b < blocks; ++b) prefix[b + 1] = prefix[b] + energy[b];
        std::vector<float> gains(blocks, 1.f);
        const double range = dbToGain(song.levelRangeDb);
        for (std::ptrdiff_t b = 0; b < count; ++b) {
            const std::ptrdiff_t lo = std::max<std::ptrdiff_t>(0, b - half), hi = std::min(count, b + half + 1);
            const double local = (prefix[static_cast<std::size_t>(hi)] - prefix[static_cast<std::size_t>(lo)]) /
                                 static_cast<double>(hi - lo);
            const double g = local > 0.0 ? std::sqrt(average / local) : range;
            gains[static_cast<std::size_t>(b)] = static_cast<float>(std::clamp(g, 1.0 / range, range));
        }
        for (std::size_t from = 0; from < out.frames(); from += kSliceFrames) {
            for (std::size_t i = from, end = std::min(out.frames(), from + kSliceFrames); i < end; ++i) {
                const double at = (static_cast<double>(i) + 0.5) / kBlock - 0.5;
                const std::size_t b = at <= 0.0 ? 0 : std::min(blocks - 1, static_cast<std::size_t>(at));
                const std::size_t next = std::min(blocks - 1, b + 1);
                const float u = static_cast<float>(std::clamp(at - static_cast<double>(b), 0.0, 1.0));
                const float g = gains[b] + (gains[next] - gains[b]) * u;
                out.left[i] *= g;
                out.right[i] *= g;
            }
            co_yield 0;
        }
    }
    // Gentle limiting: scaled to full scale, the loudest drum hits are bent down by softClip (whose
    // output then peaks at exactly `top`) and everything is brought to the wanted peak, in one pass
    // (or to the song's RMS, measured on the limited loop in a pass before, as far as the peak allows).
    const float knee = 0.7f;
    const float top = softClip(1.f, knee);
    float before = 0.f;
    for (std::size_t from = 0; from < out.frames(); from += kSliceFrames) {
        for (std::size_t i = from, end = std::min(out.frames(), from + kSliceFrames); i < end; ++i) {
            const float a = std::abs(out.left[i]), b = std::abs(out.right[i]);
            before = a > before ? a : before;
            before = b > before ? b : before;
        }
        co_yield 0;
    }
    if (before > 0.f) {
        float post = static_cast<float>(dbToGain(st.peakDb)) / top;
        if (song.rmsDb < 0.0 && out.frames() > 0) {
            double squares = 0.0;
            for (std::size_t from = 0; from < out.frames(); from += kSliceFrames) {
                for (std::size_t i = from, end = std::min(out.frames(), from + kSliceFrames); i < end; ++i) {
                    const double a = softClip(out.left[i] / before, knee), b = softClip(out.right[i] / before, knee);
                    squares += a * a + b * b;
                }
                co_yield 0;
            }
            const double rms = std::sqrt(squares / (2.0 * static_cast<double>(out.frames())));
            if (rms > 0.0) post = std::min(post, static_cast<float>(dbToGain(song.rmsDb) / rms));
        }
        for (std::vector<float>* channel : {&out.left, &out.right})
            for (std::size_t from = 0; from < channel->size(); from += kSliceFrames) {
                for (std::size_t i = from, end = std::min(channel->size(), from + kSliceFrames); i < end; ++i)
                    (*channel)[i] = softClip((*channel)[i] / before, knee) * post;
                co_yield 0;
            }
    }
    const std::size_t edge = framesFor(0.003, sampleRate);
    fadeIn(out, edge);
    fadeOut(out, edge);
    if (st.asPcm) {
        st.pcm.sampleRate = out.sampleRate;
        st.pcm.channels = 2;
        st.pcm.samples.resize(out.frames() * 2);
        for (std::size_t from = 0; from < out.frames(); from += kSliceFrames) {
            for (std::size_t i = from, end = std::min(out.frames(), from + kSliceFrames); i < end; ++i) {
                st.pcm.samples[2 * i] = toSample(out.left[i]);
                st.pcm.samples[2 * i + 1] = toSample(out.right[i]);
            }
            co_yield 0;
        }
        out = Stereo();
    }
}

}  // namespace

LoopRender::LoopRender(Song song, int sampleRate, double peakDb, bool asPcm)
    : state_(new State{std::move(song), sampleRate, peakDb, asPcm, {}, {}}) {
    task_ = renderSteps(*state_).handle.address();
}

LoopRender::~LoopRender() {
    if (task_) RenderHandle::from_address(task_).destroy();
}

LoopRender::LoopRender(LoopRender&& other) noexcept
    : state_(std::move(other.state_)), task_(std::exchange(other.task_, nullptr)) {}

bool LoopRender::step() {
    if (!task_) throw std::logic_error("a loop render that was moved away");
    RenderHandle task = RenderHandle::from_address(task_);
    if (!task.done()) task.resume();
    if (std::exception_ptr error = task.promise().error) {
        task.promise().error = nullptr;
        std::rethrow_exception(error);
    }
    return task.done();
}

bool LoopRender::done() const {
    return task_ && RenderHandle::from_address(task_).done();
}

Stereo LoopRender::takeStereo() {
    if (!done()) throw std::logic_error("the loop is not made yet");
    return std::move(state_->out);
}

Pcm LoopRender::takePcm() {
    if (!done() || !state_->asPcm) throw std::logic_error("the loop's samples are not made");
    return std::move(state_->pcm);
}

Stereo renderLoop(const Song& song, int sampleRate, double peakDb) {
    LoopRender render(song, sampleRate, peakDb);
    while (!render.step()) {
    }
    return render.takeStereo();
}

}  // namespace platform
