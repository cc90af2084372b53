#pragma once
// The achievement registry in small scenes of its own: each build index holds a registry and,
// in every scene but the menu, the notice. The records are fresh and the stored settings empty.
#include <memory>

#include "achievements/achievement.h"
#include "achievements/achievements_control.h"
#include "audio/audio_manager.h"
#include "platform/core/animation.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "scenes/achievement_data.h"
#include "scenes/sprites.h"
#include "state/vocabulary.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"

class AchievementsTest : public EngineTest {
  protected:
    AchievementsTest() {
        platform::files::setDataDir(dir.path.string());
        platform::Settings::get().open(dir.file("settings.json"));
        platform::Settings::get().setInt(aw::setting::kFX, 1);  // effect sounds on
        aw::registerSprites();
        aw::registerAchievementRecords();
        notice = platform::makeTemplate(aw::achievementNoticeObject());
        for (int index = aw::scene::kMenu; index <= aw::scene::kAchievements; ++index)
            engine.registerScene(index, {"registry", [this, index](platform::Engine& e) {
                                             e.place(registryObject());
                                             placeAudioManager(e);
                                             if (index != aw::scene::kMenu)
                                                 e.place(aw::achievementNoticeCanvas());
                                         }});
    }

    platform::ObjectDef registryObject() {
        return platform::ObjectDef("AchievementsControl").with([this](platform::GameObject& o) {
            o.add<aw::AchievementsControl>().prefabAchievement = notice;
        });
    }

    // The level sound's player, with the music switched off.
    static void placeAudioManager(platform::Engine& e) {
        auto& o = e.createObject(aw::placed::kAudioManager);
        auto& am = o.add<aw::AudioManager>();
        am.effects = aw::AudioManager::gameEffects();
        am.musicasBG = e.createObject(aw::placed::kMusicSource, &o).add<platform::AudioSource>();
        am.sonsFX = e.createObject(aw::placed::kEffectsSource, &o).add<platform::AudioSource>();
    }
    int levelSounds() const {
        auto& plays = aw::AudioManager::instance->effectPlays();
        auto it = plays.find(aw::effect::kLevelUp);
        return it == plays.end() ? 0 : static_cast<int>(it->second);
    }

    // Loads a scene and runs one frame in it.
    void start(int sceneIndex) {
        engine.loadSceneNow(sceneIndex);
        frames(1);
    }
    // Loads a scene at the end of this frame and runs it up to its first physics step.
    void enter(int sceneIndex) {
        engine.loadScene(sceneIndex);
        frames(3);
    }

    aw::AchievementsControl& registry() { return *aw::AchievementsControl::Instance; }
    aw::ProgressAchievement& rec(int id) {
        return dynamic_cast<aw::ProgressAchievement&>(*registry().GetAchievements().at(id));
    }
    float stored(const char* key) const { return platform::Settings::get().getFloat(key); }
    int storedInt(const std::string& key) const { return platform::Settings::get().getInt(key); }

    // The notice of the current scene.
    std::string noticeTitle() { return engine.find(aw::name::kNoticeName)->require<platform::UiText>().text; }
    std::string noticeIcon() {
        return engine.find(aw::name::kNoticeIcon)->require<platform::UiImage>().sprite;
    }
    platform::Animator& noticeAnimator() {
        return engine.find(aw::name::kNoticeUnlocked)->require<platform::Animator>();
    }

    TempDir dir;
    platform::Template notice;
};
