#include "scenes/templates.h"

#include <stdexcept>

#include "achievements/achievements_control.h"
#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "player/track_player.h"
#include "scenes/achievement_data.h"
#include "scenes/sprites.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"

namespace aw {

using platform::GameObject;
using platform::ObjectDef;

namespace {
Templates made;
bool ready = false;

// A sprite renderer showing `key`, drawn in `order`.
std::function<void(GameObject&)> drawn(const std::string& key, int order) {
    return [key, order](GameObject& o) {
        auto& r = o.add<platform::SpriteRenderer>(sprite(key));
        r.sortingOrder = order;
    };
}

// The engine flame under the ship: a short flicker while idle, a long one while moving,
// switched by the bool "Idle".
ObjectDef motor() {
    return ObjectDef(name::kMotor)
        .at({0.f, -0.68f, 0.f})
        .with(drawn("engineFlameIdle0", 9))
        .with([](GameObject& o) {
            auto& a = o.add<platform::Animator>();
            auto show = [](GameObject& self, const std::string& key) {
                self.require<platform::SpriteRenderer>().sprite = sprite(key);
            };
            a.addState(anim::kMotorIdle, 0.25f, true)
                .track(platform::frameTrack(frameKeys("engineFlameIdle"), 12.f, show));
            a.addState(anim::kMotorMoving, 0.25f, true)
                .track(platform::frameTrack(frameKeys("engineFlameMoving"), 12.f, show));
            a.addBool(anim::kIdle, true);
            a.addTransition(anim::kMotorIdle, anim::kMotorMoving).whenBool(anim::kIdle, false);
            a.addTransition(anim::kMotorMoving, anim::kMotorIdle).whenBool(anim::kIdle, true);
        });
}

platform::Template makePlayerShip() {
    ObjectDef ship(name::kPlayerShip);
    ship.tagged(tag::kShip).onLayer(layer::kIgnoreRaycast);
    ship.with(drawn("playerShip", 10));
    ship.with([](GameObject& o) {
        o.add<StatusP>();
        o.add<TrackPlayer>();
    });
    ship.child(motor());
    ship.child(ObjectDef(name::kMotorSpawn).at({0.f, -0.6f, 0.f}));
    // Where the four drones fly beside the ship.
    ship.child(ObjectDef(name::kDroneE).at({-0.95f, -0.15f, 0.f}));
    ship.child(ObjectDef(name::kDroneD).at({0.95f, -0.15f, 0.f}));
    ship.child(ObjectDef(name::kDroneFollowE).at({-1.45f, -0.7f, 0.f}));
    ship.child(ObjectDef(name::kDroneFollowD).at({1.45f, -0.7f, 0.f}));
    return platform::makeTemplate(std::move(ship));
}
}  // namespace

const Templates& makeTemplates(const GameOptions& options) {
    registerSprites();
    made.playerShip = makePlayerShip();
    registerAchievementRecords();
    made.achievementNotice = platform::makeTemplate(achievementNoticeObject());
    made.achievementRow = platform::makeTemplate(achievementRowObject());
    made.gameManager = platform::makeTemplate(ObjectDef(templ::kGameManager).with([options](GameObject& o) {
        auto& gm = o.add<GameManager>();
        gm.Player = made.playerShip;
        gm.Reset = options.resetSave;
    }));
    made.scoreManager = platform::makeTemplate(
        ObjectDef(templ::kScoreManager).with([](GameObject& o) { o.add<ScoreManager>(); }));
    made.adsManager = platform::makeTemplate(
        ObjectDef(templ::kAdsManager).with([](GameObject& o) { o.add<AdsManager>(); }));
    ready = true;
    return made;
}

const Templates& templates() {
    if (!ready) throw std::logic_error("the templates are made at start-up, before any scene loads");
    return made;
}

ObjectDef achievementsControlObject() {
    return ObjectDef(placed::kAchievementsControl).with([](GameObject& o) {
        auto& registry = o.add<AchievementsControl>();
        registry.prefabAchievement = templates().achievementNotice;
        registry.resetAllProgressAchievementsInStart = false;
    });
}

ObjectDef cenasManagerObject() {
    return ObjectDef(placed::kCenasManager).with([](GameObject& o) {
        auto& cm = o.add<CenasManager>();
        cm.GameManagerGO = templates().gameManager;
        cm.ScoreManagerGO = templates().scoreManager;
        cm.AdsManagerGO = templates().adsManager;
    });
}

}  // namespace aw
