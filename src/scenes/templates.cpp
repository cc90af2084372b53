/*
 * Builds the game's templates at start-up and sets up the manager objects that scenes place.
 * makeTemplates fills one shared record in order of need, the combat templates before the ship and
 * the ship before the game manager that receives it, then marks the record ready; templates()
 * throws until that has happened. Setup callbacks work on a real object, adding behaviours and
 * linking them to child objects by name. The managers placed in scenes take their templates from
 * the same record, so makeTemplates has to finish before they are set up.
 */
#include "scenes/templates.h"

#include <stdexcept>

#include <cmath>

#include "achievements/achievements_control.h"
#include "ads/ads_manager.h"
#include "audio/audio_manager.h"
#include "combat/damage.h"
#include "combat/effects.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "platform/core/engine.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "player/laser.h"
#include "player/mechanics.h"
#include "player/track_player.h"
#include "scenes/achievement_data.h"
#include "scenes/combat_templates.h"
#include "scenes/scene_kit.h"
#include "scenes/sprites.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

using kit::drawn;
using platform::GameObject;
using platform::ObjectDef;

namespace {
// Both makeTemplates and templates() return a reference to this one object, so a second
// makeTemplates call changes what earlier callers see.
Templates made;
bool ready = false;

// Needs makeCombatTemplates to have run, since the shots, drones and laser parts come from its
// record. The callback captures that record by value, so the ship keeps the templates as they were
// when this ran.
platform::Template makePlayerShip() {
    const CombatTemplates& c = combatTemplates();
    ObjectDef ship(name::kPlayerShip);
    ship.tagged(tag::kShip).onLayer(layer::kIgnoreRaycast);
    ship.with(drawn("playerShip", 10));
    ship.with([c](GameObject& o) {
        // Moved by the joystick, not by physics: a kinematic body whose trigger hull meets
        // enemies, asteroids, pickups and enemy shots.
        o.add<platform::Rigidbody2D>().setBodyType(platform::BodyType::Kinematic);
        auto& hull = o.add<platform::PolygonCollider2D>();
        // The points go round the outline in order, clockwise from the nose; swapping two would
        // make the edges cross. The corners at x = 0.2 and -0.2, y = 0.05 bend inwards, so the
        // hull narrows above the wings instead of filling the whole triangle.
        hull.setPoints({{0.f, 0.55f},
                        {0.2f, 0.05f},
                        {0.5f, -0.3f},
                        {0.2f, -0.5f},
                        {-0.2f, -0.5f},
                        {-0.5f, -0.3f},
                        {-0.2f, 0.05f}});
        hull.setTrigger(true);
        o.add<StatusP>();
        o.add<TrackPlayer>();
        o.add<Naves>();
        o.add<ShipFeedback>();
        auto& m = o.add<Mechanics>();
        m.bullet = c.shotPlayer;
        // These lookups go by name to the child objects declared after this callback, so a renamed
        // child must be renamed here too.
        m.leftBullet = o.findChild(point::kLeftBullet);
        m.rightBullet = o.findChild(point::kRightBullet);
        m.fireMotor = c.motor;
        m.motor = o.findChild(point::kMotorPoint);
        m.DroneE = c.droneE;
        m.DroneFollowE = c.droneFollowE;
        m.DroneD = c.droneD;
        m.DroneFollowD = c.droneFollowD;
        m.bulletDrone = c.shotDrone;
        m.bulletDroneFollow = c.shotDroneFollow;
    });
    ship.child(ObjectDef(point::kLeftBullet).at({-0.27f, -0.15f, 0.f}));
    ship.child(ObjectDef(point::kRightBullet).at({0.37f, -0.15f, 0.f}));
    ship.child(ObjectDef(point::kMotorPoint).at({0.f, -0.68f, 0.f}));
    ship.child(ObjectDef(name::kMotorSpawn).at({0.f, -0.6f, 0.f}));
    // The flash of a hit, lit over the ship by its ShipFeedback.
    ship.child(ObjectDef(point::kHitGlow).with(drawn("blastGlow", 11)).with([](GameObject& o) {
        o.transform().setLocalScale({0.85f, 0.85f, 1.f});
        // Switched off at the start, so that a fresh ship does not appear with the flash already
        // lit.
        o.require<platform::SpriteRenderer>().setEnabled(false);
    }));
    // The laser leaves from the nose, straight up the screen.
    ObjectDef laserPoint = ObjectDef(point::kLaser).at({0.f, 0.5f, 0.f}).with([c](GameObject& o) {
        auto& laser = o.add<Laser>();
        laser.laserStart = c.laserStart;
        laser.laserMiddle = c.laserMiddle;
        laser.laserEnd = c.laserEnd;
        // requireChild expects the picture object that is attached to the laser point below.
        laser.picture = o.requireChild(name::kLaserPicture);
    });
    // Attached before laserPoint is moved into the ship; after the move the local definition no
    // longer holds the laser point.
    laserPoint.child(laserPicture());
    ship.child(std::move(laserPoint));
    // Where the four drones fly beside the ship.
    ship.child(ObjectDef(name::kDroneE).at({-0.95f, -0.15f, 0.f}));
    ship.child(ObjectDef(name::kDroneD).at({0.95f, -0.15f, 0.f}));
    // The following pair sits 0.5 further out and 0.55 lower than the pair above, mirrored left
    // and right.
    ship.child(ObjectDef(name::kDroneFollowE).at({-1.45f, -0.7f, 0.f}));
    ship.child(ObjectDef(name::kDroneFollowD).at({1.45f, -0.7f, 0.f}));
    return platform::makeTemplate(std::move(ship));
}

// The ring of light around the ship after a heal pickup, gently pulsing.
platform::Template makeHeal() {
    ObjectDef heal(templ::kHealPlayer);
    heal.with(drawn("healEffect", 12)).with([](GameObject& o) {
        auto& a = o.add<platform::Animator>();
        a.addState(anim::kHealPulse, 0.8f, true).track([](GameObject& self, float t) {
            // One full sine turn takes the state's 0.8 length, so the end of a pulse meets its
            // start without a jump. At t = 0 k is 0.5 (scale 0.98, alpha 0.8), at t = 0.2 it is 1
            // (scale 1.04, alpha 1) and at t = 0.6 it is 0 (scale 0.92, alpha 0.6).
            const float k = 0.5f + 0.5f * std::sin(t / 0.8f * 6.2831853f);
            self.transform().setLocalScale({0.92f + 0.12f * k, 0.92f + 0.12f * k, 1.f});
            self.require<platform::SpriteRenderer>().color = {1.f, 1.f, 1.f, 0.6f + 0.4f * k};
        });
    });
    return platform::makeTemplate(std::move(heal));
}
}  // namespace

const Templates& makeTemplates(const GameOptions& options) {
    registerSprites();
    // Has to come before makePlayerShip, which copies the combat templates.
    makeCombatTemplates();
    made.playerShip = makePlayerShip();
    made.heal = makeHeal();
    registerAchievementRecords();
    made.achievementNotice = platform::makeTemplate(achievementNoticeObject());
    made.achievementRow = platform::makeTemplate(achievementRowObject());
    // The options are captured by value, because the caller's object may be gone when a game
    // manager is set up.
    made.gameManager = platform::makeTemplate(ObjectDef(templ::kGameManager).with([options](GameObject& o) {
        auto& gm = o.add<GameManager>();
        // Reads the record directly, as templates() would still throw at this point; playerShip
        // was filled above.
        gm.Player = made.playerShip;
        gm.Reset = options.resetSave;
    }));
    made.scoreManager = platform::makeTemplate(
        ObjectDef(templ::kScoreManager).with([](GameObject& o) { o.add<ScoreManager>(); }));
    made.adsManager = platform::makeTemplate(
        ObjectDef(templ::kAdsManager).with([](GameObject& o) { o.add<AdsManager>(); }));
    // Set last: if a step above throws on the first call, templates() goes on refusing a
    // half-filled record.
    ready = true;
    return made;
}

const Templates& templates() {
    if (!ready) throw std::logic_error("the templates are made at start-up, before any scene loads");
    return made;
}

void placeAudioAndInterface(platform::Engine& e) {
    GameObject& sound = e.place(ObjectDef(placed::kAudioManager)
                                    .with([](GameObject& o) {
                                        auto& am = o.add<AudioManager>();
                                        am.musics = MusicTracks::game();
                                        am.effects = AudioManager::gameEffects();
                                    })
                                    .child(ObjectDef(placed::kMusicSource).with([](GameObject& o) {
                                        o.add<platform::AudioSource>();
                                    }))
                                    .child(ObjectDef(placed::kEffectsSource).with([](GameObject& o) {
                                        // The laser's hum is the source's own clip: it repeats until the
                                        // laser period stops the source.
                                        o.add<platform::AudioSource>().loop = true;
                                    })));
    auto& am = sound.require<AudioManager>();
    // The sources are linked once the whole object is placed. The results of findChild are used
    // without a null check, which relies on both children being declared above under these same
    // names.
    am.musicasBG = sound.findChild(placed::kMusicSource)->require<platform::AudioSource>();
    am.sonsFX = sound.findChild(placed::kEffectsSource)->require<platform::AudioSource>();

    GameObject& ui = e.place(ObjectDef(placed::kUIManager).with([](GameObject& o) {
        auto& m = o.add<UIManager>();
        m.somLigado = picture::kSoundOn;
        m.somDesligado = picture::kSoundOff;
        m.fxLigado = picture::kFxOn;
        m.fxDesligado = picture::kFxOff;
        m.shakeLigado = picture::kShakeOn;
        m.shakeDesligado = picture::kShakeOff;
        // Throws std::logic_error when makeTemplates has not finished.
        m.heal = templates().heal;
    }));
    auto& m = ui.require<UIManager>();
    // Taken from the sound manager, so it has to be placed and linked first; both managers then
    // act on the same two sources.
    m.musica = am.musicasBG;
    m.FX = am.sonsFX;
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
        // The three templates are looked up when the object is set up, not when this definition is
        // built.
        cm.GameManagerGO = templates().gameManager;
        cm.ScoreManagerGO = templates().scoreManager;
        cm.AdsManagerGO = templates().adsManager;
    });
}

}  // namespace aw
