/*
 * Turns each scene-loaded notification into spawns of the three manager templates, and routes
 * scene changes through the one live instance.
 */
#include "state/cenas_manager.h"

#include <stdexcept>

#include "state/single_instance.h"

namespace aw {

void CenasManager::awake() {
    // A duplicate returns before subscribing, so a load does not spawn the managers twice.
    if (!claimSingleInstance(*this, instance)) return;
    platform::engine().onSceneLoaded(*this, [this](int cena, int modo) { VerificaFase(cena, modo); });
}

void CenasManager::PassScene(int index) {
    platform::engine().loadScene(index);
}

void CenasManager::VerificaFase(int, int) {
    auto& e = platform::engine();
    e.spawn(GameManagerGO);
    e.spawn(ScoreManagerGO);
    e.spawn(AdsManagerGO);
}

void passScene(int index) {
    if (!CenasManager::instance) throw std::runtime_error("no live CenasManager to change the scene");
    CenasManager::instance->PassScene(index);
}

}  // namespace aw
