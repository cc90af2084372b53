#pragma once
// Sound: clips made from synthesised PCM, audio sources attached to scene objects, and the one
// audio device of the process that mixes them.
//
// The device has two backends. The mixer backend plays through SDL2_mixer. The silent backend
// plays nothing (headless runs and tests) but keeps the same books: every start, one-shot and
// stop is recorded with its clip, source, volume, mute flag and game time, and a clip counts as
// playing until its length has passed on the frame clock, so that music moves on to its next
// track headless exactly as it does with sound.
//
// The mixer backend opens its output on a worker thread (loading SDL2_mixer, finding and opening
// a sound card can take a tenth of a second or more), started once the engine's first frame is
// done, so that the first frame neither waits for it nor competes with it. Until the output
// is open the device keeps the silent backend's books, a sound asked for meanwhile counting as
// playing for its length on the frame clock and for at least a quarter of a second; once the
// output opens, the sounds that still count as playing start from their beginning. An output
// that does not open leaves the silent backend, with a log line.
//
// The mix: every voice is summed at its gain times kBusHeadroom (so that a pile-up of loud sounds
// does not overflow the 16-bit sum), and the sum goes through the master limiter (limiter.h),
// which brings it back up by the same amount and holds it under -1 dBFS: the output never
// reaches full scale, whatever plays at once. The mixer's output runs it in SDL2_mixer's
// post-mix hook, on the mixer's thread.
//
// Headless, the silent backend can also mix what it plays offline (startOfflineMix), through the
// same gains and the same limiter, summed as SDL2_mixer sums its channels, in step with the frame
// clock: the same run gives the same samples, as fast as the frames run.
//
// Everything else here runs on the game thread. Whether a sound has ended is asked of the mixer
// when the game asks (isPlaying), never through the mixer's callbacks, which run on its own thread.
#include <atomic>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/limiter.h"
#include "platform/audio/synth.h"
#include "platform/core/object.h"

struct Mix_Chunk;

namespace platform {

class Engine;
class MusicFeed;
class Subsystem;

// A sound: its name, its samples (shared, never copied) and its length. A clip too long to hold
// (a music track) has no samples but a stream: each reader it opens makes the clip's frames from
// its start as they are read, 44.1 kHz stereo; the mixer plays it through its music hook (one
// streamed clip at a time: starting another stops the one before), the offline mix reads it as it
// mixes.
struct AudioClip {
    std::string name;
    std::shared_ptr<const Pcm> pcm;
    double length = 0.0;  // seconds
    std::function<std::unique_ptr<PcmReader>()> stream;

    static std::shared_ptr<AudioClip> fromPcm(std::string name, Pcm pcm);
    static std::shared_ptr<AudioClip> fromPcm(std::string name, std::shared_ptr<const Pcm> pcm);
    static std::shared_ptr<AudioClip> fromStream(std::string name, double seconds,
                                                 std::function<std::unique_ptr<PcmReader>()> stream);

    AudioClip() = default;
    AudioClip(const AudioClip&) = delete;
    AudioClip& operator=(const AudioClip&) = delete;
    ~AudioClip();

    // The mixer's chunk for this clip, made on first use for the open mixer's format (converted
    // when the device runs at another rate or channel count). nullptr when no mixer is open.
    Mix_Chunk* chunk();

  private:
    Mix_Chunk* chunk_ = nullptr;
    uint64_t chunkDevice_ = 0;        // the mixer opening the chunk was made for
    std::vector<uint8_t> converted_;  // samples in the device's format, when it differs
    void releaseChunk();
};

// Plays sounds for its scene object: its own clip (play / stop / isPlaying) and any number of
// overlapping one-shots. Volume and mute act at once on everything the source is playing. As
// in the common engines, a source that is disabled or on an inactive object does not start
// sounds, and disabling or destroying it silences what it plays.
class AudioSource : public Component {
  public:
    std::shared_ptr<AudioClip> clip;
    bool loop = false;  // the own clip repeats until stopped (read when it starts)

    ~AudioSource() override;

    float volume() const { return volume_; }
    // Clamped to [0, 1].
    void setVolume(float v);
    bool mute() const { return mute_; }
    void setMute(bool m);

    // Starts the own clip from its beginning, cutting the previous start short. No clip: nothing.
    void play();
    // Plays `c` once at volume() * volumeScale, on a voice of its own, over whatever else sounds.
    void playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale = 1.f);
    // Stops the own clip. One-shots already started play on to their end.
    void stop();
    // The own clip is sounding (one-shots do not count).
    bool isPlaying() const;

    void onDisable() override;

  private:
    uint64_t key() const;
    float volume_ = 1.f;
    bool mute_ = false;
    uint64_t voice_ = 0;  // the device's voice of the own clip; 0 = none
};

enum class AudioBackend { Silent, Mixer };

// One recorded action of a source.
struct AudioEvent {
    enum class Kind { Start, OneShot, Stop };
    Kind kind = Kind::Start;
    std::string clip;    // the clip's name ("" for a stop without a clip)
    std::string source;  // the source's object name
    float volume = 1.f;  // source volume, times the one-shot's scale
    bool mute = false;
    double time = 0.0;  // game time
};

// A voice that is sounding now.
struct VoiceInfo {
    std::string clip;
    std::string source;
    bool oneShot = false;
    float gain = 0.f;  // what is applied now: 0 while muted
};

// What every voice is summed at, beside its own gain; the master limiter's make-up gain undoes it.
constexpr float kBusHeadroom = 0.5f;
// The master limiter of the mix, for `channels` at `sampleRate`.
Limiter masterLimiter(int channels, int sampleRate);

class AudioDevice {
  public:
    // Opens the process's device. The mixer backend falls back to the silent one (with a log
    // line) when no audio output can be opened. With an engine, the engine's report gets a field
    // "audio" with the backend and the counts of starts, one-shots and stops.
    // Opens the mixer's output, on the worker thread: "" once it is open, else what failed.
    using OutputOpener = std::function<std::string()>;
    // SDL2_mixer's own opening: 44.1 kHz, 16-bit stereo.
    static std::string openMixerOutput();

    // With an engine, the device also looks once a frame whether its output has opened.
    explicit AudioDevice(AudioBackend backend, Engine* engine = nullptr,
                         OutputOpener opener = openMixerOutput);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // The open device. When none was opened, a silent one is opened on first use (and gives
    // way to a device opened later).
    static AudioDevice& get();
    static AudioDevice* ifOpen();

    // The mixer while its output is still opening, the silent backend if it did not open.
    AudioBackend backend() const { return backend_; }
    // The mixer's output is still being opened on the worker thread.
    bool opening() const { return opening_; }
    // Starts opening the output on the worker, if it has not started yet. A device with an
    // engine starts in the engine's second frame; one without, at once.
    void beginOpening();
    // Takes in the opened output (or its failure) if it is ready, and starts the sounds that
    // wait for it; with `wait`, starts the opening if need be and waits for it first.
    void finishOpening(bool wait = false);

    // What the sources did, oldest first. The record is for checking the latest seconds of play:
    // it keeps the latest kRecordedEvents (a few minutes of a busy game), so that a long run's
    // memory stays flat; the counts cover the whole life of the device.
    static constexpr size_t kRecordedEvents = 256;
    const std::deque<AudioEvent>& events() const { return events_; }
    void clearEvents() { events_.clear(); }
    uint64_t startCount() const { return starts_; }
    uint64_t oneShotCount() const { return oneShots_; }
    uint64_t stopCount() const { return stops_; }
    std::vector<VoiceInfo> voices() const;

    // The app went to the background / came back: everything holds and then carries on.
    void pauseAll();
    void resumeAll();
    bool paused() const { return paused_; }

    // Whether sound can be heard at all yet. A phone's browser keeps the page silent until the
    // player first touches it (the page says when: page_sound_allowed); until then there is no
    // point in making music. Always true elsewhere.
    static bool heardYet() { return heardYet_; }
    static void setHeardYet(bool heard) { heardYet_ = heard; }

    // Headless (the silent backend): from now on, mix what plays offline, 44.1 kHz 16-bit stereo,
    // interleaved, one frame of output per frame-clock frame time. Throws on the mixer backend.
    // With a file, the mix goes to it as it is made (raw, little-endian, as the disk audio driver
    // writes), and only what is not written yet is held.
    void startOfflineMix(const std::string& file = {});
    bool mixesOffline() const { return offline_ != nullptr; }
    // The offline mix up to the current game frame (the limiter's 1.5 ms latency aside); with a
    // file, what of it is not written yet.
    const std::vector<int16_t>& offlineMix();
    // With a file: writes the mix up to the current frame and closes the file; false when it could
    // not be opened or written.
    bool finishOfflineMix();
    // The errno of the first failure to open or write the offline mix's file (0: none, or unknown).
    int offlineMixError() const;
    // Tops up the streamed clip's samples where no thread of its own does (once a frame).
    void feedMusic();
    // The sounds' samples are heard or mixed: music must be made, not only timed.
    bool playsSamples() const { return backend_ == AudioBackend::Mixer || offline_ != nullptr; }

    // ---- for AudioSource ----------------------------------------------------------------
    uint64_t startVoice(uint64_t source, const std::string& sourceName, const std::shared_ptr<AudioClip>& c,
                        bool oneShot, bool loop, float volume, float scale, bool mute);
    void stopVoice(uint64_t voice);
    void stopAllOf(uint64_t source);
    bool voicePlaying(uint64_t voice);
    void setSourceGain(uint64_t source, float volume, bool mute);
    void recordStop(const std::string& clip, const std::string& sourceName, float volume, bool mute);

  private:
    struct Voice {
        uint64_t id = 0;
        uint64_t source = 0;
        std::string sourceName;
        std::shared_ptr<AudioClip> clip;
        bool oneShot = false;
        bool loop = false;
        float scale = 1.f;
        float gain = 0.f;
        double startClock = 0.0;            // silent backend
        int channel = -1;                   // mixer backend
        uint64_t mixed = 0;                 // offline mix: frames of the clip mixed so far
        std::unique_ptr<PcmReader> reader;  // offline mix of a streamed clip
    };
    struct OfflineMix;
    bool playing(const Voice& v) const;
    // Whether the mixer sounds the voices (its output is open).
    bool mixing() const { return backend_ == AudioBackend::Mixer && !opening_; }
    bool sound(Voice& v);
    bool soundStream(Voice& v);
    void stopFeed();
    void halt(Voice& v);
    void prune();
    void record(AudioEvent::Kind kind, const std::string& clip, const std::string& source, float volume,
                bool mute);
    double clock() const;
    int freeChannel();
    void startMixer(OutputOpener opener);
    // Offline mix: mixes what sounds up to the current frame (before anything changes what sounds).
    void catchUp();

    static AudioDevice* current_;
#ifdef __EMSCRIPTEN__
    static inline bool heardYet_ = false;
#else
    static inline bool heardYet_ = true;
#endif

    AudioBackend backend_;
    std::deque<AudioEvent> events_;
    uint64_t starts_ = 0, oneShots_ = 0, stops_ = 0;
    std::vector<Voice> voices_;
    std::vector<uint64_t> channelVoice_;  // mixer: the voice last started on each channel
    uint64_t nextVoice_ = 1;
    bool paused_ = false;
    double pausedAt_ = 0.0, pausedTotal_ = 0.0;

    // The opening of the mixer's output on the worker: what it found is read by the game thread
    // once `opened_` is set.
    bool audioSystem_ = false;  // SDL's audio system was started for the mixer
    bool opening_ = false;
    std::function<void()> open_;  // the opening, until it is started on the worker
    std::thread opener_;
    std::atomic<bool> opened_{false};
    std::string openFailure_;
    Engine* engine_ = nullptr;
    std::unique_ptr<Subsystem> watcher_;
    std::unique_ptr<Limiter> outputLimiter_;  // runs on the mixer's thread once installed
    std::unique_ptr<MusicFeed> feed_;         // the streamed clip sounding, read by the mixer's hook
    uint64_t feedVoice_ = 0;
    int outputRate_ = kDefaultSampleRate, outputChannels_ = 2;
    std::unique_ptr<OfflineMix> offline_;
};

}  // namespace platform
