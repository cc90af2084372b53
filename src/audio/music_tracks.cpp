#include "audio/music_tracks.h"

#include <chrono>
#include <stdexcept>

#include "audio/sounds.h"
#include "platform/io/log.h"

namespace aw {

// The browser build has no threads.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
#define ASTROWING_MUSIC_THREAD 0
#else
#define ASTROWING_MUSIC_THREAD 1
#endif

MusicTracks::MusicTracks(std::vector<Track> tracks)
    : tracks_(std::move(tracks)),
      clips_(tracks_.size()),
      silent_(tracks_.size()),
      failures_(tracks_.size()) {}

// Under the lock.
void MusicTracks::startWorker() {
#if ASTROWING_MUSIC_THREAD
    if (threaded_ || stopping_) return;
    threaded_ = true;
    worker_ = std::thread([this] { work(); });
#endif
}

MusicTracks::~MusicTracks() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    if (worker_.joinable()) worker_.join();
}

std::shared_ptr<MusicTracks> MusicTracks::game() {
    static std::shared_ptr<MusicTracks> tracks = [] {
        // The synthesiser's shared tables are made here, before the worker: made by the worker
        // they would be destroyed at exit before this set, whose end waits for the worker.
        platform::sinCycles(0.0);
        std::vector<Track> list;
        for (int i = 0; i < sounds::musicTrackCount(); ++i)
            list.push_back({sounds::musicTrackName(i), [i] { return sounds::musicTrack(i); }, 0.0,
                            [i] { return sounds::musicTrackRender(i); },
                            [i] { return sounds::musicTrackSeconds(i); }});
        return std::make_shared<MusicTracks>(std::move(list));
    }();
    return tracks;
}

// A track's clip from its plan: its samples are made from the plan as they are read, never held whole.
std::shared_ptr<platform::AudioClip> MusicTracks::streamed(size_t index,
                                                           std::shared_ptr<const platform::LoopPlan> plan) {
    const double seconds = static_cast<double>(platform::loopFrames(*plan)) /
                           static_cast<double>(platform::loopSampleRate(*plan));
    return platform::AudioClip::fromStream(tracks_[index].name, seconds, [plan = std::move(plan)] {
        return std::make_unique<platform::LoopCursor>(plan);
    });
}

void MusicTracks::makeNow(size_t index) {
    // Made outside the lock, so that the game thread can still ask what is ready.
    std::shared_ptr<platform::AudioClip> clip;
    std::string failure;
    try {
        if (tracks_[index].render) {
            platform::LoopRender render = tracks_[index].render();
            while (!render.step()) {
            }
            clip = streamed(index, render.takePlan());
        } else {
            clip = platform::AudioClip::fromPcm(tracks_[index].name, tracks_[index].make());
        }
    } catch (const std::exception& e) {
        failure = e.what();
    }
    store(index, std::move(clip), failure);
}

// Without a worker: a few milliseconds of track `index` at each call, so that no frame waits
// long. Asking for another track starts that one afresh.
void MusicTracks::makeSlice(size_t index) {
    using Clock = std::chrono::steady_clock;
    constexpr auto kSlice = std::chrono::milliseconds(3);
    const auto until = Clock::now() + kSlice;
    std::shared_ptr<platform::AudioClip> clip;
    std::string failure;
    try {
        if (!slicing_ || slicingIndex_ != index) {
            slicing_.reset();
            slicing_.emplace(tracks_[index].render());
            slicingIndex_ = index;
        }
        bool done = false;
        do done = slicing_->step();
        while (!done && Clock::now() < until);
        if (!done) return;
        clip = streamed(index, slicing_->takePlan());
    } catch (const std::exception& e) {
        failure = e.what();
    }
    slicing_.reset();
    store(index, std::move(clip), failure);
}

void MusicTracks::store(size_t index, std::shared_ptr<platform::AudioClip> clip, const std::string& failure) {
    {
        std::lock_guard lock(mutex_);
        clips_[index] = std::move(clip);
        failures_[index] = failure;
        if (!clips_[index] && failure.empty()) failures_[index] = "no samples";
    }
    changed_.notify_all();
}

void MusicTracks::work() {
    for (;;) {
        size_t next = 0;
        {
            std::unique_lock lock(mutex_);
            auto pending = [&] {
                return wanted_ >= 0 && !clips_[static_cast<size_t>(wanted_)] &&
                       failures_[static_cast<size_t>(wanted_)].empty();
            };
            changed_.wait(lock, [&] { return stopping_ || pending(); });
            if (stopping_) return;
            next = static_cast<size_t>(wanted_);
        }
        makeNow(next);
    }
}

bool MusicTracks::ready(int index) const {
    std::lock_guard lock(mutex_);
    return clips_.at(static_cast<size_t>(index)) != nullptr;
}

std::shared_ptr<platform::AudioClip> MusicTracks::get(int index, bool wait) {
    const auto i = static_cast<size_t>(index);
    if (i >= tracks_.size()) throw std::out_of_range("no music track " + std::to_string(index));
    std::unique_lock lock(mutex_);
    if (!failures_[i].empty())
        throw std::runtime_error("music track \"" + tracks_[i].name +
                                 "\" could not be made: " + failures_[i]);
    if (clips_[i]) return clips_[i];
    // One track's plan is held at a time: asking for another lets the others go (they live on
    // only while something still plays them), before the new one is made.
    if (tracks_[i].render)
        for (size_t j = 0; j < clips_.size(); ++j)
            if (j != i && clips_[j] && clips_[j]->stream) clips_[j].reset();
    startWorker();  // from the first request on, the tracks are made in the background
    if (!threaded_) {
        lock.unlock();
        if (wait) {
            slicing_.reset();
            makeNow(i);
        } else if (tracks_[i].render) {
            // No worker: a slice at each request.
            makeSlice(i);
        } else if (wanted_ != index) {
            // No worker and no slices: the first request only marks the track, a later one makes it.
            wanted_ = index;
            return nullptr;
        } else {
            makeNow(i);
        }
        lock.lock();
        if (!clips_[i] && failures_[i].empty()) return nullptr;
    } else {
        wanted_ = index;
        changed_.notify_all();
        if (!wait) return nullptr;
        changed_.wait(lock, [&] { return clips_[i] || !failures_[i].empty(); });
    }
    if (!failures_[i].empty())
        throw std::runtime_error("music track \"" + tracks_[i].name +
                                 "\" could not be made: " + failures_[i]);
    return clips_[i];
}

std::shared_ptr<platform::AudioClip> MusicTracks::silentClip(int index) {
    const auto i = static_cast<size_t>(index);
    if (i >= tracks_.size()) throw std::out_of_range("no music track " + std::to_string(index));
    std::lock_guard lock(mutex_);
    if (!silent_[i]) {
        auto clip = platform::AudioClip::fromPcm(tracks_[i].name, platform::Pcm{});
        clip->length = tracks_[i].length ? tracks_[i].length() : tracks_[i].seconds;
        silent_[i] = std::move(clip);
    }
    return silent_[i];
}

void MusicTracks::waitAll() {
    for (int i = 0; i < size(); ++i) get(i, true);
}

}  // namespace aw
