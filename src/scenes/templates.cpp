#include "scenes/templates.h"

#include <stdexcept>

#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/engine.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"

namespace aw {

using platform::GameObject;
using platform::ObjectDef;

namespace {
Templates made;
bool ready = false;

platform::Template makePlayerShip() {
    return platform::makeTemplate(ObjectDef(name::kPlayerShip).tagged(tag::kShip));
}
}  // namespace

const Templates& makeTemplates(const GameOptions& options) {
    made.playerShip = makePlayerShip();
    made.gameManager = platform::makeTemplate(ObjectDef("GameManager").with([options](GameObject& o) {
        auto& gm = o.add<GameManager>();
        gm.Player = made.playerShip;
        gm.Reset = options.resetSave;
    }));
    made.scoreManager = platform::makeTemplate(
        ObjectDef("ScoreManager").with([](GameObject& o) { o.add<ScoreManager>(); }));
    made.adsManager = platform::makeTemplate(
        ObjectDef("AdsManager").with([](GameObject& o) { o.add<AdsManager>(); }));
    ready = true;
    return made;
}

const Templates& templates() {
    if (!ready) throw std::logic_error("the templates are made at start-up, before any scene loads");
    return made;
}

ObjectDef cenasManagerObject() {
    return ObjectDef("CenasManager").with([](GameObject& o) {
        auto& cm = o.add<CenasManager>();
        cm.GameManagerGO = templates().gameManager;
        cm.ScoreManagerGO = templates().scoreManager;
        cm.AdsManagerGO = templates().adsManager;
    });
}

}  // namespace aw
