#pragma once
// The game's music tracks, synthesised while the game already runs. A track takes tens of
// milliseconds to make, so none is made before the first frame: from the first request on, a
// worker thread makes them one after another (the one asked for first), and the music starts as
// soon as its track is ready. Where there are no threads (the browser build) a track asked for
// is made on the main thread a slice at a time, a few milliseconds at each request (once a frame),
// so that no frame waits long for one.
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
        // The same track made a slice at a time, where there is no worker (optional: without
        // it `make` makes it whole at the second request).
        std::function<platform::LoopRender()> render{};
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
    // Blocks until every track is made.
    void waitAll();

  private:
    void work();
    void makeNow(size_t index);
    void makeSlice(size_t index);
    void store(size_t index, std::shared_ptr<platform::AudioClip> clip, const std::string& failure);
    void startWorker();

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
