#include "audio/audio_manager.h"

#include <optional>
#include <span>
#include <stdexcept>
#include <string>

#include "audio/effects.h"
#include "platform/io/settings.h"
#include "state/scene_objects.h"
#include "state/single_instance.h"
#include "state/vocabulary.h"

namespace aw {

namespace {

platform::Settings& stored() {
    return platform::Settings::get();
}

}  // namespace

namespace {

// The game's effect clips and whether each one's samples are made. Each one is made when it is
// first played, or, once sound can be heard, one a frame: unpacked from the block the build
// carries (synthesised when the game was built), or, in a build without it (the browser build) or
// with a damaged block, synthesised now. A phone's browser is silent until the first touch, and the
// laser's hum alone takes a slow phone a sixth of a second to make; the block is near a megabyte
// of samples. The first frame waits for neither.
struct GameEffects {
    std::vector<std::shared_ptr<platform::AudioClip>> clips;
    std::vector<bool> made;
    std::vector<sounds::PackedEffect> packed;  // the block's effects, in the recipes' order; or none
};

GameEffects& gameEffectSet() {
    static GameEffects set = [] {
        std::span<const sounds::EffectRecipe> recipes = sounds::effectRecipes();
        std::optional<std::vector<sounds::PackedEffect>> baked =
            sounds::indexEffects(sounds::embeddedEffects());
        if (baked && baked->size() != recipes.size()) baked.reset();
        GameEffects s;
        for (size_t i = 0; i < recipes.size(); ++i) {
            s.clips.push_back(platform::AudioClip::fromPcm(recipes[i].name, platform::Pcm{}));
            s.made.push_back(false);
        }
        if (baked) s.packed = std::move(*baked);
        return s;
    }();
    return set;
}

// Makes the samples of game effect `index` unless they are made.
void makeGameEffect(size_t index) {
    GameEffects& set = gameEffectSet();
    if (set.made.at(index)) return;
    set.made[index] = true;
    const std::shared_ptr<platform::AudioClip>& clip = set.clips[index];
    std::shared_ptr<platform::AudioClip> made = platform::AudioClip::fromPcm(
        clip->name,
        set.packed.empty() ? sounds::effectRecipes()[index].make() : sounds::unpackEffect(set.packed[index]));
    clip->pcm = made->pcm;
    clip->length = made->length;
}

// Makes the samples of `clip` if it is one of the game's effects and they are not made yet.
void makeIfGameEffect(const std::shared_ptr<platform::AudioClip>& clip) {
    const GameEffects& set = gameEffectSet();
    for (size_t i = 0; i < set.clips.size(); ++i)
        if (set.clips[i] == clip) makeGameEffect(i);
}

}  // namespace

const std::vector<std::shared_ptr<platform::AudioClip>>& AudioManager::gameEffects() {
    return gameEffectSet().clips;
}

void AudioManager::makeNextGameEffect() {
    const GameEffects& set = gameEffectSet();
    for (size_t i = 0; i < set.made.size(); ++i)
        if (!set.made[i]) {
            makeGameEffect(i);
            return;
        }
}

void AudioManager::awake() {
    if (!claimSingleInstance(*this, instance)) return;
    // The effects source outlives the scenes: a looping effect must not sound on into the next.
    platform::engine().onSceneLoaded(
        *this, [self = platform::Ref<AudioManager>(this)](int, int) { self->StopLoopingEffect(); });
}

void AudioManager::start() {
    musicasBG->setVolume(stored().getFloat(setting::kMusicVolume));
    sonsFX->setVolume(stored().getFloat(setting::kFXVolume));
    if (sliderMusic) sliderMusic->setValue(stored().getFloat(setting::kMusicVolume));
    if (sliderFX) sliderFX->setValue(stored().getFloat(setting::kFXVolume));
}

void AudioManager::update() {
    if (platform::AudioDevice::heardYet()) makeNextGameEffect();
    startMusic();
    if (platform::engine().activeScene() == scene::kMenu) bindSliders();
}

void AudioManager::startMusic() {
    if (stored().getInt(setting::kSom) != 1 || musicasBG->isPlaying()) return;
    // A streamed track that has played out lets go of what makes its samples before the next is made.
    if (musicasBG->clip && musicasBG->clip->stream) musicasBG->clip = nullptr;
    if (pendingTrack_ < 0) pendingTrack_ = GetRandom();
    // Where nothing is heard only the track's length counts: no samples are made, and a run
    // repeats frame for frame. Mixed offline, the track is waited for, so that it starts in the
    // same frame on every run.
    platform::AudioDevice& device = platform::AudioDevice::get();
    const bool silent = !device.playsSamples();
    // Before sound can be heard at all (a phone's browser before the first touch) nothing is made,
    // nor while the output is still opening: one that does not open plays nothing.
    if (!silent && (!platform::AudioDevice::heardYet() || device.opening())) return;
    std::shared_ptr<platform::AudioClip> track =
        silent ? musics->silentClip(pendingTrack_) : musics->get(pendingTrack_, device.mixesOffline());
    if (!track) return;  // still being made: it starts in a later frame
    pendingTrack_ = -1;
    musicasBG->clip = track;
    musicasBG->play();
}

void AudioManager::bindSliders() {
    if (!sliderMusic) {
        if (platform::UiSlider* s = sceneComponent<platform::UiSlider>(name::kSliderSom)) {
            sliderMusic = s;
            s->addValueChangedListener(
                [self = platform::Ref<AudioManager>(this)](float) { self->SetVolume(); });
            s->setValue(stored().getFloat(setting::kMusicVolume));
        }
    }
    if (!sliderFX) {
        if (platform::UiSlider* s = sceneComponent<platform::UiSlider>(name::kSliderFX)) {
            sliderFX = s;
            s->addValueChangedListener([self = platform::Ref<AudioManager>(this)](float) { self->SetFX(); });
            s->setValue(stored().getFloat(setting::kFXVolume));
        }
    }
}

int AudioManager::GetRandom() {
    if (!musics || musics->size() == 0) throw std::runtime_error("the audio manager has no music tracks");
    // Music is not part of a run: its draws leave the gameplay sequence alone.
    return platform::engine().cosmeticRandom().intRange(0, musics->size());
}

void AudioManager::SetVolume() {
    musicasBG->setVolume(sliderMusic->value());
    stored().setFloat(setting::kMusicVolume, sliderMusic->value());
}

void AudioManager::SetFX() {
    sonsFX->setVolume(sliderFX->value());
    stored().setFloat(setting::kFXVolume, sliderFX->value());
}

void AudioManager::SonsFXToca(int index) {
    if (stored().getInt(setting::kFX) != 1) return;
    const auto& clip = effects.at(static_cast<size_t>(index));
    makeIfGameEffect(clip);
    sonsFX->playOneShot(clip);
    ++effectPlays_[index];
}

void AudioManager::FXLaser(int index) {
    if (stored().getInt(setting::kFX) != 1) return;
    const auto& clip = effects.at(static_cast<size_t>(index));
    // The beam asks for its hum every frame: a hum already sounding goes on (starting it anew
    // each frame would be heard as a buzz).
    if (sonsFX->clip == clip && sonsFX->isPlaying()) return;
    makeIfGameEffect(clip);
    sonsFX->clip = clip;
    sonsFX->play();
    ++laserPlays_;
}

void AudioManager::StopLoopingEffect() {
    if (sonsFX->isPlaying()) sonsFX->stop();
}

}  // namespace aw
