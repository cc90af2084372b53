#include "scenes/game_setup.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "achievements/achievements_control.h"
#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/io/files.h"
#include "platform/io/resources.h"
#include "platform/io/settings.h"
#include "platform/render/render.h"
#include "player/joystick.h"
#include "player/track_player.h"
#include "scenes/demo.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"

namespace aw {

namespace {
GameOptions gameOptions;
bool showDemo = false;

template <class T>
int liveInstances(const platform::Engine& e) {
    int n = 0;
    for (auto& o : e.objects())
        if (!o->destroyRequested() && o->get<T>()) ++n;
    return n;
}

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
    e.addReportField("settings", [](json& j) {
        auto& s = platform::Settings::get();
        j = json::object();
        for (const char* k : setting::kIntKeys) j[k] = s.getInt(k);
        for (const char* k : setting::kFloatKeys) j[k] = s.getFloat(k);
    });
    e.addReportField("ship", [&e](json& j) {
        platform::GameObject* ship = e.find(name::kPlayerShip);
        if (!ship) {
            j = nullptr;
            return;
        }
        platform::Vec3 p = ship->transform().position();
        j = {{"x", p.x}, {"y", p.y}};
        if (auto* st = ship->get<StatusP>()) {
            j["currentHp"] = st->currentHp;
            j["maxHp"] = st->maxHp;
            j["dano"] = st->dano;
        }
    });
    e.addReportField("joystick", [&e](json& j) {
        platform::GameObject* cam = e.find(name::kMainCamera);
        Joystick* js = cam ? cam->get<Joystick>() : nullptr;
        if (!js) {
            j = nullptr;
            return;
        }
        j = {{"centre", {js->centre().x, js->centre().y}}, {"touching", js->touching()}};
        if (platform::GameObject* knob = e.find(name::kJoystickKnob)) {
            platform::Vec3 k = knob->transform().position();
            j["knob"] = {k.x, k.y};
            j["shown"] = knob->require<platform::SpriteRenderer>().enabled();
        }
    });
    e.addReportField("achievements", [](json& j) {
        // Per record, by id: what the player has reached.
        j = json::array();
        for (auto& a : platform::Resources::loadAll<Achievement>(resource::kAchievements)) {
            auto* p = dynamic_cast<ProgressAchievement*>(a.get());
            if (!p) continue;
            j.push_back({{"id", p->GetID()},
                         {"progress", p->GetProgress()},
                         {"level", p->level()},
                         {"unlocked", p->GetState()}});
        }
    });
    e.addReportField("managers", [&e](json& j) {
        j = {{"CenasManager", liveInstances<CenasManager>(e)},
             {"GameManager", liveInstances<GameManager>(e)},
             {"ScoreManager", liveInstances<ScoreManager>(e)},
             {"AdsManager", liveInstances<AdsManager>(e)},
             {"AchievementsControl", liveInstances<AchievementsControl>(e)}};
    });
}
}  // namespace

void addGameOptions(platform::Runner& runner) {
    runner.cli().add_flag("--reset-save", gameOptions.resetSave,
                          "Delete the save at start-up and begin again with 10000 points");
    runner.cli().add_flag("--demo", showDemo, "Show the engine demo scene instead of the game");
}

void setupGame(platform::Engine& engine, const platform::Options& options) {
    openStoredSettings(platform::files::path("settings.json"));
    // The reset, and the save of a start in another scene than the menu (for tests and debugging),
    // are made before the first scene loads, so that a failure stops the start with its reason.
    const bool saveFirst = !showDemo && (gameOptions.resetSave || options.scene > 0);
    if (saveFirst) {
        try {
            GameManager::CreateSave(gameOptions.resetSave);
        } catch (const std::exception& e) {
            throw std::runtime_error(std::string(gameOptions.resetSave ? "--reset-save: " : "--scene: ") +
                                     e.what());
        }
    }
    GameOptions templateOptions = gameOptions;
    if (saveFirst) templateOptions.resetSave = false;  // done: the menu's start-up leaves the new save alone
    makeTemplates(templateOptions);
    registerScenes(engine);
    if (showDemo) {
        // The demo takes the place of the first scene.
        engine.registerScene(scene::kMenu, {"demo", buildDemoScene});
        return;
    }
    addReportFields(engine);
}

}  // namespace aw
