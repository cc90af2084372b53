#include "platform/audio/audio.h"

#include <SDL.h>

#include "platform/audio/music_feed.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <future>
#include <nlohmann/json.hpp>
#include <thread>

#include "support/engine_fixture.h"

using namespace platform;

namespace {

// Frame i of every stream here: i on the left, -i on the right (wrapping in 16 bits).
struct CountingReader : PcmReader {
    uint64_t next = 0;
    void read(int16_t* stereo, std::size_t frames) override {
        for (std::size_t i = 0; i < frames; ++i, ++next) {
            stereo[2 * i] = static_cast<int16_t>(next % 20000);
            stereo[2 * i + 1] = static_cast<int16_t>(-static_cast<int>(next % 20000));
        }
    }
};

// A silent stereo clip of `seconds`.
std::shared_ptr<AudioClip> clipOf(const std::string& name, double seconds) {
    Pcm pcm;
    pcm.samples.assign(framesFor(seconds) * 2, 0);
    return AudioClip::fromPcm(name, std::move(pcm));
}

// Starts a new track whenever the source is quiet, as the game's music does.
struct Jukebox : Behaviour {
    std::shared_ptr<AudioClip> track;
    void update() override {
        auto& src = gameObject().require<AudioSource>();
        if (!src.isPlaying()) {
            src.clip = track;
            src.play();
        }
    }
};

class AudioTest : public EngineTest {
  protected:
    AudioSource& source(const std::string& name = "Speaker") {
        return engine.createObject(name).add<AudioSource>();
    }
    std::vector<AudioEvent::Kind> kinds() const {
        std::vector<AudioEvent::Kind> out;
        for (auto& e : device.events()) out.push_back(e.kind);
        return out;
    }
    AudioDevice device{AudioBackend::Silent, &engine};
};

TEST_F(AudioTest, ClipLengthComesFromTheSamples) {
    EXPECT_NEAR(clipOf("half", 0.5)->length, 0.5, 1e-4);
    Pcm mono;
    mono.channels = 1;
    mono.samples.assign(22050, 0);
    EXPECT_NEAR(AudioClip::fromPcm("mono", std::move(mono))->length, 0.5, 1e-9);
}

TEST_F(AudioTest, OneShotsOverlapTheOwnClipAndEachOther) {
    AudioSource& fx = source("FX");
    fx.setVolume(0.5f);
    fx.clip = clipOf("laser", 2.0);
    fx.play();
    auto boom = clipOf("boom", 0.6);
    fx.playOneShot(boom, 0.8f);
    fx.playOneShot(boom);

    ASSERT_EQ(device.voices().size(), 3u);
    using K = AudioEvent::Kind;
    EXPECT_EQ(kinds(), (std::vector<K>{K::Start, K::OneShot, K::OneShot}));
    const AudioEvent& first = device.events()[1];
    EXPECT_EQ(first.clip, "boom");
    EXPECT_EQ(first.source, "FX");
    EXPECT_FLOAT_EQ(first.volume, 0.4f);
    EXPECT_FLOAT_EQ(device.events()[2].volume, 0.5f);

    // Stopping the source stops its own clip only; the explosions ring on to their end.
    fx.stop();
    EXPECT_FALSE(fx.isPlaying());
    EXPECT_EQ(device.voices().size(), 2u);
    seconds(0.65);
    EXPECT_TRUE(device.voices().empty());
    EXPECT_EQ(device.oneShotCount(), 2u);
    EXPECT_EQ(device.stopCount(), 1u);
}

// Explosion after explosion: the record keeps the latest events only, the counts keep them all.
TEST_F(AudioTest, TheRecordKeepsTheLatestEventsAndTheCountsAll) {
    AudioSource& fx = source("FX");
    auto boom = clipOf("boom", 0.01);
    const size_t played = AudioDevice::kRecordedEvents * 4 + 3;
    for (size_t i = 0; i < played; ++i) {
        fx.playOneShot(boom, i + 1 == played ? 0.25f : 1.f);
        frames(1);
    }
    EXPECT_EQ(device.events().size(), AudioDevice::kRecordedEvents);
    EXPECT_EQ(device.oneShotCount(), played);
    EXPECT_FLOAT_EQ(device.events().back().volume, 0.25f);
}

TEST_F(AudioTest, OwnClipPlaysForItsLengthOnTheFrameClock) {
    AudioSource& src = source();
    EXPECT_FALSE(src.isPlaying());
    src.play();  // no clip: nothing
    EXPECT_TRUE(device.events().empty());

    src.clip = clipOf("tune", 0.5);
    frames(6);
    src.play();
    EXPECT_TRUE(src.isPlaying());
    EXPECT_DOUBLE_EQ(device.events().back().time, engine.time().time());
    // A frozen game (time scale 0) does not freeze the sound.
    engine.time().setTimeScale(0.f);
    frames(29);
    EXPECT_TRUE(src.isPlaying());
    frames(1);
    EXPECT_FALSE(src.isPlaying());

    engine.time().setTimeScale(1.f);
    src.play();
    frames(20);
    src.play();  // restarts from the beginning
    frames(20);
    EXPECT_TRUE(src.isPlaying());
    src.stop();
    EXPECT_FALSE(src.isPlaying());

    src.loop = true;
    src.play();
    frames(120);
    EXPECT_TRUE(src.isPlaying());
}

TEST_F(AudioTest, MusicMovesOnWhenATrackEndsHeadless) {
    auto& box = engine.createObject("Music");
    box.add<AudioSource>();
    box.add<Jukebox>().track = clipOf("track", 1.0);
    frames(1 + 3 * 60);  // three whole tracks after the first frame
    ASSERT_EQ(device.startCount(), 4u);
    // Each track starts in the frame its predecessor ended: no gap longer than a frame.
    for (size_t i = 1; i < device.events().size(); ++i)
        EXPECT_NEAR(device.events()[i].time - device.events()[i - 1].time, 1.0, 1.0 / 60 + 1e-9);
}

TEST_F(AudioTest, VolumeAndMuteActAtOnceAndAreRecorded) {
    AudioSource& src = source();
    src.clip = clipOf("music", 10.0);
    src.setVolume(0.6f);
    src.play();
    src.playOneShot(clipOf("pew", 1.0), 0.5f);
    EXPECT_FLOAT_EQ(device.voices()[0].gain, 0.6f);
    EXPECT_FLOAT_EQ(device.voices()[1].gain, 0.3f);

    src.setMute(true);
    for (auto& v : device.voices()) EXPECT_EQ(v.gain, 0.f) << v.clip;
    src.playOneShot(src.clip);
    EXPECT_TRUE(device.events().back().mute);
    EXPECT_FLOAT_EQ(device.events().back().volume, 0.6f);

    src.setMute(false);
    src.setVolume(3.f);
    EXPECT_EQ(src.volume(), 1.f);
    EXPECT_FLOAT_EQ(device.voices()[0].gain, 1.f);
    EXPECT_FLOAT_EQ(device.voices()[1].gain, 0.5f);
}

TEST_F(AudioTest, InactiveSourcesAreSilent) {
    AudioSource& src = source();
    src.clip = clipOf("hum", 5.0);
    src.play();
    src.playOneShot(src.clip);
    src.setEnabled(false);
    EXPECT_TRUE(device.voices().empty());
    src.play();
    src.playOneShot(src.clip);
    EXPECT_EQ(device.startCount() + device.oneShotCount(), 2u);

    src.setEnabled(true);
    src.play();
    engine.destroy(src.gameObject());
    frames(1);
    EXPECT_TRUE(device.voices().empty());
}

TEST_F(AudioTest, PauseHoldsEverythingUntilResumed) {
    AudioSource& src = source();
    src.clip = clipOf("tune", 1.0);
    src.play();
    frames(30);
    device.pauseAll();
    frames(120);
    EXPECT_TRUE(src.isPlaying());
    device.resumeAll();
    frames(29);
    EXPECT_TRUE(src.isPlaying());
    frames(1);
    EXPECT_FALSE(src.isPlaying());
}

TEST_F(AudioTest, ReportCountsStartsOneShotsAndStopsAndSaysWhenPaused) {
    AudioSource& src = source();
    src.clip = clipOf("a", 1.0);
    src.play();
    src.playOneShot(src.clip);
    src.playOneShot(src.clip);
    src.stop();
    nlohmann::json report;
    engine.writeReport(report);
    EXPECT_EQ(report["audio"],
              (nlohmann::json{
                  {"backend", "silent"}, {"starts", 1}, {"one_shots", 2}, {"stops", 1}, {"paused", false}}));
    device.pauseAll();
    engine.writeReport(report);
    EXPECT_EQ(report["audio"]["paused"], true);
    device.resumeAll();
    engine.writeReport(report);
    EXPECT_EQ(report["audio"]["paused"], false);
}

// The mixer's output opens on a worker thread; here the opening is held until the test lets it
// go, so that the frames in between run while it is still being opened.
class MixerOpeningTest : public EngineTest {
  protected:
    // SDL's dummy output, which opens on any machine.
    MixerOpeningTest() { SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE); }
    ~MixerOpeningTest() override { SDL_ResetHint(SDL_HINT_AUDIODRIVER); }
    void SetUp() override {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
        // The browser build has no threads (its output opens on the game's thread, in the second
        // frame) and no dummy output under node: a held opening would hold the game for good.
        GTEST_SKIP() << "the browser build opens its output on the game's thread";
#endif
    }
    AudioDevice::OutputOpener heldOpener(std::string failure = {}) {
        return [failure, go = letGo.get_future().share()] {
            go.wait();
            return failure.empty() ? AudioDevice::openMixerOutput() : failure;
        };
    }
    AudioSource& source(const std::string& name) {
        return engine.createObject(name).add<AudioSource>();
    }
    std::promise<void> letGo;
};

TEST_F(MixerOpeningTest, SoundsAskedForWhileTheOutputOpensStartWhenItOpens) {
    AudioDevice device(AudioBackend::Mixer, &engine, heldOpener());
    ASSERT_TRUE(device.opening());
    AudioSource& music = source("Music");
    music.clip = clipOf("track", 30.0);
    music.loop = true;
    music.play();
    AudioSource& fx = source("FX");
    fx.playOneShot(clipOf("early blip", 0.05));  // asked for 0.5 s before the output opens
    AudioSource& dropped = source("Dropped");
    dropped.clip = clipOf("cut", 5.0);
    dropped.play();
    dropped.stop();
    frames(24);  // 0.4 s
    fx.playOneShot(clipOf("late blip", 0.05));
    music.setVolume(0.5f);
    frames(6);  // past the blip's length, but it was asked for only 0.1 s before the output opens
    EXPECT_EQ(device.backend(), AudioBackend::Mixer);
    EXPECT_TRUE(music.isPlaying());

    letGo.set_value();
    device.finishOpening(true);
    EXPECT_FALSE(device.opening());
    ASSERT_EQ(device.backend(), AudioBackend::Mixer);
    std::vector<std::string> sounding;
    for (const VoiceInfo& v : device.voices()) sounding.push_back(v.clip + " " + std::to_string(v.gain));
    EXPECT_EQ(sounding, (std::vector<std::string>{"track 0.500000", "late blip 1.000000"}));
    EXPECT_TRUE(music.isPlaying());
    // What starts now goes straight to the mixer.
    fx.playOneShot(clipOf("boom", 1.0));
    EXPECT_EQ(device.voices().size(), 3u);
}

TEST_F(MixerOpeningTest, TheOutputStartsOpeningOnceTheFirstFrameIsDone) {
    std::atomic<bool> asked{false};
    AudioDevice device(AudioBackend::Mixer, &engine, [&] {
        asked = true;
        return AudioDevice::openMixerOutput();
    });
    frames(1);
    EXPECT_FALSE(asked);
    frames(1);
    device.finishOpening(true);
    EXPECT_TRUE(asked);
    EXPECT_EQ(device.backend(), AudioBackend::Mixer);
}

TEST_F(MixerOpeningTest, AnOutputThatDoesNotOpenLeavesTheSoundsOnTheFrameClock) {
    AudioDevice device(AudioBackend::Mixer, &engine, heldOpener("no sound card"));
    AudioSource& music = source("Music");
    music.clip = clipOf("track", 1.0);
    music.play();
    frames(6);
    letGo.set_value();
    frames(1);
    device.finishOpening(true);
    EXPECT_EQ(device.backend(), AudioBackend::Silent);
    bool logged = false;
    for (const std::string& line : platform::log::lines())
        logged = logged || line.find("no sound card") != std::string::npos;
    EXPECT_TRUE(logged);
    EXPECT_TRUE(music.isPlaying());
    frames(60 - 7 - 1);
    EXPECT_TRUE(music.isPlaying());
    frames(1);
    EXPECT_FALSE(music.isPlaying());
}

}  // namespace

// The offline mix: a one-shot of a constant level, asked for in frame 10, is heard from that
// frame's first sample (after the limiter's latency), at the source's gain, for the clip's length.
TEST_F(AudioTest, TheOfflineMixPlaysWhatSoundsInStepWithTheFrames) {
    device.startOfflineMix();
    ASSERT_TRUE(device.playsSamples());
    Pcm pcm;
    pcm.samples.assign(framesFor(0.1) * 2, 8000);
    auto tone = AudioClip::fromPcm("tone", std::move(pcm));
    AudioSource& fx = source("FX");
    fx.setVolume(0.5f);
    frames(10);
    fx.playOneShot(tone);
    frames(20);
    const std::vector<int16_t>& mix = device.offlineMix();
    ASSERT_EQ(mix.size(), framesFor(30.0 / 60.0) * 2);
    const std::size_t lag = masterLimiter(2, kDefaultSampleRate).latency();
    const std::size_t start = framesFor(10.0 / 60.0) + lag, end = start + framesFor(0.1);
    for (std::size_t f = 0; f < mix.size() / 2; ++f) {
        // Half volume: 8000 at a channel volume of 32 of 128, brought back up by the make-up gain.
        const int expected = f >= start && f < end ? 4000 : 0;
        ASSERT_NEAR(mix[2 * f], expected, 1) << f;
        ASSERT_EQ(mix[2 * f], mix[2 * f + 1]) << f;
    }
}

// A streamed clip mixed offline sounds as the same samples held whole do.
TEST_F(AudioTest, AStreamedClipMixesOfflineAsItsSamplesHeldWhole) {
    const double seconds = 0.3;
    Pcm pcm;
    CountingReader counting;
    pcm.samples.resize(framesFor(seconds) * 2);
    counting.read(pcm.samples.data(), framesFor(seconds));
    auto held = AudioClip::fromPcm("held", std::move(pcm));
    auto streamed =
        AudioClip::fromStream("streamed", seconds, [] { return std::make_unique<CountingReader>(); });
    ASSERT_EQ(streamed->pcm, nullptr);
    device.startOfflineMix();
    AudioSource& a = source("A");
    a.setVolume(0.7f);
    frames(3);
    a.clip = held;
    a.play();
    frames(30);
    const std::vector<int16_t> heldMix = device.offlineMix();
    a.stop();
    frames(3);
    a.clip = streamed;
    a.play();
    frames(30);
    const std::vector<int16_t>& both = device.offlineMix();
    ASSERT_EQ(both.size(), heldMix.size() * 2);
    // The second half: the streamed clip from its start at the same frame offset, the same samples.
    const std::size_t half = heldMix.size();
    std::size_t loud = 0;
    for (std::size_t i = framesFor(3.0 / 60.0) * 2; i < half; ++i) {
        ASSERT_EQ(both[half + i], heldMix[i]) << i;
        loud += heldMix[i] != 0;
    }
    EXPECT_GT(loud, framesFor(0.25));
    EXPECT_FALSE(a.isPlaying());  // ended by its length, as a held clip
}

// The mixer's music hook copies what the feed made, at the channel volume, and never waits: what
// is not made yet is silence and counted; a clip that ends leaves silence, not a shortfall.
TEST(MusicFeedTest, TheHookCopiesWhatIsMadeAndCountsWhatIsNot) {
    const uint64_t frames = MusicFeed::kRingFrames + 1000;
    MusicFeed feed(std::make_unique<CountingReader>(), frames, kDefaultSampleRate, 2, kDefaultSampleRate, 64,
                   /*threaded=*/false);
    std::vector<int16_t> out(2 * 3000, 0);
    feed.mixInto(out.data(), 3000);
    for (std::size_t i = 0; i < 3000; ++i) {
        ASSERT_EQ(out[2 * i], static_cast<int>(i % 20000) * 64 / 128) << i;
        ASSERT_EQ(out[2 * i + 1], -static_cast<int>(i % 20000) * 64 / 128) << i;
    }
    EXPECT_EQ(feed.played(), 3000u);
    // Paused: nothing is taken.
    feed.setPaused(true);
    std::fill(out.begin(), out.end(), 0);
    feed.mixInto(out.data(), 3000);
    EXPECT_EQ(feed.played(), 3000u);
    EXPECT_TRUE(std::all_of(out.begin(), out.end(), [](int16_t s) { return s == 0; }));
    feed.setPaused(false);
    // The rest of the ring, then more than is made: the shortfall is counted, the hook returns.
    std::vector<int16_t> big(2 * MusicFeed::kRingFrames, 0);
    feed.mixInto(big.data(), MusicFeed::kRingFrames);
    EXPECT_EQ(feed.played(), MusicFeed::kRingFrames);
    EXPECT_EQ(feed.shortfalls(), 3000u);
    EXPECT_FALSE(feed.finished());
    // Filled again: the last 1000 frames, and then the clip has ended: silence, no shortfall.
    feed.fill();
    feed.mixInto(out.data(), 3000);
    EXPECT_EQ(feed.played(), frames);
    EXPECT_EQ(feed.shortfalls(), 3000u);
    EXPECT_TRUE(feed.finished());
}

// The hook is handed bytes of the output as it opened: a mono or a surround device takes as many
// frames as those bytes hold at its own channel count, and writes not one sample beyond them.
TEST(MusicFeedTest, TheHookFillsTheBytesItIsGivenAtTheOutputsChannelCount) {
    constexpr std::size_t kFrames = 500;
    constexpr int16_t kGuard = 12345;
    for (int channels : {1, 2, 6, 8}) {
        SCOPED_TRACE(channels);
        MusicFeed feed(std::make_unique<CountingReader>(), 0, kDefaultSampleRate, channels,
                       kDefaultSampleRate, 128,
                       /*threaded=*/false);
        const std::size_t samples = kFrames * static_cast<std::size_t>(channels);
        std::vector<int16_t> out(4 * samples, kGuard);  // room for a hook that overruns, to see it
        std::fill(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(samples), int16_t{0});
        MusicFeed::hook(&feed, reinterpret_cast<Uint8*>(out.data()),
                        static_cast<int>(samples * sizeof(int16_t)));
        EXPECT_EQ(feed.played(), kFrames);
        EXPECT_TRUE(std::all_of(out.begin() + static_cast<std::ptrdiff_t>(samples), out.end(),
                                [&](int16_t s) { return s == kGuard; }));
    }
}

// A clip whose first slice cannot be made throws from the feed's making and leaves nothing held
// (the output's conversion included: the sanitizer build's leak check sees it).
TEST(MusicFeedTest, AFeedWhoseFirstSliceFailsThrowsAndHoldsNothing) {
    struct FailingReader : PcmReader {
        void read(int16_t*, std::size_t) override { throw std::runtime_error("no samples"); }
    };
    for (int outRate : {kDefaultSampleRate, 48000}) {
        SCOPED_TRACE(outRate);
        EXPECT_THROW(MusicFeed(std::make_unique<FailingReader>(), 0, kDefaultSampleRate, 2, outRate, 128,
                               /*threaded=*/false),
                     std::runtime_error);
    }
}

// Its own thread keeps the ring filled (where there are threads: the browser build's is filled by
// the game once a frame), and an output at another rate gets the clip converted.
TEST(MusicFeedTest, AThreadKeepsTheRingFilledAndAnotherRateIsConverted) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    constexpr bool kThreads = false;
#else
    constexpr bool kThreads = true;
#endif
    MusicFeed feed(std::make_unique<CountingReader>(), 0, kDefaultSampleRate, 2, 48000, 128,
                   /*threaded=*/true);
    EXPECT_EQ(feed.threaded(), kThreads);
    std::vector<int16_t> out(2 * 4800);
    uint64_t taken = 0;
    for (int i = 0; i < 25; ++i) {  // half a second of output, taken as a sound card would
        std::fill(out.begin(), out.end(), 0);
        feed.mixInto(out.data(), 4800);
        taken += 4800;
        if (kThreads)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        else
            feed.fill();
    }
    EXPECT_EQ(feed.played(), taken);
    EXPECT_EQ(feed.shortfalls(), 0u);
    EXPECT_FALSE(feed.finished());  // a loop never ends
    // Converted up from 44.1 kHz, the left channel still climbs by about 44100 / 48000 a frame.
    const double slope = static_cast<double>(out[2 * 4000] - out[2 * 1000]) / 3000.0;
    EXPECT_NEAR(slope, 44100.0 / 48000.0, 0.02);
}
