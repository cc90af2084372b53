#include "platform/audio/limiter.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

Limiter::Limiter(int channels, int sampleRate, Settings settings)
    : channels_(channels),
      window_(
          std::max<std::size_t>(1, static_cast<std::size_t>(std::lround(settings.lookAhead * sampleRate)))),
      makeUp_(settings.makeUp),
      ceiling_(static_cast<float>(std::pow(10.0, settings.ceilingDb / 20.0))),
      releaseStep_(
          static_cast<float>(1.0 - std::exp(-1.0 / (std::max(settings.release, 1e-4) * sampleRate)))),
      delayed_(window_ * static_cast<std::size_t>(std::max(channels, 1)), 0.f),
      run_(window_),
      smoothed_(window_, 1.f),
      sum_(static_cast<double>(window_)) {
    if (channels < 1 || sampleRate < 1)
        throw std::invalid_argument("a limiter needs channels and a sample rate");
}

// The gain of the frame leaving the window is the mean of the released gains over the window, and
// each of those is at most the smallest need of the window it closed. Every one of those windows
// holds the frame leaving now, so the mean is at most what that frame needs: it comes out under
// the ceiling, reached by a smooth ramp instead of a step.
void Limiter::frame(float* io) {
    const std::size_t ch = static_cast<std::size_t>(channels_);
    float peak = 0.f;
    for (std::size_t c = 0; c < ch; ++c) {
        io[c] *= makeUp_;
        peak = std::max(peak, std::abs(io[c]));
    }
    const float need = peak > ceiling_ ? ceiling_ / peak : 1.f;

    // Ring positions: the sums stay under twice the window, so one subtraction wraps them.
    auto ring = [this](std::size_t i) { return i >= window_ ? i - window_ : i; };
    const uint64_t now = written_++;
    if (runSize_ > 0 && run_[runHead_].frame + window_ <= now) {  // out of the window
        runHead_ = ring(runHead_ + 1);
        --runSize_;
    }
    while (runSize_ > 0 && run_[ring(runHead_ + runSize_ - 1)].gain >= need) --runSize_;
    run_[ring(runHead_ + runSize_)] = {now, need};
    ++runSize_;
    const float held = run_[runHead_].gain;

    // Down at once (the mean over the window makes the ramp), up slowly.
    released_ = held < released_ ? held : released_ + (held - released_) * releaseStep_;
    sum_ += static_cast<double>(released_) - static_cast<double>(smoothed_[pos_]);
    smoothed_[pos_] = released_;
    gain_ = std::min(1.f, static_cast<float>(sum_ / static_cast<double>(window_)));

    // The frame in, the frame `window_ - 1` frames ago out.
    float* slot = &delayed_[pos_ * ch];
    const std::size_t oldest = ring(pos_ + 1);
    const float* out = &delayed_[oldest * ch];
    for (std::size_t c = 0; c < ch; ++c) slot[c] = io[c];
    for (std::size_t c = 0; c < ch; ++c) io[c] = std::clamp(out[c] * gain_, -ceiling_, ceiling_);
    pos_ = oldest;
}

void Limiter::process(float* samples, std::size_t frames) {
    for (std::size_t i = 0; i < frames; ++i) frame(samples + i * static_cast<std::size_t>(channels_));
}

void Limiter::process(int16_t* samples, std::size_t frames) {
    constexpr int kMostChannels = 8;
    if (channels_ > kMostChannels) throw std::logic_error("a limiter of more than 8 channels");
    float io[kMostChannels];
    const std::size_t ch = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < frames; ++i) {
        int16_t* s = samples + i * ch;
        for (std::size_t c = 0; c < ch; ++c) io[c] = static_cast<float>(s[c]) * (1.f / 32768.f);
        frame(io);
        // Rounded to the nearest step; the ceiling keeps every value well inside 16 bits.
        for (std::size_t c = 0; c < ch; ++c) {
            const float v = io[c] * 32767.f;
            s[c] = static_cast<int16_t>(static_cast<int>(v + (v >= 0.f ? 0.5f : -0.5f)));
        }
    }
}

}  // namespace platform
