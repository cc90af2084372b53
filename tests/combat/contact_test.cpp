// The contact and damage rules: what a player shot and the ship do to what they touch.
#include "combat/combat_fixture.h"
#include "combat/effects.h"
#include "platform/core/animation.h"
#include "platform/io/settings.h"
#include "scenes/combat_templates.h"

using namespace aw;
using platform::GameObject;

namespace {

class ContactTest : public CombatTest {
  protected:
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
};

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
        for (bool drone : {false, true}) {
            GameObject& other = foe(c.tag, 3);
            GameObject& shot = drone ? droneShot() : bullet();
            frames(1);
            shot.require<Damage>().onTriggerEnter(colliderOf(other));
            EXPECT_EQ(other.destroyRequested(), c.otherDestroyed);
            if (auto* e = other.get<EnemyStatus>()) EXPECT_EQ(e->hp, c.damaged ? 2 : 3);
            if (drone) {
                // Drone shots and laser pieces end at once; the ship's bullets play their hit.
                EXPECT_EQ(shot.destroyRequested(), c.shotEnds);
            } else {
                EXPECT_FALSE(shot.destroyRequested());
                EXPECT_EQ(stateOf(shot), c.shotEnds ? anim::kShotPlayer2 : anim::kShotFlying);
            }
            engine.destroy(other);
            engine.destroy(shot);
            afterLockout();
        }
    }
}

TEST_F(ContactTest, LockoutDropsEveryExchangeForATenthOfASecond) {
    GameObject& a = foe(tag::kEnemy, 3);
    GameObject& b = foe(tag::kAsteroid, 3, 4);
    naves().TiraHp(a.get<EnemyStatus>(), &status(), "ShotPlayer");
    EXPECT_EQ(a.require<EnemyStatus>().hp, 2);
    EXPECT_TRUE(naves().inCd);
    // Within the lockout nothing passes, on either side: no damage, no ramming.
    GameObject& shot = bullet();
    frames(1);
    shot.require<Damage>().onTriggerEnter(colliderOf(a));
    naves().onTriggerEnter(colliderOf(b));
    EXPECT_EQ(a.require<EnemyStatus>().hp, 2);
    EXPECT_EQ(status().currentHp, 100);
    EXPECT_FALSE(b.destroyRequested());
    EXPECT_EQ(stateOf(shot), anim::kShotPlayer2);  // a shot landing in the lockout still ends
    seconds(0.1);
    EXPECT_FALSE(naves().inCd);
    naves().TiraHp(a.get<EnemyStatus>(), &status(), "ShotPlayer");
    EXPECT_EQ(a.require<EnemyStatus>().hp, 1);
}

TEST_F(ContactTest, AMissingOrDestroyedSideOrAnUnknownExchangeChangesNothing) {
    GameObject& a = foe(tag::kEnemy, 3);
    naves().TiraHp(nullptr, &status(), "ShotPlayer");
    naves().TiraHp(a.get<EnemyStatus>(), nullptr, "colisao");
    EXPECT_FALSE(naves().inCd);
    engine.destroy(a);
    naves().TiraHp(a.get<EnemyStatus>(), &status(), "colisao");
    EXPECT_EQ(status().currentHp, 100);
    EXPECT_FALSE(naves().inCd);
    GameObject& b = foe(tag::kEnemy, 3);
    naves().TiraHp(b.get<EnemyStatus>(), &status(), "other");
    EXPECT_EQ(b.require<EnemyStatus>().hp, 3);
    EXPECT_TRUE(naves().inCd);  // passed the guard: the lockout still starts
}

struct ShipCase {
    const char* tag;
    int dano;
    int hpLost;
    bool otherKilled;
};

TEST_F(ContactTest, ShipContactMatrix) {
    const ShipCase cases[] = {
        {tag::kEnemy, 4, 8, true},
        {tag::kAsteroid, 3, 6, true},
        {"Untagged", 5, 0, false},  // no EnemyStatus: nothing happens
    };
    for (const ShipCase& c : cases) {
        SCOPED_TRACE(c.tag);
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
    ASSERT_EQ(bonus.require<EnemyStatus>().dano, 0);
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
    GameObject& second = engine.spawn(combatTemplates().shotEnemy, {0.f, -5.f, 0.f}, -90.f);
    frames(1);
    naves().onTriggerEnter(colliderOf(second));
    EXPECT_EQ(status().currentHp, 98);
    EXPECT_FALSE(second.destroyRequested());  // its hit animation ends it
}

TEST_F(ContactTest, HitStateStopsTheShotAndRemovesItAfterOnePlay) {
    GameObject& shot = bullet();
    frames(2);
    platform::Ref<GameObject> ref = shot;
    ASSERT_GT(shot.require<platform::Rigidbody2D>().velocity().y, 0.f);
    shot.require<platform::Animator>().play(anim::kShotPlayer2);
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
    naves().TiraHp(rock.get<EnemyStatus>(), &status(), "ShotPlayer");
    EXPECT_TRUE(rock.destroyRequested());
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

}  // namespace
