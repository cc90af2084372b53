#include "scenes/combat_templates.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <stdexcept>
#include <string>

#include "combat/damage.h"
#include "combat/effects.h"
#include "combat/enemy.h"
#include "combat/spawners.h"
#include "platform/core/animation.h"
#include "platform/io/resources.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/mechanics.h"
#include "player/shot_drone_follow.h"
#include "scenes/scene_kit.h"
#include "scenes/sprites.h"
#include "state/vocabulary.h"

namespace aw {

using kit::drawn;
using platform::GameObject;
using platform::ObjectDef;
using platform::Template;
using platform::Vec2;

namespace {
CombatTemplates made;
bool ready = false;

// Drawing orders of the play field, back to front.
constexpr int kOrderAsteroid = 4, kOrderEnemy = 5, kOrderPickup = 5, kOrderSparkle = 6, kOrderEnemyShot = 7,
              kOrderPlayerShot = 8, kOrderEscort = 9, kOrderBeam = 11, kOrderBeamLight = 12,
              kOrderExplosion = 13;

void showFrame(GameObject& self, const std::string& key) {
    self.require<platform::SpriteRenderer>().sprite = sprite(key);
}

std::vector<Vec2> boxPoints(float w, float h) {
    return {{-w / 2, -h / 2}, {w / 2, -h / 2}, {w / 2, h / 2}, {-w / 2, h / 2}};
}

// A moving body: dynamic, no gravity, not turned by what it touches.
platform::Rigidbody2D& movingBody(GameObject& o) {
    auto& b = o.add<platform::Rigidbody2D>();
    b.setFreezeRotation(true);
    return b;
}

void polygonCollider(GameObject& o, std::vector<Vec2> points, bool trigger) {
    auto& c = o.add<platform::PolygonCollider2D>();
    c.setPoints(std::move(points));
    c.setTrigger(trigger);
}

// A shot's animation: flying, then the hit flash that removes it.
void hitAnimation(GameObject& o, const char* flying, const char* hitState, const char* hitFrames) {
    auto& a = o.add<platform::Animator>();
    a.addState(anim::kShotFlying, 1.f, true).track([flying](GameObject& self, float) {
        auto& r = self.require<platform::SpriteRenderer>();
        if (r.sprite.key != flying) r.sprite = sprite(flying);
    });
    a.addState(hitState, 0.2f, false)
        .track(platform::frameTrack(frameKeys(hitFrames), 20.f, showFrame))
        .hook(std::make_shared<DestroyOnExit>());
}

// ---- the ship's side ---------------------------------------------------------------------

Template makeMotor() {
    // Lit turned by 90 degrees: the pictures lie on their side. Short flicker while idle, a long
    // one while moving, switched by the bool "Idle" that the joystick sets.
    return platform::makeTemplate(
        ObjectDef(templ::kMotor).with(drawn("engineFlameIdleAcross0", 9)).with([](GameObject& o) {
            auto& a = o.add<platform::Animator>();
            a.addState(anim::kMotorIdle, 0.25f, true)
                .track(platform::frameTrack(frameKeys("engineFlameIdleAcross"), 12.f, showFrame));
            a.addState(anim::kMotorMoving, 0.25f, true)
                .track(platform::frameTrack(frameKeys("engineFlameMovingAcross"), 12.f, showFrame));
            a.addBool(anim::kIdle, true);
            a.addTransition(anim::kMotorIdle, anim::kMotorMoving).whenBool(anim::kIdle, false);
            a.addTransition(anim::kMotorMoving, anim::kMotorIdle).whenBool(anim::kIdle, true);
        }));
}

// A drone on the escort layer, so that its own shots (and the ship's) pass through it.
Template makeDrone(const char* templateName, const char* muzzle, const char* art) {
    ObjectDef d(templateName);
    d.onLayer(layer::kEscorts).with(drawn(art, kOrderEscort)).with([](GameObject& o) {
        o.add<platform::Rigidbody2D>().setBodyType(platform::BodyType::Kinematic);
        auto& c = o.add<platform::CircleCollider2D>();
        c.setRadius(0.2f);
        c.setTrigger(true);
    });
    d.child(ObjectDef(muzzle).at({0.f, 0.3f, 0.f}));
    return platform::makeTemplate(std::move(d));
}

Template makeShotPlayer() {
    ObjectDef s(templ::kShotPlayer);
    s.tagged(tag::kFirePlayer).onLayer(layer::kPlayerShots);
    s.with(drawn("playerBulletAcross", kOrderPlayerShot)).with([](GameObject& o) {
        movingBody(o);
        polygonCollider(o, boxPoints(0.44f, 0.12f), true);  // lying along x: it flies turned by 90
        o.add<ContinuosVelocity>();
        o.add<Damage>();
        hitAnimation(o, "playerBulletAcross", anim::kShotPlayer2, "playerBulletHit");
    });
    return platform::makeTemplate(std::move(s));
}

Template makeShotDrone() {
    ObjectDef s(templ::kShotDrone);
    s.tagged(tag::kFirePlayer).onLayer(layer::kPlayerShots);
    s.with(drawn("droneShot", kOrderPlayerShot)).with([](GameObject& o) {
        movingBody(o);
        polygonCollider(o, boxPoints(0.12f, 0.26f), true);
        o.add<ContinuosVelocity>();
        o.add<Damage>();
    });
    return platform::makeTemplate(std::move(s));
}

Template makeShotDroneFollow() {
    ObjectDef s(templ::kShotDroneFollow);
    // Tagged as a player shot, so that the other player shots pass through it.
    s.tagged(tag::kFirePlayer).onLayer(layer::kPlayerShots);
    s.with(drawn("homingShot", kOrderPlayerShot)).with([](GameObject& o) {
        // A homing shot with nothing to chase drifts up and out of the view.
        movingBody(o).setVelocity({0.f, 6.f});
        polygonCollider(o, boxPoints(0.18f, 0.36f), true);
        o.add<ShotDroneFollow>();
        o.add<Damage>();
    });
    return platform::makeTemplate(std::move(s));
}

// ---- the laser beam ------------------------------------------------------------------------
// Three pieces on the beam's layer, each a kinematic body carrying the player's shot contact
// rule. Their trigger colliders start switched off: the beam switches them on when its ray
// meets something. The hit boxes are narrower than the pictures, whose edges are glow.
//
// What the player sees is the beam's picture, a part of the ship laid out over the pieces every
// frame: a contact ends a piece in the middle of a frame, and a picture that went with it would
// leave a one-frame gap in the beam. The pieces keep a clear copy of the picture, so that their
// size, their bounds and their leaving the view are those of what is drawn.

constexpr float kBeamHitWidth = 0.4f;  // the start and end pieces are widened by 1.5 on the ship

// The light of the beam: a quick shimmer of its brightness, the same on all three parts so that
// they meet unseen; `alpha` 0 for the pieces' clear copy.
platform::Color shimmer(float t, float alpha) {
    float k = 0.86f + 0.14f * std::sin(t * 5.f * 6.2831853f);
    return {k, k, 1.f, alpha};
}
constexpr float kShimmerLoop = 0.2f;  // one flicker of the shimmer; the animations loop on it

using BeamBody = std::function<void(GameObject&)>;
void noBody(GameObject&) {}

// The flare at the ship or the splash at the hit: an animated sprite. A piece's `body` goes
// between the picture and its animation.
std::function<void(GameObject&)> beamEndLook(const char* frames, float alpha, BeamBody body = noBody) {
    return [frames, alpha, body](GameObject& o) {
        drawn(frameKeys(frames)[0], kOrderBeamLight)(o);
        body(o);
        o.add<platform::Animator>()
            .addState(anim::kBeamHum, kShimmerLoop, true)
            .track(platform::frameTrack(frameKeys(frames), 15.f, showFrame))
            .track([alpha](GameObject& self, float t) {
                self.require<platform::SpriteRenderer>().color = shimmer(t, alpha);
            });
    };
}

// The beam between them, stretched to the gap: its picture repeats along it rather than
// stretching, and its bands of energy flow up the beam.
std::function<void(GameObject&)> beamMiddleLook(float alpha, BeamBody body = noBody) {
    return [alpha, body](GameObject& o) {
        auto& quad = o.add<platform::BackgroundQuad>();
        quad.texture = "laserMiddle";
        quad.size = sprite("laserMiddle").size;
        quad.sortingOrder = kOrderBeam;
        body(o);
        // Its picture covers the whole beam, from the origin (its parent) to the hit, twice its
        // height above the origin: the flare and the splash are drawn over its two ends, so the
        // beam shows no joints. Two tiles flow up in each flicker: ten units a second.
        o.add<platform::Animator>()
            .addState(anim::kBeamHum, kShimmerLoop, true)
            .track([alpha](GameObject& self, float t) {
                auto& q = self.require<platform::BackgroundQuad>();
                const platform::Transform& tr = self.transform();
                q.size.y = 2.f * tr.localPosition().y / std::max(std::fabs(tr.localScale().y), 1e-3f);
                q.tiling = {1.f, q.size.y * std::fabs(tr.lossyScale().y)};
                q.textureOffset = {0.f, -t * 10.f};
                q.color = shimmer(t, alpha);
            });
    };
}

constexpr float kClear = 0.f, kShown = 1.f;

// A piece's body: kinematic, a trigger collider of `shape` switched off, the shot contact rule.
template <class Collider, class Shape>
BeamBody beamBody(Shape shape) {
    return [shape](GameObject& o) {
        o.add<platform::Rigidbody2D>().setBodyType(platform::BodyType::Kinematic);
        auto& c = o.add<Collider>();
        shape(o, c);
        c.setTrigger(true);
        c.setEnabled(false);
        o.add<Damage>();
    };
}

Template beamEnd(const char* templateName, const char* frames) {
    ObjectDef p(templateName);
    p.onLayer(layer::kBeam);
    p.with(beamEndLook(
        frames, kClear,
        beamBody<platform::PolygonCollider2D>([](GameObject& o, platform::PolygonCollider2D& c) {
            c.setPoints(boxPoints(kBeamHitWidth, o.require<platform::SpriteRenderer>().sprite.size.y));
        })));
    return platform::makeTemplate(std::move(p));
}

Template beamMiddle() {
    ObjectDef p(templ::kLaser2);
    p.onLayer(layer::kBeam);
    p.with(
        beamMiddleLook(kClear, beamBody<platform::BoxCollider2D>([](GameObject&, platform::BoxCollider2D& c) {
                           c.setSize({kBeamHitWidth * 1.5f, 1.f});
                       })));
    return platform::makeTemplate(std::move(p));
}

// ---- the enemies' side -------------------------------------------------------------------

Template makeShotEnemy() {
    ObjectDef s(templ::kShotEnemy);
    s.tagged(tag::kFireEnemy).scaled({1.3f, 1.3f, 1.f});  // a bit larger, to read well on a phone
    s.with(drawn("enemyShotAcross", kOrderEnemyShot)).with([](GameObject& o) {
        movingBody(o);
        polygonCollider(o, boxPoints(0.36f, 0.14f), true);  // lying along x: it flies turned by -90
        o.add<ContinuosVelocity>();
        hitAnimation(o, "enemyShotAcross", anim::kShotEnemy2, "enemyShotHit");
    });
    return platform::makeTemplate(std::move(s));
}

// Hull outlines, nose down, about one unit across.
const std::vector<Vec2> kDartHull{{0.f, -0.5f}, {0.48f, 0.1f},   {0.42f, 0.38f},
                                  {0.f, 0.2f},  {-0.42f, 0.38f}, {-0.48f, 0.1f}};
const std::vector<Vec2> kCrabHull{{0.f, -0.42f},  {0.5f, -0.2f},  {0.52f, 0.2f}, {0.2f, 0.42f},
                                  {-0.2f, 0.42f}, {-0.52f, 0.2f}, {-0.5f, -0.2f}};
const std::vector<Vec2> kSaucerHull{{-0.25f, -0.42f}, {0.25f, -0.42f}, {0.5f, -0.15f}, {0.5f, 0.2f},
                                    {0.25f, 0.42f},   {-0.25f, 0.42f}, {-0.5f, 0.2f},  {-0.5f, -0.15f}};

Template makeEnemy(const std::string& templateName, int variant, const std::vector<Vec2>& hull, bool shoots,
                   float scale = 1.f) {
    ObjectDef e(templateName);
    e.tagged(tag::kEnemy).scaled({scale, scale, 1.f});
    e.with(drawn("enemyShip" + std::to_string(variant), kOrderEnemy)).with([hull, shoots](GameObject& o) {
        movingBody(o);
        polygonCollider(o, hull, false);
        o.add<EnemyStatus>();
        o.add<HitFlash>();
        o.add<ContinuosVelocity>();
        o.add<TrackEnemy>();
        if (shoots) {
            auto& gun = o.add<FireEnemy>();
            gun.BulletPrefab = made.shotEnemy;
            gun.BulletPosition = o.findChild(point::kBulletPosition);
        }
    });
    e.child(ObjectDef(point::kBulletPosition).at({0.f, -0.3f, 0.f}));
    return platform::makeTemplate(std::move(e));
}

Template makeAsteroid(const std::string& templateName, int variant, float radius, float scale = 1.f) {
    ObjectDef a(templateName);
    a.tagged(tag::kAsteroid).scaled({scale, scale, 1.f});
    a.with(drawn("asteroid" + std::to_string(variant), kOrderAsteroid)).with([radius](GameObject& o) {
        movingBody(o);
        o.add<platform::CircleCollider2D>().setRadius(radius);
        o.add<EnemyStatus>();
        o.add<HitFlash>();
        o.add<ContinuosVelocity>();
        o.add<TrackEnemy>();
    });
    return platform::makeTemplate(std::move(a));
}

// A slow twinkle: turns and swells.
platform::Track twinkle(float base, float amount, float turnPerSecond) {
    return [base, amount, turnPerSecond](GameObject& self, float t) {
        float s = base + amount * std::sin(t * 6.2831853f);
        self.transform().setLocalScale({s, s, 1.f});
        self.transform().setLocalRotation(t * turnPerSecond);
    };
}

Template makeBonusSparkle() {
    ObjectDef s(templ::kBonusSparkle);
    s.with(drawn("bonusSparkle", kOrderSparkle)).with([](GameObject& o) {
        // It keeps pace with the bonus object it was lit beside, and goes when it leaves the view.
        movingBody(o).setVelocity({0.f, -2.f});
        o.add<ContinuosVelocity>();
        o.add<platform::Animator>().addState("Twinkle", 1.f, true).track(twinkle(1.1f, 0.35f, 90.f));
    });
    return platform::makeTemplate(std::move(s));
}

Template makeBonus() {
    ObjectDef b("BonusCrystal");
    b.tagged(tag::kBonus);
    b.with(drawn("bonusObject", kOrderPickup)).with([](GameObject& o) {
        movingBody(o);
        polygonCollider(
            o, {{0.f, -0.42f}, {0.28f, -0.1f}, {0.28f, 0.2f}, {0.f, 0.42f}, {-0.28f, 0.2f}, {-0.28f, -0.1f}},
            false);
        o.add<EnemyStatus>();
        o.add<ContinuosVelocity>();
        o.add<TrackEnemy>();
        o.add<Particle>().particle = made.bonusSparkle;
    });
    return platform::makeTemplate(std::move(b));
}

Template makeHealPickup() {
    ObjectDef h(templ::kHealPickup);
    h.tagged(tag::kConsumable);
    h.with(drawn("healPickup", kOrderPickup)).with([](GameObject& o) {
        movingBody(o);
        o.add<platform::CircleCollider2D>().setRadius(0.32f);
        o.add<ContinuosVelocity>();
        o.add<platform::Animator>().addState("Pulse", 0.8f, true).track([](GameObject& self, float t) {
            float s = 1.f + 0.08f * std::sin(t / 0.8f * 6.2831853f);
            self.transform().setLocalScale({s, s, 1.f});
        });
    });
    return platform::makeTemplate(std::move(h));
}

// ---- blasts -------------------------------------------------------------------------------

float easeOut(float k) {
    k = std::clamp(k, 0.f, 1.f);
    return 1.f - (1.f - k) * (1.f - k);
}

// A piece of a blast that plays once, `seconds` long, drawn by `track` (given 0 to 1 through it).
ObjectDef blastPiece(const std::string& partName, const std::string& key, int order, float seconds,
                     std::function<void(GameObject&, float)> track) {
    return ObjectDef(partName).with(drawn(key, order)).with([seconds, track](GameObject& o) {
        o.add<platform::Animator>()
            .addState("Burst", seconds, false)
            .track([seconds, track](GameObject& self, float t) {
                track(self, std::clamp(t / seconds, 0.f, 1.f));
            });
    });
}

void fade(GameObject& self, float alpha) {
    self.require<platform::SpriteRenderer>().color = {1.f, 1.f, 1.f, std::clamp(alpha, 0.f, 1.f)};
}

// What a blast is made of, besides its fireball: a white flash at its heart, glowing shards of
// hull thrown out and spinning, and quick sparks flying further. Sizes in the blast's own units.
struct BlastRecipe {
    float flashSeconds;
    int shards;
    float shardReach, shardSeconds;
    int sparks;
    float sparkReach, sparkSeconds;
};

void addBlastPieces(ObjectDef& blast, const BlastRecipe& r) {
    blast.child(
        blastPiece("Flash", "blastGlow", kOrderExplosion + 1, r.flashSeconds, [](GameObject& self, float k) {
            const float s = 0.35f + 0.65f * easeOut(k);
            self.transform().setLocalScale({s, s, 1.f});
            fade(self, 1.f - k);
        }));
    for (int i = 0; i < r.shards; ++i) {
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.37f * static_cast<float>(i % 3)) /
                            static_cast<float>(r.shards);
        const float reach = r.shardReach * (0.7f + 0.3f * static_cast<float>((i * 7) % 5) / 4.f);
        const float spin = (i % 2 ? 1.f : -1.f) * (300.f + 60.f * static_cast<float>(i % 4));
        blast.child(
            blastPiece("Shard" + std::to_string(i), "debris" + std::to_string(i % 3), kOrderExplosion,
                       r.shardSeconds, [angle, reach, spin](GameObject& self, float k) {
                           const float d = reach * easeOut(k);
                           self.transform().setLocalPosition({d * std::cos(angle), d * std::sin(angle), 0.f});
                           self.transform().setLocalRotation(spin * k);
                           fade(self, 1.f - k * k * k);
                       }));
    }
    for (int i = 0; i < r.sparks; ++i) {
        const float angle = 6.2831853f * (static_cast<float>(i) + 0.5f) / static_cast<float>(r.sparks);
        const float reach = r.sparkReach * (0.75f + 0.25f * static_cast<float>((i * 3) % 4) / 3.f);
        blast.child(
            blastPiece("Spark" + std::to_string(i), "spark", kOrderExplosion + 1, r.sparkSeconds,
                       [angle, reach](GameObject& self, float k) {
                           const float d = reach * easeOut(k);
                           self.transform().setLocalPosition({d * std::cos(angle), d * std::sin(angle), 0.f});
                           const float s = 0.55f * (1.f - 0.6f * k);
                           self.transform().setLocalScale({s, s, 1.f});
                           fade(self, 1.f - k);
                       }));
    }
}

// A kill's blast, about 0.65 s of fire; the kill scales it to what died and removes it 1 s later.
Template makeExplosion() {
    ObjectDef x(templ::kExplosion);
    x.with(drawn("explosion0", kOrderExplosion)).with([](GameObject& o) {
        o.add<platform::Animator>()
            .addState("Burst", 0.64f, false)
            .track(platform::frameTrack(frameKeys("explosion"), 12.5f, showFrame));
    });
    addBlastPieces(x, {0.3f, 6, 0.95f, 0.7f, 8, 1.15f, 0.4f});
    return platform::makeTemplate(std::move(x));
}

// The ship's death: a much larger, slower blast, more debris, and a second burst as it goes.
Template makeShipWreck() {
    ObjectDef x(templ::kShipWreck);
    x.scaled({3.4f, 3.4f, 1.f});
    x.with(drawn("explosion0", kOrderExplosion)).with([](GameObject& o) {
        o.add<platform::Animator>()
            .addState("Burst", 0.9f, false)
            .track(platform::frameTrack(frameKeys("explosion"), 9.f, showFrame));
    });
    addBlastPieces(x, {0.45f, 10, 1.2f, 1.0f, 12, 1.5f, 0.55f});
    x.child(ObjectDef("SecondBurst")
                .at({0.25f, 0.2f, 0.f})
                .with(drawn("explosion0", kOrderExplosion + 1))
                .with([](GameObject& o) {
                    o.transform().setLocalScale({0.6f, 0.6f, 1.f});
                    auto frames = frameKeys("explosion");
                    o.require<platform::SpriteRenderer>().setEnabled(false);
                    o.add<platform::Animator>()
                        .addState("Burst", 1.f, false)
                        .track([frames](GameObject& self, float t) {
                            // Lit a quarter second after the first.
                            auto& r = self.require<platform::SpriteRenderer>();
                            const float at = t - 0.25f;
                            r.setEnabled(at >= 0.f && at < 0.64f);
                            if (at < 0.f) return;
                            const auto f = std::min(frames.size() - 1, static_cast<size_t>(at * 12.5f));
                            if (r.sprite.key != frames[f]) r.sprite = sprite(frames[f]);
                        });
                }));
    return platform::makeTemplate(std::move(x));
}

// Where a shot lands: a white-hot star that pops and fades within a fifth of a second.
Template makeSpark() {
    ObjectDef s(templ::kSpark);
    s.with(drawn("spark", kOrderExplosion + 1)).with([](GameObject& o) {
        o.add<platform::Animator>().addState("Pop", 0.18f, false).track([](GameObject& self, float t) {
            const float k = std::clamp(t / 0.18f, 0.f, 1.f);
            const float size = 0.7f + 0.6f * easeOut(k);
            self.transform().setLocalScale({size, size, 1.f});
            self.transform().setLocalRotation(45.f * k);
            fade(self, 1.f - k * k);
        });
    });
    return platform::makeTemplate(std::move(s));
}
}  // namespace

const CombatTemplates& makeCombatTemplates() {
    registerSprites();
    made.motor = makeMotor();
    made.droneE = makeDrone(templ::kDroneE, name::kDroneTiroE, "sideDrone");
    made.droneD = makeDrone(templ::kDroneD, name::kDroneTiroD, "sideDrone");
    made.droneFollowE = makeDrone(templ::kDroneFollowE, name::kDroneFollowTiroE, "followDrone");
    made.droneFollowD = makeDrone(templ::kDroneFollowD, name::kDroneFollowTiroD, "followDrone");
    made.shotPlayer = makeShotPlayer();
    made.shotDrone = makeShotDrone();
    made.shotDroneFollow = makeShotDroneFollow();
    made.laserStart = beamEnd(templ::kLaser1, "laserStart");
    made.laserMiddle = beamMiddle();
    made.laserEnd = beamEnd(templ::kLaser3, "laserEnd");
    made.shotEnemy = makeShotEnemy();
    made.enemies = {makeEnemy("EnemyDart", 0, kDartHull, true), makeEnemy("EnemyCrab", 1, kCrabHull, true),
                    makeEnemy("EnemySaucer", 2, kSaucerHull, false),
                    // The spawner never draws the last entry: the big saucer waits for a later wave.
                    makeEnemy("EnemyMothership", 2, kSaucerHull, true, 1.6f)};
    made.asteroids = {makeAsteroid("AsteroidCraggy", 0, 0.45f), makeAsteroid("AsteroidPitted", 1, 0.45f),
                      makeAsteroid("AsteroidBoulder", 0, 0.45f, 1.7f)};
    made.bonusSparkle = makeBonusSparkle();
    made.bonus = makeBonus();
    made.healPickup = makeHealPickup();
    made.explosion = makeExplosion();
    made.shipWreck = makeShipWreck();
    made.spark = makeSpark();
    platform::Resources::registerTemplate(resource::kExplosion, made.explosion);
    platform::Resources::registerTemplate(resource::kShipWreck, made.shipWreck);
    platform::Resources::registerTemplate(resource::kSpark, made.spark);
    ready = true;
    return made;
}

const CombatTemplates& combatTemplates() {
    if (!ready) throw std::logic_error("the combat templates are made at start-up, before any scene loads");
    return made;
}

// Both spawners stand just above the view's top edge, so what they send flies in from off screen.
constexpr float kSpawnHeight = 11.2f;

ObjectDef enemySpawnerObject() {
    return ObjectDef(spawner::kEnemies).at({0.f, kSpawnHeight, 0.f}).with([](GameObject& o) {
        auto& s = o.add<SpawnEnemy>();
        s.Enemys = made.enemies;
        s.Asteroids = made.asteroids;
        s.Bonus = {made.bonus};
    });
}

ObjectDef consumableSpawnerObject() {
    return ObjectDef(spawner::kConsumables).at({0.f, kSpawnHeight, 0.f}).with([](GameObject& o) {
        o.add<SpawnConsumables>().Consumables = {made.healPickup};
    });
}

ObjectDef laserPicture() {
    ObjectDef picture(name::kLaserPicture);
    picture.inactive();  // shown while the laser period runs
    picture.child(ObjectDef(name::kLaserFlare).with(beamEndLook("laserStart", kShown)));
    picture.child(ObjectDef(name::kLaserBody).with(beamMiddleLook(kShown)));
    picture.child(ObjectDef(name::kLaserSplash).with(beamEndLook("laserEnd", kShown)));
    return picture;
}

ObjectDef bonusOfferDialog() {
    constexpr Vec2 kCentre{0.5f, 0.5f};
    // Its answers are the advert manager's: it binds "Sim" and "Nao" and closes the dialog.
    return kit::dialog(
        name::kAlert, kCentre, {0.f, 60.f}, {400.f, 250.f},
        {kit::text("AlertTitle", "BONUS!", {0.5f, 1.f}, {0.f, -48.f}, {360.f, 50.f}, 38.f,
                   {1.f, 0.85f, 0.3f, 1.f}),
         kit::text("AlertText", "Watch a video for bonus points?", kCentre, {0.f, 8.f}, {360.f, 40.f}, 22.f),
         kit::button(name::kSim, "buttonBackground", "YES", {0.27f, 0.f}, {0.f, 52.f}, {160.f, 60.f}),
         kit::button(name::kNao, "buttonBackground", "NO", {0.73f, 0.f}, {0.f, 52.f}, {160.f, 60.f})});
}

}  // namespace aw
