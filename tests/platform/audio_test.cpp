#include "platform/audio/audio.h"

#include <SDL_mixer.h>

#include <nlohmann/json.hpp>

#include "support/engine_fixture.h"

using namespace platform;

namespace {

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

// A phone's browser keeps a page silent until the player first touches it: until sound can be
// heard the mixer's device stays shut and a clip started meanwhile sounds nowhere; told that sound
// can be heard, the device opens (or, with no audio output at all, falls back to silence).
class MixerTest : public EngineTest {};

TEST_F(MixerTest, TheDeviceOpensOnlyOnceSoundCanBeHeard) {
    const bool heard = AudioDevice::heardYet();
    AudioDevice::setHeardYet(false);
    {
        AudioDevice mixer(AudioBackend::Mixer, &engine);
        int rate = 0, channels = 0;
        Uint16 format = 0;
        EXPECT_EQ(Mix_QuerySpec(&rate, &format, &channels), 0)
            << "the device opened before sound can be heard";
        EXPECT_EQ(mixer.backend(), AudioBackend::Mixer);
        uint64_t early = mixer.startVoice(1, "Early", clipOf("early", 1.0), false, false, 1.f, 1.f, false);
        EXPECT_FALSE(mixer.voicePlaying(early));
        EXPECT_TRUE(mixer.voices().empty());

        AudioDevice::setHeardYet(true);
        const bool open = Mix_QuerySpec(&rate, &format, &channels) != 0;
        EXPECT_EQ(open, mixer.backend() == AudioBackend::Mixer);
#ifndef __EMSCRIPTEN__
        // The tests' dummy audio driver always opens natively.
        EXPECT_TRUE(open);
#endif
    }
    AudioDevice::setHeardYet(heard);
}

}  // namespace
