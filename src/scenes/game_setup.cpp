/*
 * Prepares one run of the game on an engine that already exists. The stored files come first, then
 * the save is made or reset if needed, then the templates and scenes are set up, and last the
 * report fields and optional helpers. The report fields are callbacks the engine calls later, so
 * they look up the managers and scene objects afresh each time. The start flags sit in one shared
 * object that the command line fills and setup reads.
 */
#include "scenes/game_setup.h"

#include <nlohmann/json.hpp>

#include "achievements/achievements_control.h"
#include "ads/ads_manager.h"
#include "audio/audio_manager.h"
#include "combat/tally.h"
#include "economy/score_manager.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/render/render.h"
#include "player/joystick.h"
#include "player/laser.h"
#include "player/pilot.h"
#include "player/track_player.h"
#include "scenes/demo.h"
#include "scenes/scenes.h"
#include "scenes/sprites.h"
#include "scenes/templates.h"
#include "state/best_run.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/save_reset.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"
#include "ui/pause.h"
#include "ui/ui_manager.h"

namespace aw {

// Made on the first call and kept until the process ends, so its values outlast a single run;
// addGameOptions therefore clears it first. The command-line parser is bound to its fields, so the
// object must stay at one address.
StartFlags& startFlags() {
    static StartFlags flags;
    return flags;
}

namespace {

// --restart-after-game-over: two seconds into each game over the game scene starts again, through
// the game's own scene change, so that a long unattended run (tools/soak) plays run after run.
struct RestartAfterGameOver : platform::Behaviour {
    static constexpr double kAfterSeconds = 2.0;
    double gameOverFor = 0.0;
    void update() override {
        // Another scene sets the count back, so each visit to the game-over screen gets its full
        // two seconds.
        if (platform::engine().activeScene() != scene::kGameOver) {
            gameOverFor = 0.0;
            return;
        }
        // Unscaled time counts on even while the time scale is 0.
        gameOverFor += platform::engine().time().unscaledDeltaTime();
        if (gameOverFor >= kAfterSeconds) {
            // Cleared before the scene change is asked for, so if game over stays active for some
            // more frames, the request is not repeated on each of them.
            gameOverFor = 0.0;
            passScene(scene::kGame);
        }
    }
};

// Counts objects that carry a T, so an object is counted once at most. Those already marked for
// destruction are left out.
template <class T>
int liveInstances(const platform::Engine& e) {
    int n = 0;
    for (auto& o : e.objects())
        if (!o->destroyRequested() && o->get<T>()) ++n;
    return n;
}

// The callbacks run when a report is made, not here. Several hold the engine by reference, so it
// must outlive them. When the manager or object behind a whole field is absent, the field is null,
// which a reader can tell from 0; "audio" leaves keys out instead.
void addReportFields(platform::Engine& e) {
    using nlohmann::json;
    using Status = GameManager::Status;
    e.addReportField("status", [](json& j) {
        j = {{status::kHp, Status::hp},
             {status::kDano, Status::dano},
             {status::kHighscore, Status::highscore},
             {status::kExtraLife, Status::extraLife},
             {status::kBonusScore, Status::bonusScore},
             {status::kDrones, Status::drones},
             {status::kDronesF, Status::dronesF}};
    });
    e.addReportField("run", [](json& j) {
        if (!GameManager::instance) {
            j = nullptr;
            return;
        }
        j = {{"jaCarregado", GameManager::instance->jaCarregado},
             {"vidaExtra", GameManager::instance->vidaExtra},
             {"contEnemy", GameManager::instance->contEnemy}};
    });
    // The rule table gives both the key and the type, so a setting added to the table shows up
    // here with no change to this code.
    e.addReportField("settings", [](json& j) {
        auto& s = platform::Settings::get();
        j = json::object();
        for (const auto& rule : storedSettingRules())
            j[rule.key] = rule.isFloat ? json(s.getFloat(rule.key)) : json(s.getInt(rule.key));
    });
    e.addReportField("ship", [&e](json& j) {
        platform::GameObject* ship = e.find(name::kPlayerShip);
        if (!ship) {
            j = nullptr;
            return;
        }
        platform::Vec3 p = ship->transform().position();
        j = {{"x", p.x}, {"y", p.y}};
        // A ship without a StatusP still reports its position; the other three keys are then left
        // out.
        if (auto* st = ship->get<StatusP>()) {
            j["currentHp"] = st->currentHp;
            j["maxHp"] = st->maxHp;
            j["dano"] = st->dano;
        }
    });
    // The joystick hangs on the game scene's camera. The other scenes have a camera of the same
    // name without one, so both lookups are tested and the field is null there.
    e.addReportField("joystick", [&e](json& j) {
        platform::GameObject* cam = e.find(name::kMainCamera);
        Joystick* js = cam ? cam->get<Joystick>() : nullptr;
        if (!js) {
            j = nullptr;
            return;
        }
        j = {{"centre", {js->centre().x, js->centre().y}}, {"touching", js->touching()}};
        // What moved the ship last: "touch", "keys", "pad", or null before anything did.
        if (const char* source = Joystick::sourceName(js->source()))
            j["source"] = source;
        else
            j["source"] = nullptr;
        if (platform::GameObject* knob = e.find(name::kJoystickKnob)) {
            platform::Vec3 k = knob->transform().position();
            j["knob"] = {k.x, k.y};
            j["shown"] = knob->require<platform::SpriteRenderer>().enabled();
        }
    });
    // The same statics as in "status", under the shop's terms: the balance is Status::highscore,
    // the banked points, and not the best run.
    e.addReportField("shop", [](json& j) {
        j = {{"hp", Status::hp}, {"dano", Status::dano}, {"balance", Status::highscore}};
    });
    e.addReportField("ads", [](json& j) {
        if (!AdsManager::instance) {
            j = nullptr;
            return;
        }
        const AdsManager& ads = *AdsManager::instance;
        json shown = json::object();
        // Both placements are listed even when no advert was shown: asking count first keeps at
        // from throwing on a missing key, and gives 0.
        for (const char* p : {placement::kVideo, placement::kRewardedVideo})
            shown[p] = ads.shown().count(p) ? ads.shown().at(p) : 0;
        json results = json::object();
        for (auto r : {platform::AdResult::Finished, platform::AdResult::Skipped, platform::AdResult::Failed})
            results[platform::toString(r)] = ads.results(r);
        j = {{"shown", shown}, {"results", results}};
    });
    e.addReportField("time_scale", [&e](json& j) { j = e.time().timeScale(); });
    e.addReportField("jaVisto", [](json& j) {
        j = AdsManager::instance ? json(AdsManager::instance->jaVisto) : json(nullptr);
    });
    e.addReportField("score", [](json& j) { j = ScoreManager::score; });
    e.addReportField("best", [](json& j) {
        const RunRecord& b = BestRun::get().best();
        j = {{"score", b.score}, {"kills", b.kills}, {"seconds", b.seconds}};
    });
    e.addReportField("highscore", [](json& j) { j = Status::highscore; });
    e.addReportField(
        "laser", [](json& j) { j = UIManager::instance ? json(UIManager::instance->laser) : json(nullptr); });
    e.addReportField("laser_hits", [](json& j) { j = Laser::hits; });
    // The game scene's bars, while it is shown.
    auto imageIn = [&e](const char* n) -> platform::UiImage* {
        // Outside the game scene this gives null without a search. The callbacks below copy the
        // lambda, but the engine inside it is still a reference.
        platform::GameObject* o = e.activeScene() == scene::kGame ? e.find(n) : nullptr;
        return o ? o->get<platform::UiImage>() : nullptr;
    };
    e.addReportField("charge", [imageIn](json& j) {
        platform::UiImage* mana = imageIn(name::kMana);
        j = mana ? json(mana->fillAmount()) : json(nullptr);
    });
    e.addReportField("special_ready", [&e](json& j) {
        bool inGame = e.activeScene() == scene::kGame && UIManager::instance;
        j = inGame ? json(UIManager::instance->special && UIManager::instance->special->activeInHierarchy())
                   : json(nullptr);
    });
    e.addReportField("hp_bar", [imageIn](json& j) {
        platform::UiImage* hp = imageIn(name::kHp);
        platform::UiImage* frame = imageIn(name::kBaseHp);
        // Frame and fill are switched separately, so the bar counts as shown only when both are
        // on.
        j = hp && frame ? json{{"shown", hp->enabled() && frame->enabled()}, {"fill", hp->fillAmount()}}
                        : json(nullptr);
    });
    // The audio device's counts, with what the music and the effects do.
    e.addReportField("audio", [](json& j) {
        j = json::object();
        if (auto* d = platform::AudioDevice::ifOpen()) {
            j["backend"] = d->backend() == platform::AudioBackend::Mixer ? "mixer" : "silent";
            j["starts"] = d->startCount();
            j["one_shots"] = d->oneShotCount();
            j["stops"] = d->stopCount();
        }
        AudioManager* am = AudioManager::instance.get();
        // Without an AudioManager the object ends here with at most the device's keys; the music
        // and effect keys are missing, not null.
        if (!am) return;
        j["music_playing"] = am->musicasBG && am->musicasBG->isPlaying();
        j["music_track"] =
            am->musicasBG && am->musicasBG->clip ? json(am->musicasBG->clip->name) : json(nullptr);
        j["music_volume"] = am->musicasBG ? json(am->musicasBG->volume()) : json(nullptr);
        j["music_muted"] = am->musicasBG ? json(am->musicasBG->mute()) : json(nullptr);
        j["fx_volume"] = am->sonsFX ? json(am->sonsFX->volume()) : json(nullptr);
        j["fx_muted"] = am->sonsFX ? json(am->sonsFX->mute()) : json(nullptr);
        json effects = json::object();
        // Each index from 0 to kCount - 1 gets a key, with 0 for an effect that has no entry, so
        // the reports of two runs have the same keys.
        for (int i = 0; i < effect::kCount; ++i) {
            auto it = am->effectPlays().find(i);
            effects[std::to_string(i)] = it == am->effectPlays().end() ? 0 : it->second;
        }
        j["effects"] = effects;
        j["laser_plays"] = am->laserPlays();
    });
    e.addReportField("achievements", [](json& j) {
        // Per record, by id: what the player has reached.
        j = json::array();
        for (auto& a : platform::Resources::loadAll<Achievement>(resource::kAchievements)) {
            // Only a ProgressAchievement has progress and a level to report. Other records are
            // skipped, so the array can be shorter than the loaded list.
            auto* p = dynamic_cast<ProgressAchievement*>(a.get());
            if (!p) continue;
            j.push_back({{"id", p->GetID()},
                         {"progress", p->GetProgress()},
                         {"level", p->level()},
                         {"unlocked", p->GetState()}});
        }
    });
    e.addReportField("managers", [&e](json& j) {
        // The scenes place managers again on each load, so these counts show whether the extra
        // copies have gone.
        j = {{"CenasManager", liveInstances<CenasManager>(e)},
             {"GameManager", liveInstances<GameManager>(e)},
             {"ScoreManager", liveInstances<ScoreManager>(e)},
             {"AdsManager", liveInstances<AdsManager>(e)},
             {"UIManager", liveInstances<UIManager>(e)},
             {"AudioManager", liveInstances<AudioManager>(e)},
             {"AchievementsControl", liveInstances<AchievementsControl>(e)}};
    });
}
}  // namespace

// Call it after the command line is parsed, since it reads the flags. It throws
// std::runtime_error, before any scene is registered, when the save cannot be made. With --demo no
// save is made or reset here, and no report fields, pilot or restart helper are added.
void setupGame(platform::Engine& engine, const platform::Options& options) {
    const StartFlags& flags = startFlags();
    const GameOptions& gameOptions = flags.game;
    // Done before the settings and the best run are opened and before a save is written, so no
    // temporary file of this run can be among those removed.
    platform::files::removeStaleTemporaries({file::kSave, file::kSettings, file::kBest, file::kResetMark});
    openStoredSettings(platform::files::path(file::kSettings));
    BestRun::get().open(platform::files::path(file::kBest));
    // A reset that a kill or a power cut cut short is made again, whole, before anything reads the save.
    const bool finishReset = !flags.showDemo && !gameOptions.resetSave && resetUnfinished();
    if (finishReset) platform::log::info("a reset of the save was cut short; making it again");
    const bool reset = gameOptions.resetSave || finishReset;
    // The reset, and the save of a start in another scene than the menu (for tests and debugging),
    // are made before the first scene loads, so that a failure stops the start with its reason.
    const bool saveFirst = !flags.showDemo && (reset || options.scene > 0);
    // With options.scene at 2 and no reset due, CreateSave(false) runs. With scene 0 and no reset,
    // no save is made here.
    if (saveFirst) {
        try {
            GameManager::CreateSave(reset);
        } catch (const std::exception& e) {
            // The prefix tells which request led to the save. finishReset is true only without
            // --reset-save, so the first two cases cannot both apply.
            throw std::runtime_error(std::string(gameOptions.resetSave ? "--reset-save: "
                                                 : finishReset         ? "the unfinished reset: "
                                                                       : "--scene: ") +
                                     e.what());
        }
    }
    // A copy, so that clearing resetSave leaves the shared flags as the command line set them.
    GameOptions templateOptions = gameOptions;
    if (saveFirst) templateOptions.resetSave = false;  // done: the menu's start-up leaves the new save alone
    makeTemplates(templateOptions);
    registerScenes(engine);
    holdScenesForLaterSprites(engine, options.scene);
    if (flags.showDemo) {
        // The demo takes the place of the first scene.
        engine.registerScene(scene::kMenu, {"demo", buildDemoScene});
        return;
    }
    // The report tells of this run alone, whatever ran before it in the same process.
    CombatTally::reset();
    Laser::hits = 0;
    addReportFields(engine);
    addCombatReportFields(engine);
    connectPauseToAdverts();
    if (flags.autoplay) startPilot(engine);
    if (flags.restartAfterGameOver) {
        // The helper causes scene changes, so it has to survive them; without dontDestroyOnLoad it
        // would be gone before the first game over.
        platform::GameObject& o = engine.createObject("RestartAfterGameOver");
        o.add<RestartAfterGameOver>();
        engine.dontDestroyOnLoad(o);
    }
}

}  // namespace aw
