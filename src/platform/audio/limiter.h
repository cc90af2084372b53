#pragma once
// The master limiter: the last stage of the mix, between the summed voices and the output. It
// brings the mix up by its make-up gain (the voices are summed with headroom, so that a pile-up of
// loud sounds does not overflow the 16-bit sum) and holds every sample under its ceiling, so
// the output never reaches full scale whatever plays at once.
//
// A look-ahead peak limiter, the channels linked: the gain a frame needs is known a millisecond and a
// half before the frame is heard (the output is delayed by that much), the gain goes down smoothly
// over that time and comes back up slowly (its release), so a loud moment is turned down as a whole
// instead of being clipped, and a mix that stays under the ceiling passes untouched (no pumping).
#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Limiter {
  public:
    struct Settings {
        float makeUp = 1.f;         // gain applied before limiting
        float ceilingDb = -1.f;     // no output sample goes above this, in dBFS
        double lookAhead = 0.0015;  // seconds: the output's delay, and the gain's attack
        double release = 0.15;      // seconds for the gain to come most of the way back up
    };
    Limiter(int channels, int sampleRate, Settings settings);

    // Limits `frames` frames of interleaved 16-bit samples in place; consecutive calls carry on
    // where the last ended (the output is `latency()` frames behind the input).
    void process(int16_t* samples, std::size_t frames);
    // The same for samples at full scale 1.0.
    void process(float* samples, std::size_t frames);

    int channels() const { return channels_; }
    std::size_t latency() const { return window_ - 1; }
    // The gain applied to the latest frame out (1 = untouched), beside the make-up gain.
    float gain() const { return gain_; }
    float ceiling() const { return ceiling_; }

  private:
    // One frame of `channels_` samples in `io` (full scale 1.0, before the make-up gain).
    void frame(float* io);

    int channels_;
    std::size_t window_;  // look-ahead, in frames
    float makeUp_, ceiling_;
    float releaseStep_;
    std::vector<float> delayed_;  // window_ frames, interleaved
    // The window's smallest need, kept as the run of needs that only grows from the oldest frame
    // to the latest (a frame's need goes once a later frame needs as little or less): a ring.
    struct Need {
        uint64_t frame;
        float gain;
    };
    std::vector<Need> run_;
    std::size_t runHead_ = 0, runSize_ = 0;
    std::vector<float> smoothed_;  // the released gains of the window, summed into `sum_`
    double sum_ = 0.0;
    float released_ = 1.f;
    float gain_ = 1.f;
    std::size_t pos_ = 0;
    uint64_t written_ = 0;
};

}  // namespace platform
