#include "platform/audio/music_feed.h"

#include <algorithm>
#include <chrono>
#include <stdexcept>
#include <string>
#include <system_error>

namespace platform {

namespace {
// The feed's thread looks this often whether the ring has room: a tenth of what it holds.
constexpr auto kFillEvery = std::chrono::milliseconds(20);
}  // namespace

MusicFeed::MusicFeed(std::unique_ptr<PcmReader> reader, uint64_t frames, int rate, int outChannels,
                     int outRate, int volume, bool threaded)
    : reader_(std::move(reader)),
      loops_(frames == 0),
      sourceLeft_(frames),
      channels_(outChannels),
      ring_(kRingFrames * static_cast<std::size_t>(outChannels), 0),
      volume_(volume) {
    if (outChannels != 2 || outRate != rate) {
        convert_ =
            SDL_NewAudioStream(AUDIO_S16SYS, 2, rate, AUDIO_S16SYS, static_cast<Uint8>(outChannels), outRate);
        if (!convert_)
            throw std::runtime_error(std::string("the music cannot be converted: ") + SDL_GetError());
    }
    try {
        fill();
    } catch (...) {
        // No destructor runs for a feed that was never made: the conversion is freed here.
        if (convert_) SDL_FreeAudioStream(convert_);
        throw;
    }
    if (!threaded) return;
    try {
        worker_ = std::thread([this] {
            std::unique_lock lock(mutex_);
            while (!stopping_) {
                lock.unlock();
                try {
                    fill();
                } catch (const std::exception&) {
                    ended_.store(true, std::memory_order_release);  // what is in the ring plays out
                    return;
                }
                lock.lock();
                wake_.wait_for(lock, kFillEvery, [&] { return stopping_; });
            }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the caller fills, as where there are no threads.
    }
}

MusicFeed::~MusicFeed() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    wake_.notify_all();
    if (worker_.joinable()) worker_.join();
    if (convert_) SDL_FreeAudioStream(convert_);
}

std::size_t MusicFeed::make(std::size_t at, std::size_t room) {
    int16_t* to = &ring_[at * static_cast<std::size_t>(channels_)];
    if (!convert_) {
        const std::size_t n = loops_ ? room : static_cast<std::size_t>(std::min<uint64_t>(room, sourceLeft_));
        reader_->read(to, n);
        if (!loops_) sourceLeft_ -= n;
        return n;
    }
    const int frameBytes = channels_ * static_cast<int>(sizeof(int16_t));
    std::size_t made = 0;
    while (made < room) {
        const int got =
            SDL_AudioStreamGet(convert_, to + made * static_cast<std::size_t>(channels_),
                               static_cast<int>((room - made) * static_cast<std::size_t>(frameBytes)));
        if (got < 0)
            throw std::runtime_error(std::string("the music's conversion failed: ") + SDL_GetError());
        made += static_cast<std::size_t>(got / frameBytes);
        if (made == room) break;
        if (!loops_ && sourceLeft_ == 0) {
            if (SDL_AudioStreamAvailable(convert_) == 0) break;  // everything is out
            continue;
        }
        const std::size_t n = loops_ ? 1024 : static_cast<std::size_t>(std::min<uint64_t>(1024, sourceLeft_));
        scratch_.resize(n * 2);
        reader_->read(scratch_.data(), n);
        if (!loops_) sourceLeft_ -= n;
        if (SDL_AudioStreamPut(convert_, scratch_.data(), static_cast<int>(n * 2 * sizeof(int16_t))) != 0)
            throw std::runtime_error(std::string("the music's conversion failed: ") + SDL_GetError());
        if (!loops_ && sourceLeft_ == 0) SDL_AudioStreamFlush(convert_);
    }
    return made;
}

void MusicFeed::fill() {
    if (ended_.load(std::memory_order_relaxed)) return;
    uint64_t w = produced_.load(std::memory_order_relaxed);
    const uint64_t r = consumed_.load(std::memory_order_acquire);
    std::size_t room = static_cast<std::size_t>(kRingFrames - (w - r));
    while (room > 0) {
        const std::size_t at = static_cast<std::size_t>(w % kRingFrames);
        const std::size_t n = make(at, std::min(room, kRingFrames - at));
        w += n;
        room -= n;
        produced_.store(w, std::memory_order_release);
        if (n == 0) {
            ended_.store(true, std::memory_order_release);  // a clip that ends has nothing more
            return;
        }
    }
    if (!loops_ && sourceLeft_ == 0 && (!convert_ || SDL_AudioStreamAvailable(convert_) == 0))
        ended_.store(true, std::memory_order_release);
}

void MusicFeed::mixInto(int16_t* out, std::size_t frames) {
    if (paused_.load(std::memory_order_relaxed)) return;
    // Whether the clip had ended is read before what is ready: a frame made after it is not missed.
    const bool ended = ended_.load(std::memory_order_acquire);
    const uint64_t r = consumed_.load(std::memory_order_relaxed);
    const uint64_t ready = produced_.load(std::memory_order_acquire) - r;
    const std::size_t n = static_cast<std::size_t>(std::min<uint64_t>(ready, frames));
    const int volume = volume_.load(std::memory_order_relaxed);
    const auto ch = static_cast<std::size_t>(channels_);
    for (std::size_t i = 0; i < n; ++i) {
        const int16_t* src = &ring_[static_cast<std::size_t>((r + i) % kRingFrames) * ch];
        for (std::size_t c = 0; c < ch; ++c) out[i * ch + c] = mixedSample(out[i * ch + c], src[c], volume);
    }
    consumed_.store(r + n, std::memory_order_release);
    // A clip that has ended leaves the rest silent; anything else missing is a shortfall.
    if (n < frames && !ended) shortfalls_.fetch_add(frames - n, std::memory_order_relaxed);
}

void MusicFeed::hook(void* feed, Uint8* stream, int bytes) {
    // The bytes hold frames of the output's channel count (a mono or a surround device's), which
    // need not be the clip's two.
    auto* self = static_cast<MusicFeed*>(feed);
    const std::size_t frameBytes = static_cast<std::size_t>(self->channels_) * sizeof(int16_t);
    self->mixInto(reinterpret_cast<int16_t*>(stream), static_cast<std::size_t>(bytes) / frameBytes);
}

bool MusicFeed::finished() const {
    return ended_.load(std::memory_order_acquire) &&
           consumed_.load(std::memory_order_acquire) >= produced_.load(std::memory_order_acquire);
}

}  // namespace platform
