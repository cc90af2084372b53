#include "audio/audio_manager.h"

#include "audio/sounds.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "economy/score_manager.h"
#include "support/game_fixture.h"
#include "support/quiet_log.h"
#include "ui/ui_manager.h"

using namespace aw;
using platform::AudioEvent;

namespace {

platform::Pcm tone(double seconds) {
    platform::Pcm p;
    p.sampleRate = platform::kDefaultSampleRate;
    p.channels = 2;
    p.samples.assign(static_cast<size_t>(seconds * p.sampleRate) * 2, 1000);
    return p;
}

class AudioManagerTest : public GameTest {
  protected:
    AudioManagerTest() { platform::AudioDevice::get().clearEvents(); }
    AudioManager& am() { return *AudioManager::instance; }
    void menu() {
        engine.loadSceneNow(scene::kMenu);
        frames(1);
    }
    int count(AudioEvent::Kind kind, const std::string& source, const std::string& clip = "") {
        int n = 0;
        for (auto& ev : platform::AudioDevice::get().events())
            n += ev.kind == kind && ev.source == source && (clip.empty() || ev.clip == clip);
        return n;
    }
    // The menu with a single track of 0.5 s, playing from its start.
    void playOneShortTrack() {
        menu();
        am().musics = std::make_shared<MusicTracks>(
            std::vector<MusicTracks::Track>{{"short", [] { return tone(0.5); }, 0.5}});
        am().musicasBG->stop();
        frames(1);
    }
    platform::UiSlider& slider(const char* n) { return engine.find(n)->require<platform::UiSlider>(); }
    void openSettings() {
        engine.find(name::kSettings)->require<platform::UiButton>().click();
        frames(1);
    }
};

TEST_F(AudioManagerTest, MusicStartsWithTheStoredVolumesOnTheFirstStart) {
    menu();
    EXPECT_TRUE(am().musicasBG->isPlaying());
    EXPECT_EQ(am().musicasBG->volume(), 0.75f);  // the new save's defaults, not 0
    EXPECT_EQ(am().sonsFX->volume(), 0.75f);
    EXPECT_FALSE(am().musicasBG->mute());
    EXPECT_EQ(count(AudioEvent::Kind::Start, placed::kMusicSource), 1);
}

TEST_F(AudioManagerTest, OneTrackRepeatsWithoutAGapOfMoreThanAFrame) {
    playOneShortTrack();
    double started = engine.time().time();
    int starts = count(AudioEvent::Kind::Start, placed::kMusicSource, "short");
    EXPECT_EQ(starts, 1);
    for (int i = 0; i < 100 && count(AudioEvent::Kind::Start, placed::kMusicSource, "short") == 1; ++i)
        frames(1);
    EXPECT_EQ(count(AudioEvent::Kind::Start, placed::kMusicSource, "short"), 2);
    EXPECT_LE(engine.time().time() - started, 0.5 + 1.0 / 60.0 + 1e-6);
}

TEST_F(AudioManagerTest, WithSomOffThePlayingTrackEndsAndNoNewOneStarts) {
    playOneShortTrack();
    platform::Settings::get().setInt(setting::kSom, 0);
    frames(10);
    EXPECT_TRUE(am().musicasBG->isPlaying());  // runs to its end
    seconds(1.0);
    EXPECT_FALSE(am().musicasBG->isPlaying());
    EXPECT_EQ(count(AudioEvent::Kind::Start, placed::kMusicSource, "short"), 1);
}

TEST_F(AudioManagerTest, EffectsPlayByIndexOnlyWithFXOn) {
    enterGame();
    am().SonsFXToca(effect::kExplosion);
    am().SonsFXToca(effect::kExplosion);  // two in one frame both sound
    am().SonsFXToca(effect::kShot);
    EXPECT_EQ(count(AudioEvent::Kind::OneShot, placed::kEffectsSource, "explosion"), 2);
    EXPECT_EQ(count(AudioEvent::Kind::OneShot, placed::kEffectsSource, "shot"), 1);
    EXPECT_EQ(am().effectPlays().at(effect::kExplosion), 2u);
    am().FXLaser(effect::kLaser);
    EXPECT_TRUE(am().sonsFX->isPlaying());
    EXPECT_EQ(am().laserPlays(), 1u);
    am().FXLaser(effect::kLaser);  // already humming: it goes on
    EXPECT_EQ(am().laserPlays(), 1u);
    am().sonsFX->stop();
    am().FXLaser(effect::kLaser);
    EXPECT_EQ(am().laserPlays(), 2u);
    EXPECT_THROW(am().SonsFXToca(effect::kCount), std::out_of_range);  // a caller's fault

    platform::Settings::get().setInt(setting::kFX, 0);
    platform::AudioDevice::get().clearEvents();
    am().SonsFXToca(effect::kExplosion);
    am().SonsFXToca(effect::kShot);
    am().FXLaser(effect::kLaser);
    EXPECT_EQ(count(AudioEvent::Kind::OneShot, placed::kEffectsSource), 0);
    EXPECT_EQ(count(AudioEvent::Kind::Start, placed::kEffectsSource), 0);
}

// The effects source lives on across scenes; the looping hum stays behind, a one-shot plays out.
TEST_F(AudioManagerTest, ASceneChangeStopsTheLoopingEffectButNotAOneShot) {
    enterGame();
    am().FXLaser(effect::kLaser);
    am().SonsFXToca(effect::kExplosion);
    engine.loadScene(scene::kMenu);
    frame();
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
    EXPECT_FALSE(am().sonsFX->isPlaying());
    int oneShots = 0;
    for (const auto& v : platform::AudioDevice::get().voices())
        oneShots += v.oneShot && v.clip == "explosion";
    EXPECT_EQ(oneShots, 1);
}

TEST_F(AudioManagerTest, TheSlidersSetAndRememberTheVolumes) {
    menu();
    openSettings();
    EXPECT_EQ(slider(name::kSliderSom).value(), 0.75f);
    slider(name::kSliderSom).setValue(0.3f);
    slider(name::kSliderFX).setValue(0.1f);
    EXPECT_EQ(am().musicasBG->volume(), 0.3f);
    EXPECT_EQ(am().sonsFX->volume(), 0.1f);
    EXPECT_EQ(platform::Settings::get().getFloat(setting::kMusicVolume), 0.3f);
    EXPECT_EQ(platform::Settings::get().getFloat(setting::kFXVolume), 0.1f);

    // Back in the menu later, the new sliders show the stored volumes.
    engine.loadScene(scene::kShop);
    frames(2);
    engine.loadScene(scene::kMenu);
    frames(2);
    openSettings();
    EXPECT_EQ(slider(name::kSliderSom).value(), 0.3f);
    EXPECT_EQ(slider(name::kSliderFX).value(), 0.1f);
}

// Whole application starts in one data folder, each with its own engine.
class RestartTest : public ::testing::Test {
  protected:
    QuietLog quiet_;  // first, so that the whole fixture is quiet
    RestartTest() {
        platform::files::setDataDir(dir.path.string());
        platform::Screen::setSize(450, 800);
    }

    // Starts the game at the menu, runs `step` after the first frame, and quits.
    void run(const std::function<void(platform::Engine&)>& step) {
        platform::Settings::get().open(dir.file("settings.json"));
        resetClassWideState();  // as a new program has it
        platform::Engine e;
        platform::UiSystem ui{e};
        makeTemplates({});
        registerScenes(e);
        e.loadSceneNow(scene::kMenu);
        e.runFrame(1.0 / 60.0);
        step(e);
        EXPECT_EQ(e.errorCount(), 0u);
        platform::Settings::get().flush();
    }
    static void click(platform::Engine& e, const char* n) {
        e.find(n)->require<platform::UiButton>().click();
        e.runFrame(1.0 / 60.0);
    }
    TempDir dir;
};

TEST_F(RestartTest, VolumesAndSwitchesAreRememberedAcrossRestarts) {
    run([](platform::Engine& e) {
        click(e, name::kSettings);
        e.find(name::kSliderSom)->require<platform::UiSlider>().setValue(0.3f);
        click(e, name::kFX);
    });
    run([](platform::Engine& e) {
        EXPECT_EQ(AudioManager::instance->musicasBG->volume(), 0.3f);
        EXPECT_TRUE(AudioManager::instance->sonsFX->mute());
        click(e, name::kSettings);
        EXPECT_EQ(e.find(name::kSliderSom)->require<platform::UiSlider>().value(), 0.3f);
        EXPECT_EQ(e.find(name::kFX)->require<platform::UiImage>().sprite, picture::kFxOff);
    });
}

TEST_F(RestartTest, AfterARestartWithMusicOffTheFirstClickTurnsItOn) {
    run([](platform::Engine& e) {
        click(e, name::kSettings);
        click(e, name::kSom);
        EXPECT_EQ(platform::Settings::get().getInt(setting::kSom), 0);
    });
    run([](platform::Engine& e) {
        auto& music = *AudioManager::instance->musicasBG;
        EXPECT_TRUE(music.mute());  // the source agrees with the stored switch
        EXPECT_FALSE(music.isPlaying());
        click(e, name::kSettings);
        EXPECT_EQ(e.find(name::kSom)->require<platform::UiImage>().sprite, picture::kSoundOff);
        click(e, name::kSom);
        EXPECT_FALSE(music.mute());
        EXPECT_EQ(platform::Settings::get().getInt(setting::kSom), 1);
        e.runFrame(1.0 / 60.0);
        EXPECT_TRUE(music.isPlaying());
        EXPECT_EQ(e.find(name::kSom)->require<platform::UiImage>().sprite, picture::kSoundOn);
    });
}

// Waits (at most ten seconds) for `done`, only looking: nothing here asks for a track.
template <class F>
bool becomes(F done) {
    for (int i = 0; i < 10000 && !done(); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return done();
}

TEST(MusicTracksTest, OnlyTheTrackAskedForIsMadeAndInTheBackground) {
    std::atomic<bool> release{false};
    std::atomic<bool> asked{false};
    std::vector<MusicTracks::Track> list;
    list.push_back({"other", [] { return tone(0.1); }});
    list.push_back({"asked", [&] {
                        asked = true;
                        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
                        return tone(0.1);
                    }});
    list.push_back({"broken", []() -> platform::Pcm { throw std::runtime_error("no notes"); }});
    MusicTracks tracks(std::move(list));
    EXPECT_EQ(tracks.get(1), nullptr);  // not made yet: nobody waits for it
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    // The browser build has no threads: nothing is made in the background, and the next
    // request makes the one asked for on this thread, before the others.
    release = true;
    EXPECT_FALSE(asked.load());
    EXPECT_EQ(tracks.get(1)->name, "asked");
    EXPECT_FALSE(tracks.ready(0));
#else
    // The one asked for is being made, on another thread.
    ASSERT_TRUE(becomes([&] { return asked.load(); }));
    EXPECT_FALSE(tracks.ready(0));
    release = true;
    // It becomes ready while this thread only looks; the other is not made, nobody asked for it.
    EXPECT_TRUE(becomes([&] { return tracks.ready(1); }));
    EXPECT_EQ(tracks.get(1)->name, "asked");
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(tracks.ready(0));
    EXPECT_EQ(tracks.get(0, true)->name, "other");
#endif
    EXPECT_THROW(tracks.get(2, true), std::runtime_error);
    EXPECT_THROW(tracks.get(3), std::out_of_range);
}

TEST(MusicTracksTest, ASilentDeviceGetsTheNameAndLengthWithoutAnythingMade) {
    std::atomic<int> made{0};
    MusicTracks tracks({{"long",
                         [&] {
                             ++made;
                             return tone(0.1);
                         },
                         52.5}});
    auto clip = tracks.silentClip(0);
    EXPECT_EQ(clip->name, "long");
    EXPECT_EQ(clip->length, 52.5);
    EXPECT_EQ(tracks.silentClip(0), clip);
    EXPECT_FALSE(tracks.ready(0));
    EXPECT_EQ(made, 0);  // nothing asked for a track's samples: no worker ran
}

// A track whose length is worked out when asked: nothing works it out before a silent clip
// needs it, and then once.
TEST(MusicTracksTest, ALengthWorkedOutWhenAskedIsWorkedOutOnceForTheSilentClip) {
    int measured = 0;
    MusicTracks tracks({{"long",
                         [] { return tone(0.1); },
                         0.0,
                         {},
                         [&] {
                             ++measured;
                             return 41.25;
                         }}});
    EXPECT_EQ(measured, 0);
    EXPECT_EQ(tracks.silentClip(0)->length, 41.25);
    EXPECT_EQ(tracks.silentClip(0)->length, 41.25);
    EXPECT_EQ(measured, 1);
}

TEST(MusicTracksTest, TheGameTracksSilentLengthsAreTheMadeTracksLengths) {
    for (int i = 0; i < sounds::musicTrackCount(); ++i)
        EXPECT_DOUBLE_EQ(MusicTracks::game()->silentClip(i)->length, sounds::musicTrackSeconds(i)) << i;
}

TEST(MusicTracksTest, TheGameTracksLengthsAreTheMadeTracksLengths) {
    for (int i = 0; i < sounds::musicTrackCount(); ++i)
        EXPECT_DOUBLE_EQ(MusicTracks::game()->get(i, true)->length, sounds::musicTrackSeconds(i)) << i;
}

// Asked for once a frame, as the audio manager does, a game track arrives (made by the worker, or
// a slice at each request where there is none), and plays the samples of the track made at once
// without holding them: they are made as they are read, and after its end it starts over.
TEST(MusicTracksTest, ATrackAskedForFrameAfterFrameArrivesWhole) {
    MusicTracks tracks({{sounds::musicTrackName(1), [] { return sounds::musicTrack(1); },
                         sounds::musicTrackSeconds(1), [] { return sounds::musicTrackRender(1); }}});
    std::shared_ptr<platform::AudioClip> clip;
    int asked = 0;
    for (; !clip && asked < 100000; ++asked) {
        clip = tracks.get(0);
        if (!clip) std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ASSERT_NE(clip, nullptr);
    EXPECT_GT(asked, 1);  // never made in the request that first asked for it
    EXPECT_DOUBLE_EQ(clip->length, sounds::musicTrackSeconds(1));
    EXPECT_EQ(tracks.get(0), clip);
    EXPECT_EQ(clip->pcm, nullptr);
    ASSERT_TRUE(clip->stream);
    const platform::Pcm whole = sounds::musicTrack(1);
    std::unique_ptr<platform::PcmReader> reader = clip->stream();
    // Read in pieces of odd sizes, as a mixer asks, and on past the end into the next pass.
    std::vector<int16_t> read(whole.samples.size() + 2 * 1000);
    for (std::size_t at = 0, piece = 1; at < read.size() / 2; at += piece, piece = piece * 7 % 5003 + 1)
        reader->read(&read[at * 2], std::min(piece, read.size() / 2 - at));
    EXPECT_TRUE(std::equal(whole.samples.begin(), whole.samples.end(), read.begin()));
    EXPECT_TRUE(std::equal(read.end() - 2000, read.end(), whole.samples.begin()));
}

}  // namespace
