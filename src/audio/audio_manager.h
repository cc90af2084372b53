#pragma once
#include <cstdint>
#include <map>
#include <memory>
#include <vector>

#include "audio/music_tracks.h"
#include "platform/audio/audio.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace aw {

// Background music and effect sounds. Music is an endless run of tracks, each drawn at
// random, on `musicasBG`; effects are clips played by index on `sonsFX`. The stored switches
// "Som" and "FX" decide whether a track starts and whether effects play; the menu's sliders
// "SliderSom" and "SliderFX" set the two volumes, remembered as "MusicVolume" and "FXVolume".
// A resident manager placed in the scenes: the first one lives on and keeps the music going
// across scene changes.
class AudioManager : public platform::Behaviour {
  public:
    static inline platform::Ref<AudioManager> instance;

    std::shared_ptr<MusicTracks> musics;                        // the tracks
    std::vector<std::shared_ptr<platform::AudioClip>> effects;  // by the indexes of aw::effect
    platform::Ref<platform::AudioSource> musicasBG;
    platform::Ref<platform::AudioSource> sonsFX;
    platform::Ref<platform::UiSlider> sliderMusic;
    platform::Ref<platform::UiSlider> sliderFX;

    void awake() override;
    void start() override;
    void update() override;

    // Plays effect `index` once, over whatever the effects source plays.
    void SonsFXToca(int index);
    // Makes effect `index` the effects source's own clip and starts it (the laser's hum),
    // unless it is that clip and already sounding.
    void FXLaser(int index);
    // Stops the effects source's own clip (the looping laser hum) if it sounds; one-shots play on
    // to their end.
    void StopLoopingEffect();
    // A track index drawn uniformly from the list.
    int GetRandom();
    // The music slider's value to the music source, and stored.
    void SetVolume();
    // The effects slider's value to the effects source, and stored.
    void SetFX();

    // Counts for the run report: one-shots started by effect index, laser starts.
    const std::map<int, uint64_t>& effectPlays() const { return effectPlays_; }
    uint64_t laserPlays() const { return laserPlays_; }
    // The track that will start once it is made (-1: none chosen).
    int pendingTrack() const { return pendingTrack_; }

    // The game's four effect clips, made once per process. Where the build carries no effects
    // (the browser build) their samples are made when each is first played, or one a frame from
    // the first frame in which sound can be heard.
    static const std::vector<std::shared_ptr<platform::AudioClip>>& gameEffects();
    // Makes the samples of the first game effect that has none yet.
    static void makeNextGameEffect();

  private:
    void startMusic();
    void bindSliders();

    std::map<int, uint64_t> effectPlays_;
    uint64_t laserPlays_ = 0;
    int pendingTrack_ = -1;
};

}  // namespace aw
