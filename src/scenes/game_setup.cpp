#include "scenes/game_setup.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/files.h"
#include "platform/settings.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"

namespace aw {

namespace {
GameOptions gameOptions;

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
        j = {{"hp", Status::hp},           {"dano", Status::dano},     {"highscore", Status::highscore},
             {"extraLife", Status::extraLife}, {"bonusScore", Status::bonusScore},
             {"drones", Status::drones},   {"dronesF", Status::dronesF}};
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
        for (const char* k : {"Som", "FX"}) j[k] = s.getInt(k);
        for (const char* k : {"MusicVolume", "FXVolume", "Score", "TempoT", "TempoJ", "Enemy", "Status"})
            j[k] = s.getFloat(k);
    });
    e.addReportField("managers", [&e](json& j) {
        j = {{"CenasManager", liveInstances<CenasManager>(e)},
             {"GameManager", liveInstances<GameManager>(e)},
             {"ScoreManager", liveInstances<ScoreManager>(e)},
             {"AdsManager", liveInstances<AdsManager>(e)}};
    });
}
}  // namespace

void addGameOptions(platform::Runner& runner) {
    runner.cli().add_flag("--reset-save", gameOptions.resetSave,
                          "Delete the save at start-up and begin again with 10000 points");
}

void setupGame(platform::Engine& engine, const platform::Options&) {
    platform::Settings::get().open(platform::files::path("settings.json"));
    makeTemplates(gameOptions);
    registerScenes(engine);
    addReportFields(engine);
}

}  // namespace aw
