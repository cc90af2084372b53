// Spawners, enemy strength, enemy fire and tracking, and the ship's guns.
#include <algorithm>
#include <map>
#include <set>

#include "audio/audio_manager.h"
#include "combat/combat_fixture.h"
#include "combat/effects.h"
#include "combat/spawners.h"
#include "platform/io/network.h"
#include "player/mechanics.h"
#include "scenes/combat_templates.h"
#include "ui/ui_manager.h"

using namespace aw;
using platform::GameObject;
using platform::Vec3;

namespace {

// Notes when and where each object of its template comes into being.
struct Birth {
    // Carries the "(Clone)" suffix the engine gives to spawned copies, so a template made as "A"
    // is looked up as "A(Clone)".
    std::string name;
    // Engine time, not time since the test began; subtract start before comparing with a schedule.
    double time;
    Vec3 at;
    float rotation;
};
// Shared by the tests of this program, in order of birth. SetUp empties it, as births left from an
// earlier test would spoil the counts and indexes below.
std::vector<Birth> births;

// Records in awake, so the position and rotation are those the object was spawned with, before any
// later movement.
struct BirthProbe : platform::Behaviour {
    void awake() override {
        births.push_back({gameObject().name(), platform::engine().time().time(), transform().position(),
                          transform().rotation()});
    }
};

// Stands in for a real ship, rock, shot or effect: its objects carry just the probe, so they
// neither move nor remove themselves and their births are easy to tell apart by name.
platform::Template probe(const std::string& n) {
    return platform::makeTemplate(platform::ObjectDef(n).with([](GameObject& o) { o.add<BirthProbe>(); }));
}

// Times keep the order of birth; a name that was not spawned gives an empty list, which tests use
// to show that a template is not drawn.
std::vector<double> timesOf(const std::string& n) {
    std::vector<double> t;
    for (auto& b : births)
        if (b.name == n) t.push_back(b.time);
    return t;
}

class SpawnTest : public CombatTest {
  protected:
    // The start time is read after the scene has been entered, so that the frames spent entering
    // it do not shift the expected schedules.
    void SetUp() override {
        births.clear();
        enterQuietGame();
        start = engine.time().time();
    }
    // The network override is static and would outlast this fixture, so it is lifted here for the
    // tests that follow.
    void TearDown() override {
        platform::Network::setOverride(std::nullopt);
        CombatTest::TearDown();
    }
    // Builds a spawner at height 11 and depth 2. The templates are filled in after the component
    // is added but before the test runs a frame, so its first scheduled spawn finds them in place.
    SpawnEnemy& spawner(std::vector<platform::Template> ships, std::vector<platform::Template> rocks) {
        GameObject& o = engine.createObject("TestSpawner");
        o.transform().setPosition({0.f, 11.f, 2.f});
        auto& s = o.add<SpawnEnemy>();
        s.Enemys = std::move(ships);
        s.Asteroids = std::move(rocks);
        s.Bonus = {probe("Bonus")};
        return s;
    }
    double start = 0.0;
};

// Ships are due at 1, 3, 5 ... 59 s, so 60.5 s hold exactly 30; the next would come at 61 s. The
// extra half second keeps the last one clear of the boundary.
TEST_F(SpawnTest, ShipsEveryTwoSecondsAsteroidsEveryTwoOrThreeAndTheStepAfterTwenty) {
    // Set before the spawner exists, because it looks at the connection when it starts.
    platform::Network::setOverride(platform::Reachability::NotReachable);
    SpawnEnemy& s = spawner({probe("A"), probe("B"), probe("C")}, {probe("R"), probe("S")});
    int32_t before = GameManager::instance->contEnemy;
    seconds(60.5);
    // Which of the two ship templates is drawn is random, so their times are merged and sorted
    // before the two-second rhythm is checked.
    std::vector<double> ships = timesOf("A(Clone)"), b = timesOf("B(Clone)");
    ships.insert(ships.end(), b.begin(), b.end());
    std::sort(ships.begin(), ships.end());
    ASSERT_EQ(ships.size(), 30u);
    for (size_t i = 0; i < ships.size(); ++i) EXPECT_NEAR(ships[i] - start, 1.0 + 2.0 * i, 0.02);
    EXPECT_TRUE(timesOf("C(Clone)").empty());  // the last template is never drawn
    EXPECT_TRUE(timesOf("S(Clone)").empty());
    std::vector<double> rocks = timesOf("R(Clone)");
    ASSERT_GE(rocks.size(), 2u);
    // The asteroid interval is either 2 or 3 seconds, so both are accepted, while the first rock
    // is due at 2 s in either case.
    double period = rocks[1] - rocks[0];
    EXPECT_TRUE(std::abs(period - 2.0) < 0.02 || std::abs(period - 3.0) < 0.02);
    EXPECT_NEAR(rocks[0] - start, 2.0, 0.02);
    // Every 20th ship-or-asteroid spawn raises the difficulty and restarts the count.
    int spawns = static_cast<int>(ships.size() + rocks.size());
    // With a steady 2 s interval there are 30 rocks, 60 spawns, three rises and a count of 0; with
    // 3 s there are 20 rocks, 50 spawns, two rises and a count of 10.
    EXPECT_EQ(GameManager::instance->contEnemy - before, spawns / 20);
    EXPECT_EQ(s.aux, spawns % 20);
    EXPECT_TRUE(timesOf("Bonus(Clone)").empty());  // offline at the start: no bonus objects
    // Objects appear at the spawner's height and one unit deeper than it: 2 + 1 = 3.
    for (auto& bth : births) {
        EXPECT_NEAR(bth.at.y, 11.f, 1e-5);
        EXPECT_NEAR(bth.at.z, 3.f, 1e-5);
    }
}

// With several templates the last is left out of the draw; a list of one must still yield that
// one. Ten seconds hold ships at 1, 3, 5, 7 and 9 s.
TEST_F(SpawnTest, ASingleTemplateIsDrawnAndBonusObjectsKeepTwoUnitsFromTheEdges) {
    platform::Network::setOverride(platform::Reachability::ViaCarrierData);
    SpawnEnemy& s = spawner({probe("Only")}, {probe("Rock")});
    seconds(10.0);
    EXPECT_EQ(timesOf("Only(Clone)").size(), 5u);
    // Called directly to get many positions without waiting for the schedule, since the position
    // across the view is random.
    for (int i = 0; i < 40; ++i) s.NextBonus();
    // The view is centred on x = 0, so its corner gives half its width and the allowed range is
    // symmetric.
    float half = viewCorner().x;
    for (auto& b : births)
        if (b.name == "Bonus(Clone)") {
            EXPECT_GE(b.at.x, 2.f - half);
            EXPECT_LE(b.at.x, half - 2.f);
        }
    int32_t n = GameManager::instance->contEnemy;
    // Bonus spawns do not count.
    EXPECT_EQ(s.aux, static_cast<int>(timesOf("Only(Clone)").size() + timesOf("Rock(Clone)").size()));
    EXPECT_EQ(GameManager::instance->contEnemy, n);
}

// For counter n, enemies get n + 1 in all three values and asteroids one more damage than that.
// Bonus objects stay at 1, 0, 0 whatever n is, and an unknown tag gets just its value, n + 1.
TEST_F(SpawnTest, StrengthFollowsTheDifficultyCounterAndAsteroidsSpin) {
    struct Row {
        const char* tag;
        int n, hp, dano, valor;
    } rows[] = {
        {tag::kEnemy, 0, 1, 1, 1}, {tag::kAsteroid, 0, 1, 2, 1}, {tag::kBonus, 0, 1, 0, 0},
        {tag::kEnemy, 3, 4, 4, 4}, {tag::kAsteroid, 3, 4, 5, 4}, {tag::kBonus, 3, 1, 0, 0},
        {"Untagged", 3, 0, 0, 4},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.tag) + " n=" + std::to_string(r.n));
        // The counter and the tag must be set before the first frame, when the component works out
        // its strength from them.
        GameManager::instance->contEnemy = r.n;
        GameObject& o = engine.createObject("Made");
        o.setTag(r.tag);
        auto& e = o.add<EnemyStatus>();
        frames(1);
        EXPECT_EQ(e.hp, r.hp);
        EXPECT_EQ(e.dano, r.dano);
        EXPECT_EQ(e.valor, r.valor);
        // Sampled after that first frame, so exactly one second of turning is measured; wrapping
        // the difference keeps it right when the angle passes a full turn.
        float turned = o.transform().rotation();
        seconds(1.0);
        float expected = std::string(r.tag) == tag::kAsteroid ? 100.f : 0.f;
        EXPECT_NEAR(platform::wrapDegrees(o.transform().rotation() - turned), expected, 0.5f);
        engine.destroy(o);
    }
}

// Shots are due at 1, 2.5 and 4 s; the fourth, at 5.5 s, lies beyond the 4.55 s run.
TEST_F(SpawnTest, EnemyGunFiresOneUnitBelowItsMuzzleEveryOneAndAHalfSeconds) {
    GameObject& ship = engine.createObject("Shooter");
    ship.transform().setPosition({1.f, 4.f, 0.f});
    GameObject& muzzle = engine.createObject("Muzzle", &ship);
    // The muzzle is a child of the shooter, so its world height is 4 - 0.3 = 3.7 and the shot is
    // born at 2.7.
    muzzle.transform().setLocalPosition({0.f, -0.3f, 0.f});
    auto& gun = ship.add<FireEnemy>();
    gun.BulletPrefab = probe("Shot");
    gun.BulletPosition = muzzle;
    seconds(4.55);
    std::vector<double> t = timesOf("Shot(Clone)");
    ASSERT_EQ(t.size(), 3u);
    for (size_t i = 0; i < t.size(); ++i) EXPECT_NEAR(t[i] - start, 1.0 + 1.5 * i, 0.02);
    EXPECT_NEAR(births[0].at.y, 2.7f, 1e-5);
    EXPECT_NEAR(births[0].at.x, 1.f, 1e-5);
    EXPECT_NEAR(births[0].rotation, -90.f, 1e-4);
}

// Spawned far outside at x = 50, the enemy must be pulled in within one frame until its whole
// sprite fits, which is why half its width is taken off the view's edge. The loose tolerance on y
// leaves room for its own movement in that frame.
TEST_F(SpawnTest, TrackingPullsAnObjectAtTheEdgeInsideTheView) {
    GameObject& e = engine.spawn(combatTemplates().enemies[0], {50.f, 3.f, 0.f}, 0.f);
    frames(1);
    float half = e.require<platform::SpriteRenderer>().bounds().extents.x;
    EXPECT_NEAR(e.transform().position().x, viewCorner().x - half, 1e-4);
    EXPECT_NEAR(e.transform().position().y, 3.f, 0.1f);
}

// ---- the ship's guns --------------------------------------------------------------------

TEST_F(CombatTest, TheShipsGunsKeepTheirScheduleAndOneMotorBurns) {
    enterGame();
    // Without the spawners no new enemies or consumables come in to meet the ship or its shots
    // while the volleys are timed.
    for (const char* s : {spawner::kEnemies, spawner::kConsumables}) engine.destroy(*engine.find(s));
    double setUp = engine.time().time();
    std::map<std::string, std::vector<double>> seen;
    // Objects already noted, by index and generation together, so that a new object in a reused
    // slot still counts as new.
    std::set<std::pair<uint32_t, uint32_t>> known;
    Vec3 left{}, right{};
    std::vector<std::pair<Vec3, float>> mainShots;
    // The limit of 10.2 s takes in the follow drones' third volley at 10 s and ends before the
    // main gun's tenth at 10.5 s.
    while (engine.time().time() - setUp < 10.2) {
        frames(1);
        for (auto& o : engine.objects()) {
            if (!known.insert({o->handle().index, o->handle().generation}).second) continue;
            const std::string& n = o->name();
            if (n == "ShotPlayer(Clone)" || n == spawned::kShotDrone || n == spawned::kShotDroneFollow) {
                seen[n].push_back(engine.time().time() - setUp);
                if (n == "ShotPlayer(Clone)" && mainShots.size() < 2) {
                    // The gun points are read in the same frame as the shots are first seen, so
                    // that both are compared at the same position of the ship.
                    mainShots.push_back({o->transform().position(), o->transform().rotation()});
                    left = engine.find(point::kLeftBullet)->transform().position();
                    right = engine.find(point::kRightBullet)->transform().position();
                }
            }
        }
    }
    // Both shots of a volley are noted in one frame and so stand side by side in the list; taking
    // every second entry turns 18 shots into 9 volleys.
    auto volleysAt = [](const std::vector<double>& t) {
        std::vector<double> v;
        for (size_t i = 0; i < t.size(); i += 2) v.push_back(t[i]);
        return v;
    };
    // Two shots a volley: the main gun and the side drones at 1.5 s, 2.5 s ...; the follow
    // drones at 2 s, 6 s, 10 s. A volley shows in the frame its call runs, within a frame.
    auto mainV = volleysAt(seen["ShotPlayer(Clone)"]);
    auto sideV = volleysAt(seen[spawned::kShotDrone]);
    auto followV = volleysAt(seen[spawned::kShotDroneFollow]);
    ASSERT_EQ(mainV.size(), 9u);
    ASSERT_EQ(sideV.size(), 9u);
    ASSERT_EQ(followV.size(), 3u);
    for (size_t i = 0; i < 9; ++i) {
        EXPECT_NEAR(mainV[i], 1.5 + i, 0.02);
        EXPECT_NEAR(sideV[i], 1.5 + i, 0.02);
    }
    for (size_t i = 0; i < 3; ++i) EXPECT_NEAR(followV[i], 2.0 + 4.0 * i, 0.02);
    // The main gun's shots: 1.7 units above and 0.05 to the left of each gun point, turned 90.
    ASSERT_EQ(mainShots.size(), 2u);
    // The right gun fires first, so the first shot noted is compared with the right point and the
    // second with the left.
    EXPECT_NEAR(mainShots[0].first.x, right.x - 0.05f, 1e-4);
    EXPECT_NEAR(mainShots[0].first.y, right.y + 1.7f, 1e-4);
    EXPECT_NEAR(mainShots[1].first.x, left.x - 0.05f, 1e-4);
    EXPECT_NEAR(mainShots[0].second, 90.f, 1e-4);
    // Exactly one engine flame, the one the ship lit, riding on "MotorSpawn".
    int motors = 0;
    for (auto& o : engine.objects())
        if (o->name() == name::kMotor && !o->destroyRequested()) ++motors;
    EXPECT_EQ(motors, 1);
    EXPECT_EQ(engine.find(name::kMotor)->transform().parent(), engine.find(name::kMotorSpawn));
    for (const char* d : {spawned::kDroneE, spawned::kDroneD, spawned::kDroneFollowE, spawned::kDroneFollowD})
        EXPECT_NE(engine.find(d), nullptr) << d;
}

// A ship held at the top edge fires from above the view: those shots, and the enemies' shots
// fired below the bottom edge, are removed as they fly away, so nothing piles up.
TEST_F(CombatTest, LiveCountsStayFlatWithTheShipHeldAtTheTop) {
    enterGame();
    const size_t atStart = engine.objectCount();
    // Enough hit points to outlast a minute of hits, since a death would end the measurement.
    status().currentHp = status().maxHp = 1000000;
    std::vector<int> shots;
    for (int second = 0; second < 60; ++second) {
        ship().transform().setPosition({0.f, 20.f, 0.f});  // the screen bounds keep it at the top
        seconds(1.0);
        // The first ten seconds are left out, so that the samples show the settled level rather
        // than the build-up.
        if (second >= 10) shots.push_back(live(tag::kFirePlayer) + live(tag::kFireEnemy));
    }
    int most = *std::max_element(shots.begin(), shots.end());
    EXPECT_LE(most, 40);
    // Measured against the scene as it started (its interface included), so that what piles up is
    // seen, not the size of the HUD.
    EXPECT_LE(engine.objectCount(), atStart + 60);
    EXPECT_LE(live(tag::kEnemy) + live(tag::kAsteroid), 20);
}

}  // namespace

namespace {

TEST_F(CombatTest, TheMainGunIsSilentWhileTheLaserRunsAndTheDronesFireOn) {
    enterQuietGame();
    seconds(1.6);  // past the first volley
    // Leaves out objects already marked for destruction, which stay in the engine's list for a
    // while.
    auto count = [&](const std::string& n) {
        int k = 0;
        for (auto& o : engine.objects())
            if (o->name() == n && !o->destroyRequested()) ++k;
        return k;
    };
    // Clears the shots of the scheduled volley, so that the counts below hold just what the direct
    // calls fire.
    for (auto& o : engine.objects())
        if (o->name() == std::string(templ::kShotPlayer) + platform::kCloneSuffix ||
            o->name() == spawned::kShotDrone)
            engine.destroy(*o);
    frames(1);
    UIManager::instance->laser = true;
    // An effect that has not been played has no entry in the map, so absence is read as zero
    // plays.
    uint64_t shots = AudioManager::instance->effectPlays().count(effect::kShot)
                         ? AudioManager::instance->effectPlays().at(effect::kShot)
                         : 0;
    // No frame runs from here to the last check, so the guns' own schedule cannot add shots to the
    // counts.
    ship().require<Mechanics>().Fire();
    ship().require<Mechanics>().FireDrone();
    EXPECT_EQ(count(std::string(templ::kShotPlayer) + platform::kCloneSuffix), 0);
    EXPECT_EQ(count(spawned::kShotDrone), 2);
    EXPECT_EQ(AudioManager::instance->effectPlays().count(effect::kShot)
                  ? AudioManager::instance->effectPlays().at(effect::kShot)
                  : 0,
              shots);
    UIManager::instance->laser = false;
    // The same call fires again once the flag is down, which shows that the laser alone held the
    // gun back.
    ship().require<Mechanics>().Fire();
    EXPECT_EQ(count(std::string(templ::kShotPlayer) + platform::kCloneSuffix), 2);
}

// The shots' layer and the drones' layer never meet, triggers included: a drone shot fired from
// inside its drone flies on.
TEST_F(CombatTest, ShotsPassThroughTheDronesTheyLeave) {
    enterQuietGame();
    GameObject& drone = *engine.find(spawned::kDroneE);
    ASSERT_EQ(drone.layer(), layer::kEscorts);
    seconds(0.5);
    // Held as a Ref, which turns empty when its object is gone; a plain reference could not be
    // tested after the frames below.
    platform::Ref<GameObject> shot =
        engine.spawn(combatTemplates().shotDrone, drone.transform().position(), 0.f);
    ASSERT_EQ(shot->layer(), layer::kPlayerShots);
    frames(3);
    ASSERT_TRUE(shot);
    EXPECT_FALSE(shot->destroyRequested());
    // The flight above shows one pair of layers at work; these settings cover the laser beam's
    // pairs too.
    EXPECT_TRUE(physics.layerCollisionIgnored(layer::kPlayerShots, layer::kEscorts));
    EXPECT_TRUE(physics.layerCollisionIgnored(layer::kBeam, layer::kEscorts));
    EXPECT_TRUE(physics.layerCollisionIgnored(layer::kBeam, layer::kPlayerShots));
}

}  // namespace

namespace {

// Two components whose names differ by case are covered: both spawn a free effect at their
// object's position, and Particle also keeps a reference to it in owner.
TEST_F(SpawnTest, EffectsAreSpawnedFreeAndOutliveTheirObjects) {
    platform::Template glint = probe("Glint");
    std::vector<platform::Ref<GameObject>> makers;
    for (float x : {-1.f, 2.f}) {
        GameObject& o = engine.createObject("Maker");
        o.transform().setPosition({x, 3.f, 0.f});
        o.add<particle>().particula = glint;
        makers.push_back(o);
    }
    GameObject& keeper = engine.createObject("Keeper");
    keeper.transform().setPosition({0.f, 1.f, 0.f});
    auto& companion = keeper.add<Particle>();
    companion.particle = glint;
    frames(1);
    // The effects are born in the order their makers were created, so births 0 and 1 belong to the
    // two makers and the third to the keeper.
    ASSERT_EQ(timesOf("Glint(Clone)").size(), 3u);
    EXPECT_NEAR(births[0].at.x, -1.f, 1e-5);
    EXPECT_NEAR(births[1].at.x, 2.f, 1e-5);
    ASSERT_TRUE(companion.owner);
    EXPECT_EQ(companion.owner->transform().parent(), nullptr);  // not attached to its object
    EXPECT_EQ(companion.owner->transform().position(), (Vec3{0.f, 1.f, 0.f}));
    // If the effects were children of their makers, they would be destroyed along with them here.
    for (auto& m : makers) engine.destroy(*m);
    engine.destroy(keeper);
    frames(1);
    int left = 0;
    for (auto& o : engine.objects())
        if (o->name() == "Glint(Clone)" && !o->destroyRequested()) ++left;
    EXPECT_EQ(left, 3);
}

}  // namespace
