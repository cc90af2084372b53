#pragma once
// The game's music tracks, synthesised while the game already runs. A track is made only when it is
// asked for, never before the first frame: a worker thread makes the one asked for, and the music
// starts as soon as it is ready. Where there are no threads (the browser build) a track asked for
// is made on the main thread a slice at a time, a few milliseconds at each request (once a frame),
// so that no frame waits long for one.
// A track with a plan (`render`) is made as its plan: its notes and the measures of its loop, a
// tenth of a second's work; its clip makes the samples from the plan as they play, so that no track
// is ever held whole. One such plan is held at a time: asking for another lets the one before go
// once it has played out.
// A device that plays nothing needs only a track's name and length: silentClip() gives them at
// once and makes nothing.
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/audio.h"
#include "platform/audio/synth.h"

namespace aw {

class MusicTracks {
  public:
    struct Track {
        std::string name;
        std::function<platform::Pcm()> make;  // must be safe to run on another thread
        double seconds = 0.0;                 // the length of what `make` makes
        // The track's plan made a slice at a time (optional: without it `make` makes the track whole,
        // where there is no worker at the second request). With it, `make` is not called.
        std::function<platform::LoopRender()> render{};
        // Works the length out when it is first needed, in place of `seconds` (optional: a
        // track's length may cost composing it, which the start need not wait for).
        std::function<double()> length{};
    };
    explicit MusicTracks(std::vector<Track> tracks);
    ~MusicTracks();
    MusicTracks(const MusicTracks&) = delete;
    MusicTracks& operator=(const MusicTracks&) = delete;

    // The game's own tracks, shared by every audio manager of the process.
    static std::shared_ptr<MusicTracks> game();

    int size() const { return static_cast<int>(tracks_.size()); }
    const std::string& name(int index) const { return tracks_.at(static_cast<size_t>(index)).name; }
    // Track `index` when it is made, else nullptr (and it is made next). With `wait`, blocks
    // until it is made (for runs where nothing is heard and every frame must repeat exactly).
    std::shared_ptr<platform::AudioClip> get(int index, bool wait = false);
    bool ready(int index) const;
    // Track `index` as a clip of its name and length without samples, for a silent device.
    std::shared_ptr<platform::AudioClip> silentClip(int index);
    // Blocks until every track is made (one after another: only the last one's plan is then held).
    void waitAll();

  private:
    void work();
    void makeNow(size_t index);
    void makeSlice(size_t index);
    void store(size_t index, std::shared_ptr<platform::AudioClip> clip, const std::string& failure);
    void startWorker();
    std::shared_ptr<platform::AudioClip> streamed(size_t index,
                                                  std::shared_ptr<const platform::LoopPlan> plan);

    std::vector<Track> tracks_;
    std::vector<std::shared_ptr<platform::AudioClip>> clips_;
    std::vector<std::shared_ptr<platform::AudioClip>> silent_;
    std::vector<std::string> failures_;
    mutable std::mutex mutex_;
    std::condition_variable changed_;
    int wanted_ = -1;
    bool stopping_ = false;
    bool threaded_ = false;
    std::thread worker_;
    std::optional<platform::LoopRender> slicing_;  // the track being made without a worker
    size_t slicingIndex_ = 0;
};

}  // namespace aw
