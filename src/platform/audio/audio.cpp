#include "platform/audio/audio.h"

#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <system_error>

#include "platform/audio/mixer_library.h"
#include "platform/audio/music_feed.h"
#include "platform/core/engine.h"
#include "platform/io/log.h"

namespace platform {

namespace {

constexpr int kFirstChannels = 64;  // many explosions and shots overlap in a busy second
constexpr int kMostChannels = 256;  // grown in steps of 32 when every channel sounds
// A sound asked for while the output opens still starts when it opens this long after.
constexpr double kLateStart = 0.25;

// Which opening of the mixer is live (0 = none): clips remake their chunk for a new one.
uint64_t mixerOpening = 0;
uint64_t mixerOpenings = 0;

std::unique_ptr<AudioDevice>& fallbackDevice() {
    static std::unique_ptr<AudioDevice> device;
    return device;
}

float gainOf(float volume, float scale, bool mute) {
    return mute ? 0.f : std::clamp(volume * scale, 0.f, 1.f);
}

// The channel volume of a voice at `gain`: the mixer's and the offline mix's.
int mixerVolume(float gain) {
    return static_cast<int>(std::lround(gain * kBusHeadroom * MIX_MAX_VOLUME));
}

// The master limiter of the mixer's output, on the mixer's thread after it summed the channels.
void limitOutput(void* limiter, Uint8* stream, int bytes) {
    auto* l = static_cast<Limiter*>(limiter);
    const auto frameBytes = static_cast<std::size_t>(l->channels()) * sizeof(int16_t);
    l->process(reinterpret_cast<int16_t*>(stream), static_cast<std::size_t>(bytes) / frameBytes);
}

double gameTime() {
    return Engine::exists() ? Engine::current().time().time() : 0.0;
}

}  // namespace

Limiter masterLimiter(int channels, int sampleRate) {
    Limiter::Settings settings;
    settings.makeUp = 1.f / kBusHeadroom;
    settings.ceilingDb = -1.f;
    settings.lookAhead = 0.0015;
    settings.release = 0.15;
    return Limiter(channels, sampleRate, settings);
}

// ---- clips --------------------------------------------------------------------------------

std::shared_ptr<AudioClip> AudioClip::fromPcm(std::string name, Pcm pcm) {
    return fromPcm(std::move(name), std::make_shared<const Pcm>(std::move(pcm)));
}

std::shared_ptr<AudioClip> AudioClip::fromPcm(std::string name, std::shared_ptr<const Pcm> pcm) {
    if (!pcm) throw std::invalid_argument("audio clip \"" + name + "\": no samples");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = pcm->sampleRate > 0 ? static_cast<double>(pcm->frames()) / pcm->sampleRate : 0.0;
    clip->pcm = std::move(pcm);
    return clip;
}

std::shared_ptr<AudioClip> AudioClip::fromStream(std::string name, double seconds,
                                                 std::function<std::unique_ptr<PcmReader>()> stream) {
    if (!stream) throw std::invalid_argument("audio clip \"" + name + "\": no stream");
    auto clip = std::make_shared<AudioClip>();
    clip->name = std::move(name);
    clip->length = seconds;
    clip->stream = std::move(stream);
    return clip;
}

AudioClip::~AudioClip() {
    releaseChunk();
}

void AudioClip::releaseChunk() {
    // Freeing a chunk also silences the channels that play it, before its samples go.
    if (chunk_) mixer().freeChunk(chunk_);
    chunk_ = nullptr;
    converted_.clear();
}

Mix_Chunk* AudioClip::chunk() {
    if (mixerOpening == 0 || !pcm || pcm->samples.empty()) return nullptr;
    if (chunk_ && chunkDevice_ == mixerOpening) return chunk_;
    releaseChunk();
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (!mixer().querySpec(&freq, &format, &channels)) return nullptr;
    auto* raw = reinterpret_cast<const uint8_t*>(pcm->samples.data());
    auto bytes = static_cast<Uint32>(pcm->samples.size() * sizeof(int16_t));
    SDL_AudioCVT cvt;
    int built = SDL_BuildAudioCVT(&cvt, AUDIO_S16SYS, static_cast<Uint8>(pcm->channels), pcm->sampleRate,
                                  format, static_cast<Uint8>(channels), freq);
    if (built < 0) {
        log::error("audio clip \"" + name + "\": " + SDL_GetError());
        return nullptr;
    }
    if (built == 0) {
        // Already in the device's format: the mixer reads the shared samples in place.
        chunk_ = mixer().quickLoadRaw(const_cast<uint8_t*>(raw), bytes);
    } else {
        converted_.assign(static_cast<size_t>(bytes) * static_cast<size_t>(cvt.len_mult), 0);
        std::memcpy(converted_.data(), raw, bytes);
        cvt.buf = converted_.data();
        cvt.len = static_cast<int>(bytes);
        if (SDL_ConvertAudio(&cvt) != 0) {
            log::error("audio clip \"" + name + "\": " + SDL_GetError());
            converted_.clear();
            return nullptr;
        }
        converted_.resize(static_cast<size_t>(cvt.len_cvt));
        chunk_ = mixer().quickLoadRaw(converted_.data(), static_cast<Uint32>(converted_.size()));
    }
    chunkDevice_ = mixerOpening;
    return chunk_;
}

// ---- sources ------------------------------------------------------------------------------

AudioSource::~AudioSource() {
    if (AudioDevice* d = AudioDevice::ifOpen()) d->stopAllOf(key());
}

uint64_t AudioSource::key() const {
    Handle h = handle();
    return (static_cast<uint64_t>(h.index) << 32) | h.generation;
}

void AudioSource::setVolume(float v) {
    volume_ = std::clamp(v, 0.f, 1.f);
    if (AudioDevice* d = AudioDevice::ifOpen()) d->setSourceGain(key(), volume_, mute_);
}

void AudioSource::setMute(bool m) {
    mute_ = m;
    if (AudioDevice* d = AudioDevice::ifOpen()) d->setSourceGain(key(), volume_, mute_);
}

void AudioSource::play() {
    if (!clip || !isActiveAndEnabled()) return;
    AudioDevice& d = AudioDevice::get();
    if (voice_) d.stopVoice(voice_);
    voice_ = d.startVoice(key(), gameObject().name(), clip, false, loop, volume_, 1.f, mute_);
}

void AudioSource::playOneShot(const std::shared_ptr<AudioClip>& c, float volumeScale) {
    if (!c) throw std::invalid_argument("playOneShot on \"" + gameObject().name() + "\" without a clip");
    if (!isActiveAndEnabled()) return;
    AudioDevice::get().startVoice(key(), gameObject().name(), c, true, false, volume_, volumeScale, mute_);
}

void AudioSource::stop() {
    AudioDevice& d = AudioDevice::get();
    d.recordStop(clip ? clip->name : std::string(), gameObject().name(), volume_, mute_);
    if (voice_) d.stopVoice(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    AudioDevice* d = AudioDevice::ifOpen();
    return voice_ != 0 && d && d->voicePlaying(voice_);
}

void AudioSource::onDisable() {
    if (AudioDevice* d = AudioDevice::ifOpen()) d->stopAllOf(key());
    voice_ = 0;
}

// ---- the device ---------------------------------------------------------------------------

AudioDevice* AudioDevice::current_ = nullptr;

namespace {
// Takes in the opened output once a frame, before the frame's behaviours ask for sounds.
// The output starts opening in the second frame, once the first is on screen: the libraries
// and the sound card the opening loads and probes would otherwise compete with the first frame.
struct OutputWatcher : Subsystem {
    explicit OutputWatcher(AudioDevice& d) : device(d) {}
    void input() override {
        if (++frames == 2) device.beginOpening();
        device.finishOpening();
        device.feedMusic();
    }
    AudioDevice& device;
    int frames = 0;
};
}  // namespace

AudioDevice::AudioDevice(AudioBackend backend, Engine* engine, OutputOpener opener)
    : backend_(backend), engine_(engine) {
    if (current_ && current_ == fallbackDevice().get()) fallbackDevice().reset();
    if (current_) throw std::logic_error("an audio device is already open");
    if (backend_ == AudioBackend::Mixer) startMixer(std::move(opener));
    current_ = this;
    if (opening_) {
        if (engine) {
            watcher_ = std::make_unique<OutputWatcher>(*this);
            engine->addSubsystem(watcher_.get());
        } else {
            beginOpening();
        }
    }
    if (engine) {
        engine->addReportField("audio", [](nlohmann::json& out) {
            AudioDevice* d = AudioDevice::ifOpen();
            if (!d) {
                out = nullptr;
                return;
            }
            out = {{"backend", d->backend() == AudioBackend::Mixer ? "mixer" : "silent"},
                   {"starts", d->startCount()},
                   {"one_shots", d->oneShotCount()},
                   {"stops", d->stopCount()},
                   {"paused", d->paused()}};
        });
    }
}

AudioDevice::~AudioDevice() {
    if (watcher_) engine_->removeSubsystem(watcher_.get());
    if (open_) {
        // The opening never started: there is nothing to open only to close it again.
        open_ = nullptr;
        opening_ = false;
        backend_ = AudioBackend::Silent;
    }
    if (opening_) {
        // The worker is still opening the output: it is waited for, but the sounds that wait
        // for it are not started only to be halted at once (a blip as the game closes).
        if (opener_.joinable()) opener_.join();
        opening_ = false;
        if (!openFailure_.empty()) backend_ = AudioBackend::Silent;
    }
    if (backend_ == AudioBackend::Mixer) {
        stopFeed();
        mixer().haltChannel(-1);
        if (outputLimiter_) mixer().setPostMix(nullptr, nullptr);
        mixer().closeAudio();
        mixerOpening = 0;
    }
    if (audioSystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    if (current_ == this) current_ = nullptr;
}

// The opening waits for beginOpening: SDL's audio system is started there, on the game thread
// (a millisecond or two), and the output is opened on the worker, nothing else touching the mixer
// until `opened_` is set.
void AudioDevice::startMixer(OutputOpener opener) {
    opening_ = true;
    open_ = [this, opener = std::move(opener)] {
        try {
            openFailure_ = opener();
        } catch (const std::exception& e) {
            openFailure_ = e.what();
        }
        opened_.store(true, std::memory_order_release);
    };
}

void AudioDevice::beginOpening() {
    if (!open_) return;
    auto open = std::move(open_);
    open_ = nullptr;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        log::error(std::string("audio: no sound, the audio system did not start: ") + SDL_GetError());
        opening_ = false;
        backend_ = AudioBackend::Silent;  // the sounds go on by the frame clock
        return;
    }
    audioSystem_ = true;
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    open();  // the browser build has no threads: opened here, after the first frame
#else
    try {
        opener_ = std::thread(open);
    } catch (const std::system_error&) {
        open();  // no thread to be had: opened here
    }
#endif
}

std::string AudioDevice::openMixerOutput() {
    std::string failure;
    const MixerLibrary* m = loadMixerLibrary(failure);
    if (!m) return "SDL2_mixer could not be loaded: " + failure;
    if (m->openAudio(kDefaultSampleRate, AUDIO_S16SYS, 2, 1024) != 0) return SDL_GetError();
    return {};
}

void AudioDevice::finishOpening(bool wait) {
    if (!opening_) return;
    if (wait) beginOpening();
    if (!opening_ || (!wait && !opened_.load(std::memory_order_acquire))) return;
    if (opener_.joinable()) opener_.join();
    prune();  // by the waiting books: a sound asked for too long ago does not start late
    opening_ = false;
    if (!openFailure_.empty()) {
        // The audio system stays up until the device closes: stopping it waits for its
        // threads, a tenth of a second in the middle of a frame.
        log::error("audio: no sound, the audio device did not open: " + openFailure_);
        backend_ = AudioBackend::Silent;  // the sounds go on by the frame clock
        return;
    }
    channelVoice_.assign(static_cast<size_t>(mixer().allocateChannels(kFirstChannels)), 0);
    mixerOpening = ++mixerOpenings;
    int freq = 0, channels = 0;
    Uint16 format = 0;
    if (mixer().querySpec(&freq, &format, &channels) && format == AUDIO_S16SYS && channels >= 1 &&
        channels <= 8) {
        outputRate_ = freq;
        outputChannels_ = channels;
        outputLimiter_ = std::make_unique<Limiter>(masterLimiter(channels, freq));
        mixer().setPostMix(limitOutput, outputLimiter_.get());
    } else {
        log::error("audio: the output is not 16-bit, up to 8 channels: it plays without its limiter");
    }
    // The sounds asked for meanwhile, in the order they were asked for.
    std::vector<Voice> waiting = std::move(voices_);
    voices_.clear();
    for (Voice& v : waiting)
        if (sound(v)) voices_.push_back(std::move(v));
}

AudioDevice& AudioDevice::get() {
    if (!current_) fallbackDevice() = std::make_unique<AudioDevice>(AudioBackend::Silent);
    return *current_;
}

AudioDevice* AudioDevice::ifOpen() {
    return current_;
}

double AudioDevice::clock() const {
    if (paused_) return pausedAt_ - pausedTotal_;
    double now = Engine::exists() ? Engine::current().time().unscaledTime() : 0.0;
    return now - pausedTotal_;
}

void AudioDevice::record(AudioEvent::Kind kind, const std::string& clip, const std::string& source,
                         float volume, bool mute) {
    switch (kind) {
        case AudioEvent::Kind::Start:
            ++starts_;
            break;
        case AudioEvent::Kind::OneShot:
            ++oneShots_;
            break;
        case AudioEvent::Kind::Stop:
            ++stops_;
            break;
    }
    if (events_.size() >= kRecordedEvents) events_.pop_front();
    events_.push_back({kind, clip, source, volume, mute, gameTime()});
}

int AudioDevice::freeChannel() {
    for (size_t ch = 0; ch < channelVoice_.size(); ++ch)
        if (channelVoice_[ch] == 0 || !mixer().playing(static_cast<int>(ch))) return static_cast<int>(ch);
    if (channelVoice_.size() >= kMostChannels) return -1;
    int first = static_cast<int>(channelVoice_.size());
    int now = mixer().allocateChannels(first + 32);
    channelVoice_.resize(static_cast<size_t>(now), 0);
    return now > first ? first : -1;
}

uint64_t AudioDevice::startVoice(uint64_t source, const std::string& sourceName,
                                 const std::shared_ptr<AudioClip>& c, bool oneShot, bool loop, float volume,
                                 float scale, bool mute) {
    finishOpening();
    catchUp();
    prune();
    record(oneShot ? AudioEvent::Kind::OneShot : AudioEvent::Kind::Start, c->name, sourceName, volume * scale,
           mute);
    Voice v;
    v.id = nextVoice_++;
    v.source = source;
    v.sourceName = sourceName;
    v.clip = c;
    v.oneShot = oneShot;
    v.loop = loop;
    v.scale = scale;
    v.gain = gainOf(volume, scale, mute);
    v.startClock = clock();
    if (offline_ && c->stream) v.reader = c->stream();
    if (mixing() && !sound(v)) return 0;
    voices_.push_back(std::move(v));
    return voices_.back().id;
}

// Starts the voice on a free channel of the open mixer; false when it cannot sound.
bool AudioDevice::sound(Voice& v) {
    if (v.clip->stream) return soundStream(v);
    Mix_Chunk* chunk = v.clip->chunk();
    int ch = chunk ? freeChannel() : -1;
    if (ch < 0) return false;  // nothing to play, or every channel busy: the sound is dropped
    // The channel is idle, so its volume is set before a single sample of this sound mixes.
    mixer().volume(ch, mixerVolume(v.gain));
    if (mixer().playChannelTimed(ch, chunk, v.loop ? -1 : 0, -1) < 0) return false;
    if (paused_) mixer().pause(ch);
    channelVoice_[static_cast<size_t>(ch)] = v.id;
    v.channel = ch;
    return true;
}

// A streamed clip plays through the mixer's music hook, its samples made on the feed's thread.
bool AudioDevice::soundStream(Voice& v) {
    stopFeed();
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    constexpr bool kThreads = false;  // the browser build has no threads: filled once a frame
#else
    constexpr bool kThreads = true;
#endif
    const uint64_t frames = v.loop ? 0 : std::max<uint64_t>(1, framesFor(v.clip->length, kDefaultSampleRate));
    try {
        feed_ = std::make_unique<MusicFeed>(v.clip->stream(), frames, kDefaultSampleRate, outputChannels_,
                                            outputRate_, mixerVolume(v.gain), kThreads);
    } catch (const std::exception& e) {
        log::error("audio: \"" + v.clip->name + "\" cannot be played: " + e.what());
        return false;
    }
    if (paused_) feed_->setPaused(true);
    mixer().hookMusic(MusicFeed::hook, feed_.get());
    feedVoice_ = v.id;
    v.channel = -1;
    return true;
}

void AudioDevice::stopFeed() {
    if (!feed_) return;
    // Once the hook is taken away the mixer's thread no longer reads the feed (SDL2_mixer changes
    // its hook under the audio lock).
    mixer().hookMusic(nullptr, nullptr);
    if (feed_->shortfalls() > 0)
        log::error("audio: the music ran short by " + std::to_string(feed_->shortfalls()) + " frames");
    feed_.reset();
    feedVoice_ = 0;
}

void AudioDevice::feedMusic() {
    if (feed_ && !feed_->threaded()) {
        try {
            feed_->fill();
        } catch (const std::exception& e) {
            log::error(std::string("audio: the music stops: ") + e.what());
            stopFeed();
        }
    }
}

bool AudioDevice::playing(const Voice& v) const {
    if (mixing() && v.clip->stream) return feed_ && feedVoice_ == v.id && !feed_->finished();
    if (mixing())
        return v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == v.id &&
               mixer().playing(v.channel);
    // The frame clock is a sum of frame times: a microsecond of slack lets a clip of whole frames
    // end exactly in the frame its length is reached.
    const double played = clock() - v.startClock;
    if (opening_ && played <= kLateStart) return true;  // waits for the output to open
    return v.loop ? v.clip->length > 0.0 : played < v.clip->length - 1e-6;
}

void AudioDevice::halt(Voice& v) {
    if (mixing() && v.clip->stream) {
        if (feedVoice_ == v.id) stopFeed();
        return;
    }
    if (mixing() && v.channel >= 0 && channelVoice_[static_cast<size_t>(v.channel)] == v.id) {
        mixer().haltChannel(v.channel);
        channelVoice_[static_cast<size_t>(v.channel)] = 0;
    }
}

void AudioDevice::prune() {
    voices_.erase(std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return !playing(v); }),
                  voices_.end());
    // A streamed clip that has played out lets its samples' maker go.
    if (feed_ &&
        std::none_of(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.id == feedVoice_; }))
        stopFeed();
}

void AudioDevice::stopVoice(uint64_t voice) {
    catchUp();
    for (auto it = voices_.begin(); it != voices_.end(); ++it)
        if (it->id == voice) {
            halt(*it);
            voices_.erase(it);
            return;
        }
}

void AudioDevice::stopAllOf(uint64_t source) {
    catchUp();
    for (Voice& v : voices_)
        if (v.source == source) halt(v);
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [&](const Voice& v) { return v.source == source; }),
        voices_.end());
}

bool AudioDevice::voicePlaying(uint64_t voice) {
    finishOpening();
    for (auto it = voices_.begin(); it != voices_.end(); ++it) {
        if (it->id != voice) continue;
        if (playing(*it)) return true;
        if (it->clip->stream) {
            // A streamed clip that has played out lets go of what makes its samples at once (its
            // last samples mixed first), not at the next start.
            catchUp();
            if (feedVoice_ == voice) stopFeed();
            voices_.erase(it);
        }
        return false;
    }
    return false;
}

void AudioDevice::setSourceGain(uint64_t source, float volume, bool mute) {
    catchUp();
    for (Voice& v : voices_) {
        if (v.source != source) continue;
        v.gain = gainOf(volume, v.scale, mute);
        if (mixing() && v.clip->stream) {
            if (feedVoice_ == v.id) feed_->setVolume(mixerVolume(v.gain));
        } else if (mixing() && playing(v)) {
            mixer().volume(v.channel, mixerVolume(v.gain));
        }
    }
}

void AudioDevice::recordStop(const std::string& clip, const std::string& sourceName, float volume,
                             bool mute) {
    record(AudioEvent::Kind::Stop, clip, sourceName, volume, mute);
}

std::vector<VoiceInfo> AudioDevice::voices() const {
    std::vector<VoiceInfo> out;
    for (const Voice& v : voices_)
        if (playing(v)) out.push_back({v.clip->name, v.sourceName, v.oneShot, v.gain});
    return out;
}

void AudioDevice::pauseAll() {
    if (paused_) return;
    catchUp();
    pausedAt_ = Engine::exists() ? Engine::current().time().unscaledTime() : 0.0;
    paused_ = true;
    if (mixing()) mixer().pause(-1);
    if (feed_) feed_->setPaused(true);
}

void AudioDevice::resumeAll() {
    if (!paused_) return;
    catchUp();
    double now = Engine::exists() ? Engine::current().time().unscaledTime() : 0.0;
    pausedTotal_ += std::max(0.0, now - pausedAt_);
    paused_ = false;
    if (mixing()) mixer().resume(-1);
    if (feed_) feed_->setPaused(false);
}

// ---- the offline mix ----------------------------------------------------------------------

struct AudioDevice::OfflineMix {
    Limiter limiter = masterLimiter(2, kDefaultSampleRate);
    std::vector<int16_t> out;  // interleaved stereo, limited (with a file: not written yet)
    double startedAt = 0.0;    // unscaled time of the first frame mixed
    std::FILE* file = nullptr;
    bool toFile = false, failed = false;
    int error = 0;                // errno of the first failure to open or write the file
    uint64_t written = 0;         // frames in the file
    std::vector<int16_t> stream;  // a streamed clip's frames on their way into the mix
    std::string bytes;            // little-endian, on their way to the file
    ~OfflineMix() {
        if (file) std::fclose(file);
    }
};

namespace {

// Adds `frames` frames of `pcm` from frame `from` into `out` at channel volume `volume`, as
// SDL2_mixer adds a channel (SDL_MixAudioFormat): each sample scaled by volume / 128, rounded
// towards zero, and the sum held in 16 bits. A looping clip wraps; frames past a clip's end add
// nothing. Clips at another rate are stepped through at theirs.
void addVoice(std::vector<int16_t>& out, std::size_t at, std::size_t frames, const Pcm& pcm, uint64_t from,
              bool loop, int volume) {
    const std::size_t clipFrames = pcm.frames();
    if (clipFrames == 0 || volume <= 0) return;
    const int ch = pcm.channels;
    for (std::size_t i = 0; i < frames; ++i) {
        uint64_t f = from + i;
        if (pcm.sampleRate != kDefaultSampleRate)
            f = f * static_cast<uint64_t>(pcm.sampleRate) / static_cast<uint64_t>(kDefaultSampleRate);
        if (f >= clipFrames) {
            if (!loop) return;
            f %= clipFrames;
        }
        const int16_t* src = &pcm.samples[static_cast<std::size_t>(f) * static_cast<std::size_t>(ch)];
        for (int c = 0; c < 2; ++c) {
            int16_t& dst = out[(at + i) * 2 + static_cast<std::size_t>(c)];
            dst = mixedSample(dst, src[ch > 1 ? c : 0], volume);
        }
    }
}

// The same for a streamed clip, read from `reader` (at its `from`-th frame) in pieces of `scratch`:
// a clip that ends adds nothing past its `clipFrames`. Read even when silent, so that it keeps its place.
void addStream(std::vector<int16_t>& out, std::size_t at, std::size_t frames, PcmReader& reader,
               uint64_t from, uint64_t clipFrames, bool loop, int volume, std::vector<int16_t>& scratch) {
    constexpr std::size_t kPiece = 4096;
    if (!loop)
        frames =
            static_cast<std::size_t>(std::min<uint64_t>(frames, from < clipFrames ? clipFrames - from : 0));
    for (std::size_t done = 0; done < frames;) {
        const std::size_t n = std::min(kPiece, frames - done);
        scratch.resize(n * 2);
        reader.read(scratch.data(), n);
        for (std::size_t i = 0; i < n * 2; ++i) {
            int16_t& dst = out[(at + done) * 2 + i];
            dst = mixedSample(dst, scratch[i], std::max(0, volume));
        }
        done += n;
    }
}

}  // namespace

void AudioDevice::startOfflineMix(const std::string& file) {
    if (backend_ == AudioBackend::Mixer) throw std::logic_error("the offline mix is for the silent backend");
    if (offline_) return;
    offline_ = std::make_unique<OfflineMix>();
    offline_->startedAt = Engine::exists() ? Engine::current().time().unscaledTime() : 0.0;
    if (!file.empty()) {
        offline_->toFile = true;
        errno = 0;
        offline_->file = std::fopen(file.c_str(), "wb");
        offline_->failed = offline_->file == nullptr;
        if (offline_->failed) offline_->error = errno;
    }
    for (Voice& v : voices_)
        if (v.clip->stream && !v.reader) v.reader = v.clip->stream();
}

int AudioDevice::offlineMixError() const {
    return offline_ ? offline_->error : 0;
}

bool AudioDevice::finishOfflineMix() {
    if (!offline_) throw std::logic_error("the device does not mix offline");
    catchUp();
    if (!offline_->file) return !offline_->failed;
    errno = 0;
    const bool closed = std::fclose(offline_->file) == 0;
    offline_->file = nullptr;
    if (!closed && !offline_->failed) offline_->error = errno;
    offline_->failed = offline_->failed || !closed;
    return !offline_->failed;
}

void AudioDevice::catchUp() {
    if (!offline_) return;
    const double now = Engine::exists() ? Engine::current().time().unscaledTime() : 0.0;
    const std::size_t target = framesFor(now - offline_->startedAt, kDefaultSampleRate);
    std::vector<int16_t>& out = offline_->out;
    const std::size_t at = out.size() / 2;
    if (target <= offline_->written + at) return;
    const std::size_t frames = static_cast<std::size_t>(target - offline_->written) - at;
    out.resize((at + frames) * 2, 0);
    if (!paused_)
        for (Voice& v : voices_) {
            if (v.clip->pcm) addVoice(out, at, frames, *v.clip->pcm, v.mixed, v.loop, mixerVolume(v.gain));
            if (v.reader)
                addStream(out, at, frames, *v.reader, v.mixed, framesFor(v.clip->length, kDefaultSampleRate),
                          v.loop, mixerVolume(v.gain), offline_->stream);
            v.mixed += frames;
        }
    offline_->limiter.process(&out[at * 2], frames);
    if (!offline_->toFile) return;
    // To the file as it is made: only this frame's samples are held.
    std::string& bytes = offline_->bytes;
    bytes.clear();
    for (int16_t s : out) {
        const auto u = static_cast<uint16_t>(s);
        bytes.push_back(static_cast<char>(u & 0xff));
        bytes.push_back(static_cast<char>(u >> 8));
    }
    errno = 0;
    if (offline_->file && std::fwrite(bytes.data(), 1, bytes.size(), offline_->file) != bytes.size()) {
        if (!offline_->failed) offline_->error = errno;
        offline_->failed = true;
    }
    offline_->written += out.size() / 2;
    out.clear();
}

const std::vector<int16_t>& AudioDevice::offlineMix() {
    if (!offline_) throw std::logic_error("the device does not mix offline");
    catchUp();
    return offline_->out;
}

}  // namespace platform
