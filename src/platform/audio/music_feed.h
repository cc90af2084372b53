#pragma once
// A streamed clip's samples on their way to the mixer's output. A reader makes them a slice at a
// time into a ring of about three quarters of a second, on the feed's own thread (or, where there
// are no threads, from the game thread once a frame); SDL2_mixer's music hook, on the mixer's
// thread, only copies what is ready: it never waits for samples to be made, and where the ring has
// run dry it leaves silence and counts the shortfall.
#include <SDL.h>

#include <algorithm>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/audio/synth.h"

namespace platform {

// `src` added into `dst` at channel volume `volume` (0 to 128), as SDL_MixAudioFormat adds 16-bit
// samples: scaled by volume / 128 towards zero, the sum held in 16 bits.
inline int16_t mixedSample(int dst, int src, int volume) {
    return static_cast<int16_t>(std::clamp(dst + src * volume / 128, -32768, 32767));
}

class MusicFeed {
  public:
    static constexpr std::size_t kRingFrames = 32768;  // 0.74 s at 44.1 kHz
    // The clip's `frames` (0: it loops for ever) from `reader`, 16-bit stereo at `rate`, for an
    // output of `outChannels` at `outRate` (converted when they differ), at channel volume `volume`
    // (0 to 128). The ring is filled once before this returns; with `threaded`, a thread of the
    // feed's keeps it filled from then on, else fill() must be called often. Throws when the
    // conversion cannot be made.
    MusicFeed(std::unique_ptr<PcmReader> reader, uint64_t frames, int rate, int outChannels, int outRate,
              int volume, bool threaded);
    ~MusicFeed();
    MusicFeed(const MusicFeed&) = delete;
    MusicFeed& operator=(const MusicFeed&) = delete;

    // Tops the ring up. Only one thread fills: the feed's, or the caller's when there is none.
    void fill();
    bool threaded() const { return worker_.joinable(); }

    // The mixer's music hook, `feed` being a MusicFeed: adds the next samples into `stream` as
    // SDL2_mixer adds a channel at its volume.
    static void hook(void* feed, Uint8* stream, int bytes);
    // The same on interleaved samples of the output (what the hook does, for a caller without a mixer).
    void mixInto(int16_t* out, std::size_t frames);

    void setVolume(int volume) { volume_.store(volume, std::memory_order_relaxed); }
    void setPaused(bool paused) { paused_.store(paused, std::memory_order_relaxed); }
    // Every frame of a clip that ends has been heard.
    bool finished() const;
    // Output frames heard so far.
    uint64_t played() const { return consumed_.load(std::memory_order_acquire); }
    // Frames the hook asked for that were not made yet (heard as silence).
    uint64_t shortfalls() const { return shortfalls_.load(std::memory_order_relaxed); }

  private:
    // Up to `room` output frames into the ring at frame `at` (contiguous); how many were written.
    std::size_t make(std::size_t at, std::size_t room);

    std::unique_ptr<PcmReader> reader_;
    const bool loops_;
    uint64_t sourceLeft_;  // frames still to be read from a clip that ends
    const int channels_;
    SDL_AudioStream* convert_ = nullptr;  // when the output's format is not the clip's
    std::vector<int16_t> scratch_;        // the clip's frames on their way through the conversion
    std::atomic<bool> ended_{false};      // every frame of a clip that ends is in the ring
    std::vector<int16_t> ring_;
    std::atomic<uint64_t> produced_{0}, consumed_{0};  // frames written / read since the start
    std::atomic<int> volume_;
    std::atomic<bool> paused_{false};
    std::atomic<uint64_t> shortfalls_{0};
    std::mutex mutex_;
    std::condition_variable wake_;
    bool stopping_ = false;
    std::thread worker_;
};

}  // namespace platform
