// The contact and damage rules: what a player shot and the ship do to what they touch.
#include <filesystem>
#include "audio/audio_manager.h"
#include "combat/combat_fixture.h"

#include "combat/effects.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "platform/io/settings.h"
#include "scenes/combat_templates.h"
#include "state/best_run.h"
#include "ui/ui_manager.h"

using namespace aw;
using platform::GameObject;

namespace {

// Stages single contacts by calling the trigger handlers or TiraHp directly, so a test decides
// exactly which two objects meet and when. What follows from a contact is then read from the
// objects, the settings and the counters.
class ContactTest : public CombatTest {
  protected:
    // Round values keep the sums readable: 100 hit points, and shots that take one hit point each.
    void SetUp() override {
        enterQuietGame();
        status().currentHp = status().maxHp = 100;
        status().dano = 1;
    }
    GameObject& bullet() { return engine.spawn(combatTemplates().shotPlayer, {0.f, -2.f, 0.f}, 90.f); }
    GameObject& droneShot() { return engine.spawn(combatTemplates().shotDrone, {0.f, -2.f, 0.f}, 0.f); }
    // Lets the lockout of the last exchange run out.
    void afterLockout() { seconds(0.15); }
    std::string stateOf(GameObject& o) { return o.require<platform::Animator>().currentState(); }
    // Plays of the explosion sound so far. A sound that has not been played has no entry in the
    // map, which counts as 0. Tests compare two readings, not absolute numbers.
    uint64_t explosionSounds() {
        auto& plays = AudioManager::instance->effectPlays();
        auto it = plays.find(effect::kExplosion);
        return it == plays.end() ? 0 : it->second;
    }
    // The charge is read from the fill of its bar on screen, so it is a fraction and not a number
    // of points.
    float charge() { return engine.find(name::kMana)->require<platform::UiImage>().fillAmount(); }
};

// One row of the shot matrix: the tag that is hit, and what must become of it and of the shot.
struct ShotCase {
    const char* tag;
    bool otherDestroyed;
    bool damaged;  // the other's hit points fall by the ship's damage
    bool shotEnds;
};

TEST_F(ContactTest, ShotContactMatrix) {
    const ShotCase cases[] = {
        {tag::kFireEnemy, true, false, true},    {tag::kEnemy, false, true, true},
        {tag::kAsteroid, false, true, true},     {tag::kBonus, false, true, true},
        {tag::kShip, false, false, false},       {tag::kFirePlayer, false, false, false},
        {tag::kConsumable, false, false, false}, {"Untagged", false, false, true},
    };
    for (const ShotCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // Both kinds of shot follow the same rules towards the other object and differ only in how
        // they end themselves.
        for (bool drone : {false, true}) {
            GameObject& other = foe(c.tag, 3);
            GameObject& shot = drone ? droneShot() : bullet();
            frames(1);
            shot.require<Damage>().onTriggerEnter(colliderOf(other));
            EXPECT_EQ(other.destroyRequested(), c.otherDestroyed);
            // Only the three enemy tags get an EnemyStatus from foe(); the other rows have no hit
            // points to check. Starting from 3, one hit of damage 1 leaves 2, so no row turns into
            // a kill.
            if (auto* e = other.get<EnemyStatus>()) {
                EXPECT_EQ(e->hp, c.damaged ? 2 : 3);
            }
            if (drone) {
                // Drone shots and laser pieces end at once; the ship's bullets play their hit.
                EXPECT_EQ(shot.destroyRequested(), c.shotEnds);
            } else {
                EXPECT_FALSE(shot.destroyRequested());
                EXPECT_EQ(stateOf(shot), c.shotEnds ? anim::kShotPlayer2 : anim::kShotFlying);
            }
            // Both objects go before the next round, and the lockout must run out too, or the next
            // hit would be dropped and its row would fail.
            engine.destroy(other);
            engine.destroy(shot);
            afterLockout();
        }
    }
}

// One exchange sets inCd, and until it clears, further exchanges are dropped whichever enemy they
// involve. The second enemy is there to show that the lockout belongs to the ship and not to the
// enemy that was hit.
TEST_F(ContactTest, LockoutDropsEveryExchangeForATenthOfASecond) {
    GameObject& a = foe(tag::kEnemy, 3);
    GameObject& b = foe(tag::kAsteroid, 3, 4);
    naves().TiraHp(a.get<EnemyStatus>(), &status(), exchange::kShotPlayer);
    EXPECT_EQ(a.require<EnemyStatus>().hp, 2);
    EXPECT_TRUE(naves().inCd);
    // Within the lockout nothing passes, on either side: no damage, no ramming.
    GameObject& shot = bullet();
    frames(1);
    shot.require<Damage>().onTriggerEnter(colliderOf(a));
    // Outside the lockout this ram would cost the ship 8 hit points, twice the asteroid's 4, and
    // destroy the asteroid.
    naves().onTriggerEnter(colliderOf(b));
    EXPECT_EQ(a.require<EnemyStatus>().hp, 2);
    EXPECT_EQ(status().currentHp, 100);
    EXPECT_FALSE(b.destroyRequested());
    EXPECT_EQ(stateOf(shot), anim::kShotPlayer2);  // a shot landing in the lockout still ends
    seconds(0.1);
    EXPECT_FALSE(naves().inCd);
    naves().TiraHp(a.get<EnemyStatus>(), &status(), exchange::kShotPlayer);
    EXPECT_EQ(a.require<EnemyStatus>().hp, 1);
}

// Shows two different refusals. A missing or destroyed side stops TiraHp at its guard, before the
// lockout starts; an unknown exchange name gets past the guard, changes no hit points and still
// starts the lockout.
TEST_F(ContactTest, AMissingOrDestroyedSideOrAnUnknownExchangeChangesNothing) {
    GameObject& a = foe(tag::kEnemy, 3);
    naves().TiraHp(nullptr, &status(), exchange::kShotPlayer);
    naves().TiraHp(a.get<EnemyStatus>(), nullptr, exchange::kColisao);
    EXPECT_FALSE(naves().inCd);
    engine.destroy(a);
    // The destroyed enemy can still be read here, because destroying only marks it until a later
    // frame. TiraHp must therefore look at the mark; a null check would not catch this.
    naves().TiraHp(a.get<EnemyStatus>(), &status(), exchange::kColisao);
    EXPECT_EQ(status().currentHp, 100);
    EXPECT_FALSE(naves().inCd);
    GameObject& b = foe(tag::kEnemy, 3);
    naves().TiraHp(b.get<EnemyStatus>(), &status(), "other");
    EXPECT_EQ(b.require<EnemyStatus>().hp, 3);
    EXPECT_TRUE(naves().inCd);  // passed the guard: the lockout still starts
}

// One row of the ramming matrix: the other object's damage value, what the ship loses by it, and
// whether the other is destroyed.
struct ShipCase {
    const char* tag;
    int dano;
    int hpLost;
    bool otherKilled;
};

// A ram costs the ship twice the other's damage value (4 costs 8, 3 costs 6) and destroys an enemy
// whatever hit points it has left: these have 3, and the ship's damage is only 1.
TEST_F(ContactTest, ShipContactMatrix) {
    const ShipCase cases[] = {
        {tag::kEnemy, 4, 8, true},
        {tag::kAsteroid, 3, 6, true},
        {"Untagged", 5, 0, false},  // no EnemyStatus: nothing happens
    };
    for (const ShipCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // Refilled for every row, so that each loss is counted from 100.
        status().currentHp = 100;
        GameObject& other = foe(c.tag, 3, c.dano);
        naves().onTriggerEnter(colliderOf(other));
        EXPECT_EQ(status().currentHp, 100 - c.hpLost);
        EXPECT_EQ(other.destroyRequested(), c.otherKilled);
        if (!c.otherKilled) engine.destroy(other);
        afterLockout();
    }
}

TEST_F(ContactTest, RammingABonusOpensTheOfferAndRemovesItsSparkle) {
    GameObject& bonus = engine.spawn(combatTemplates().bonus, {0.f, -5.f, 0.f}, 0.f);
    frames(1);
    // With a damage value of 0 the doubled ram cost is 0 as well, which is why the ship still has
    // 100 hit points below.
    ASSERT_EQ(bonus.require<EnemyStatus>().dano, 0);
    // The sparkle is an object of its own, reached through the bonus's Particle. It has to be
    // removed along with the bonus, or it would stay behind alone.
    platform::Ref<GameObject> sparkle = bonus.require<Particle>().owner;
    ASSERT_TRUE(sparkle);
    int kills = CombatTally::kills;
    naves().onTriggerEnter(colliderOf(bonus));
    EXPECT_EQ(status().currentHp, 100);
    EXPECT_TRUE(bonus.destroyRequested());
    EXPECT_TRUE(sparkle->destroyRequested());
    EXPECT_EQ(engine.find(name::kAlert)->require<platform::Animator>().currentState(), anim::kDialog);
    EXPECT_EQ(CombatTally::kills, kills);  // no points for ramming
    frames(2);
    EXPECT_TRUE(platform::interfaceCentreOf(name::kSim).has_value());
    // Either answer closes the dialog.
    engine.find(name::kNao)->require<platform::UiButton>().click();
    frames(20);
    EXPECT_FALSE(platform::interfaceCentreOf(name::kSim).has_value());
}

// The shot carries no damage value of its own: the cost is looked up on an enemy ship at the
// moment of contact. With values 2 and 7 about, the older enemy's 2 counts, and it is not doubled
// as in a ram: 100 - 2 = 98.
TEST_F(ContactTest, AnEnemyShotCostsTheDamageOfTheFirstEnemyFound) {
    GameObject& shot = engine.spawn(combatTemplates().shotEnemy, {0.f, -5.f, 0.f}, -90.f);
    frames(1);
    // With no enemy ship about, the shot only plays its hit.
    naves().onTriggerEnter(colliderOf(shot));
    EXPECT_EQ(stateOf(shot), anim::kShotEnemy2);
    EXPECT_EQ(status().currentHp, 100);
    EXPECT_FALSE(naves().inCd);
    foe(tag::kEnemy, 1, 2);  // the oldest enemy ship
    foe(tag::kEnemy, 1, 7);
    // A fresh shot is needed, as the first one is already playing its hit.
    GameObject& second = engine.spawn(combatTemplates().shotEnemy, {0.f, -5.f, 0.f}, -90.f);
    frames(1);
    naves().onTriggerEnter(colliderOf(second));
    EXPECT_EQ(status().currentHp, 98);
    EXPECT_FALSE(second.destroyRequested());  // its hit animation ends it
}

// Entering the hit state does the clean-up: the collider goes off at once, the body is gone a
// frame later, and the object itself goes when the animation has played through.
TEST_F(ContactTest, HitStateStopsTheShotAndRemovesItAfterOnePlay) {
    GameObject& shot = bullet();
    frames(2);
    // A Ref does not keep the object alive; it turns false once the object is gone, so the end of
    // the shot can be tested without touching a dead reference.
    platform::Ref<GameObject> ref = shot;
    ASSERT_GT(shot.require<platform::Rigidbody2D>().velocity().y, 0.f);
    shot.require<platform::Animator>().play(anim::kShotPlayer2);
    // Checked before any frame has run: a collider left on until the next step could let the same
    // shot hit a second time.
    EXPECT_FALSE(shot.require<platform::PolygonCollider2D>().enabled());
    frames(1);
    EXPECT_EQ(ref->get<platform::Rigidbody2D>(), nullptr);
    platform::Vec3 stopped = ref->transform().position();
    frames(6);  // 0.1 s: still playing, not moving
    ASSERT_TRUE(ref);
    EXPECT_EQ(ref->transform().position(), stopped);
    seconds(0.15);
    EXPECT_FALSE(ref);
}

TEST_F(ContactTest, AKillExplodesAndRemovesTheExplosionOneSecondLater) {
    GameObject& rock = foe(tag::kAsteroid, 1, 1, 5, {1.f, 2.f, 0.f});
    float enemyProgress = platform::Settings::get().getFloat(setting::kEnemy);
    float scoreProgress = platform::Settings::get().getFloat(setting::kScore);
    int kills = CombatTally::kills;
    naves().TiraHp(rock.get<EnemyStatus>(), &status(), exchange::kShotPlayer);
    EXPECT_TRUE(rock.destroyRequested());
    // Spawned copies are named after their template plus the clone suffix, so the explosion is
    // found by that joined name.
    GameObject* boom = engine.find(std::string(templ::kExplosion) + platform::kCloneSuffix);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->transform().position(), (platform::Vec3{1.f, 2.f, 0.f}));
    EXPECT_EQ(CombatTally::kills, kills + 1);
    EXPECT_NEAR(platform::Settings::get().getFloat(setting::kEnemy), enemyProgress + 0.02f, 1e-5);
    EXPECT_NEAR(platform::Settings::get().getFloat(setting::kScore), scoreProgress + 1.0f, 1e-5);
    platform::Ref<GameObject> ref = boom;
    seconds(0.95);
    EXPECT_TRUE(ref);
    seconds(0.1);
    EXPECT_FALSE(ref);
}

// The kill's steps in order: with the score manager gone, the step stops at the points, so what
// comes before them has happened and what comes after has not.
TEST_F(ContactTest, TheKillStepsRunInOrder) {
    GameObject& rock = foe(tag::kAsteroid, 1, 1, 5, {2.f, 1.f, 0.f});
    auto& settings = platform::Settings::get();
    float enemyProgress = settings.getFloat(setting::kEnemy),
          scoreProgress = settings.getFloat(setting::kScore);
    float before = charge();
    uint64_t sounds = explosionSounds();
    // The manager is only unhooked from its global pointer, not destroyed. It is put back right
    // after the throw, before anything else can need it.
    platform::Ref<ScoreManager> keep = ScoreManager::instance;
    ScoreManager::instance.reset();
    EXPECT_THROW(naves().TiraHp(rock.get<EnemyStatus>(), &status(), exchange::kShotPlayer), std::exception);
    ScoreManager::instance = keep;
    // explosion, its sound, the enemy removed, the enemies-destroyed progress ...
    GameObject* boom = engine.find(std::string(templ::kExplosion) + platform::kCloneSuffix);
    ASSERT_NE(boom, nullptr);
    EXPECT_EQ(boom->transform().position(), (platform::Vec3{2.f, 1.f, 0.f}));
    EXPECT_EQ(explosionSounds(), sounds + 1);
    EXPECT_TRUE(rock.destroyRequested());
    EXPECT_NEAR(settings.getFloat(setting::kEnemy), enemyProgress + 0.02f, 1e-5);
    // ... then the points; the charge and the score progress were not reached.
    EXPECT_EQ(charge(), before);
    // Exact equality, with no tolerance, because the value must not have been written at all.
    EXPECT_EQ(settings.getFloat(setting::kScore), scoreProgress);
}

// Half of 5 is added and the fraction dropped: 7.5 becomes 7. The ram below uses an enemy worth 9,
// so points given by mistake would show clearly.
TEST_F(ContactTest, AShotKillScoresAndChargesARamDoesNot) {
    GameObject& rock = foe(tag::kAsteroid, 1, 1, 5);
    int32_t score = ScoreManager::score;
    float before = charge();
    uint64_t sounds = explosionSounds();
    naves().TiraHp(rock.get<EnemyStatus>(), &status(), exchange::kShotPlayer);
    EXPECT_EQ(ScoreManager::score - score, 7);  // 5 points with the bonus of a half
    EXPECT_NEAR(charge() - before, 0.05f, 1e-5);
    EXPECT_EQ(explosionSounds(), sounds + 1);
    // Ramming kills without points or charge.
    afterLockout();
    GameObject& ship2 = foe(tag::kEnemy, 3, 4, 9);
    score = ScoreManager::score;
    before = charge();
    naves().onTriggerEnter(colliderOf(ship2));
    EXPECT_TRUE(ship2.destroyRequested());
    EXPECT_EQ(ScoreManager::score, score);
    EXPECT_EQ(charge(), before);
}

// Only kills by the ship's fire enter the run's count. The same enemy destroyed through kColisao
// adds nothing, and neither does a bonus that is shot, so the four targets add 1 + 1 + 0 + 0 = 2.
TEST_F(ContactTest, TheRunCountsTheShipsAndAsteroidsItsFireDestroys) {
    auto runKills = [] { return BestRun::get().run(0).kills; };
    const int before = runKills();
    struct Case {
        const char* tag;
        const char* exchange;
        int counted;
    };
    for (const Case& c :
         {Case{tag::kAsteroid, exchange::kShotPlayer, 1}, Case{tag::kEnemy, exchange::kShotPlayer, 1},
          Case{tag::kEnemy, exchange::kColisao, 0}}) {
        // Read afresh for every row, so that each one is judged by its own step and not by the
        // running total.
        const int was = runKills();
        GameObject& target = foe(c.tag, 1, 1, 5);
        naves().TiraHp(target.get<EnemyStatus>(), &status(), c.exchange);
        EXPECT_TRUE(target.destroyRequested()) << c.tag << " " << c.exchange;
        EXPECT_EQ(runKills() - was, c.counted) << c.tag << " " << c.exchange;
        afterLockout();
    }
    // The bonus opens its offer instead: no kill.
    GameObject& bonus = engine.spawn(combatTemplates().bonus, {0.f, 2.f, 0.f}, 0.f);
    frames(1);
    naves().TiraHp(bonus.get<EnemyStatus>(), &status(), exchange::kShotPlayer);
    EXPECT_TRUE(bonus.destroyRequested());
    EXPECT_EQ(runKills() - before, 2);
}

// Full and current hit points before the pickup, and the current ones expected after it.
struct HealCase {
    int maxHp, currentHp, healed;
};

// The heal is a tenth of maxHp with the fraction dropped towards zero: 25 gives 2, 9 gives 0, and
// -15 gives -1, so 3 falls to 2. Full hit points are no cap, as 100 of 100 becomes 110. Near the
// top, 2000000000 + 214748364 would pass 2147483647, so the result stops there.
TEST_F(ContactTest, APickupHealsATenthOfTheFullHitPointsWithoutCap) {
    // A ship whose hit-point level is near the 32-bit end heals up to that end, never round to
    // a negative count that would end the run.
    const HealCase cases[] = {{25, 10, 12},
                              {9, 5, 5},
                              {100, 100, 110},
                              {-15, 3, 2},
                              {2147483647, 2147483647, 2147483647},
                              {2147483647, 2000000000, 2147483647}};
    for (const HealCase& c : cases) {
        SCOPED_TRACE(c.maxHp);
        status().maxHp = c.maxHp;
        status().currentHp = c.currentHp;
        GameObject& pickup = engine.spawn(combatTemplates().healPickup, {0.f, -5.f, 0.f}, 0.f);
        frames(1);
        naves().onTriggerEnter(colliderOf(pickup));
        EXPECT_EQ(status().currentHp, c.healed);
        EXPECT_TRUE(pickup.destroyRequested());
        EXPECT_FALSE(naves().inCd);  // a heal neither waits for nor starts the lockout
        frames(1);
        platform::Ref<GameObject> effect = engine.find(spawned::kHealPlayer);
        ASSERT_TRUE(effect);
        // The healing effect must be gone after about five seconds. Waiting for that also keeps
        // the next row's search by name from finding this row's effect.
        seconds(5.05);
        EXPECT_FALSE(effect);
    }
}

// The ram costs 2 * 2 = 4 hit points and the ship has 3, so it dies in the same exchange that
// destroys the enemy. The death is handled inside that call: the ship is already revived when it
// returns, and the lockout still starts afterwards.
TEST_F(ContactTest, AFatalRamSoundsTwiceCallsTheDeathOnceAndStillLocks) {
    status().currentHp = 3;
    GameObject& foeShip = foe(tag::kEnemy, 1, 2);
    uint64_t sounds = explosionSounds();
    naves().onTriggerEnter(colliderOf(foeShip));
    EXPECT_EQ(explosionSounds(), sounds + 2);  // the enemy's and the ship's
    EXPECT_TRUE(GameManager::instance->vidaExtra);
    EXPECT_EQ(status().currentHp, GameManager::Status::hp);  // revived with the stored full hit points
    EXPECT_TRUE(naves().inCd);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
}

// A directory named like the save file makes both writing and reading it fail. The revival must
// not depend on either: with no stored value to read, it falls back on the ship's own maxHp of
// 100.
TEST_F(ContactTest, ADeathWhoseSaveFailsStillRevivesAndLocks) {
    std::filesystem::remove(dir.file("save.dat"));
    std::filesystem::create_directory(dir.file("save.dat"));
    status().currentHp = 1;
    GameObject& shot = engine.spawn(combatTemplates().shotEnemy, {0.f, -5.f, 0.f}, -90.f);
    // Supplies the shot's damage: 4 against a single hit point is fatal. It comes after the shot
    // because foe() runs a frame, which the shot then gets as well.
    foe(tag::kEnemy, 1, 4);
    naves().onTriggerEnter(colliderOf(shot));
    EXPECT_TRUE(GameManager::instance->vidaExtra);
    EXPECT_EQ(status().currentHp, 100);  // the ship's own full hit points: the save cannot be read
    EXPECT_TRUE(naves().inCd);
    EXPECT_GE(engine.errorCount(), 2u);  // the failed save and the failed reread, reported
    std::filesystem::remove(dir.file("save.dat"));
    // TearDown fails on any error count other than the expected one, so the errors provoked here
    // are declared as expected.
    expectedErrors = engine.errorCount();
}

}  // namespace
