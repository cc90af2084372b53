// The laser beam: its three pieces, the ray, the layout and the hum.
#include "player/laser.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "combat/combat_fixture.h"
#include "player/mechanics.h"
#include "player/pilot.h"
#include "scenes/combat_templates.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "ui/ui_manager.h"

using namespace aw;
using platform::GameObject;
using platform::Vec3;

namespace {

class LaserTest : public CombatTest {
  protected:
    void SetUp() override {
        enterQuietGame();
        status().currentHp = status().maxHp = 1000;
        status().dano = 1;
        // The homing shots would hurt the targets too.
        engine.cancelInvoke(ship().require<Mechanics>(), "FireDroneFollow");
        hitsBefore = Laser::hits;
    }
    GameObject& origin() { return *ship().findChild(point::kLaser); }
    Laser& laser() { return origin().require<Laser>(); }
    GameObject* piece(const char* n) {
        GameObject* o = engine.find(n);
        return o && !o->destroyRequested() ? o : nullptr;
    }
    static void expectNear(Vec3 a, Vec3 b, float within = 1e-4f) {
        EXPECT_NEAR(a.x, b.x, within);
        EXPECT_NEAR(a.y, b.y, within);
        EXPECT_NEAR(a.z, b.z, within);
    }
    // Something in the beam's way. Without a body of its own it is seen by the ray but never
    // touched by the pieces (bodies that do not move meet only moving ones); with one, the pieces
    // touch it, hurt it and end on it.
    GameObject& obstacle(const char* tag, Vec3 at, bool touched = false, int hp = 1000) {
        GameObject& o = foe(tag, hp, 1, 1, at);
        if (touched) o.add<platform::Rigidbody2D>();
        return o;
    }
    // The beam's end piece, after the frame that brings it back if a contact has just ended it.
    GameObject& endPiece() {
        for (int i = 0; i < 3 && !laser().endPiece(); ++i) frame();
        return *laser().endPiece();
    }
    AudioManager& audio() { return *AudioManager::instance; }
    float originY() { return origin().transform().position().y; }
    uint64_t hitsBefore = 0;
};

TEST_F(LaserTest, NothingAboveRunsTheBeamFourteenUnitsWithItsHeightMeasuredBeforeItsScale) {
    UIManager::instance->laser = true;
    frame();
    GameObject* start = piece(spawned::kLaser1);
    GameObject* middle = piece(spawned::kLaser2);
    GameObject* end = piece(spawned::kLaser3);
    ASSERT_TRUE(start && middle && end);
    for (GameObject* p : {start, middle, end}) EXPECT_EQ(p->transform().parent(), &origin());
    EXPECT_EQ(laser().startPiece(), start);
    // The first frame measures the start piece at its template's scale (0.8 tall), later ones at 1.5.
    expectNear(start->transform().localPosition(), {0.f, 0.f, 0.f});
    expectNear(start->transform().localScale(), {1.5f, 1.5f, 1.f});
    expectNear(middle->transform().localPosition(), {0.f, 7.f, 0.f});
    expectNear(middle->transform().localScale(), {1.f, 14.f - 0.8f, 1.f});
    expectNear(end->transform().localPosition(), {0.f, 14.f, 0.f});
    expectNear(end->transform().localScale(), {1.5f, 2.f, 1.f});
    frame();
    expectNear(middle->transform().localScale(), {1.f, 14.f - 1.2f, 1.f});
    // No hit: no count, and the colliders stay as the templates made them, off.
    EXPECT_EQ(Laser::hits, hitsBefore);
    EXPECT_FALSE(start->require<platform::PolygonCollider2D>().enabled());
    EXPECT_FALSE(middle->require<platform::BoxCollider2D>().enabled());
    EXPECT_FALSE(end->require<platform::PolygonCollider2D>().enabled());
    // The hum starts once and keeps sounding.
    frames(30);
    EXPECT_EQ(audio().laserPlays(), 1u);
    EXPECT_TRUE(audio().sonsFX->isPlaying());
    EXPECT_EQ(audio().sonsFX->clip, audio().effects[effect::kLaser]);
}

TEST_F(LaserTest, TheRayStopsAtTheFirstEnemyAboveAndSwitchesTheCollidersOn) {
    obstacle(tag::kEnemy, {0.f, 3.f, 0.f});     // its bottom edge at 2.5
    obstacle(tag::kAsteroid, {0.f, 6.f, 0.f});  // behind it
    UIManager::instance->laser = true;
    frames(2);
    const float l = 2.5f - originY();
    expectNear(piece(spawned::kLaser3)->transform().localPosition(), {0.f, l, 0.f});
    expectNear(piece(spawned::kLaser2)->transform().localPosition(), {0.f, l * 0.5f, 0.f});
    EXPECT_EQ(Laser::hits, hitsBefore + 2);
    for (const char* n : {spawned::kLaser1, spawned::kLaser3}) {
        auto& c = piece(n)->require<platform::PolygonCollider2D>();
        EXPECT_TRUE(c.enabled() && c.isTrigger()) << n;
    }
    auto& box = piece(spawned::kLaser2)->require<platform::BoxCollider2D>();
    EXPECT_TRUE(box.enabled() && box.isTrigger());
}

TEST_F(LaserTest, ALeaningBeamTakesTheVerticalDistanceToItsHit) {
    // A wall 5 units above the origin, met 3 units to the side by a beam leaning that way.
    GameObject& wall = engine.createObject("Wall");
    wall.transform().setPosition({0.f, originY() + 5.5f, 0.f});
    wall.add<platform::BoxCollider2D>().setSize({20.f, 1.f});
    origin().transform().setLocalRotation(-std::atan2(3.f, 5.f) * platform::kRadToDeg);
    UIManager::instance->laser = true;
    frame();
    auto hit =
        platform::Physics2D::raycast(origin().transform().position().xy(), origin().transform().up(), 14.f);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit.distance, std::sqrt(34.f), 1e-3f);
    expectNear(piece(spawned::kLaser3)->transform().localPosition(), {0.f, 5.f, 0.f});
    expectNear(piece(spawned::kLaser2)->transform().localPosition(), {0.f, 2.5f, 0.f});
}

TEST_F(LaserTest, AHitCloserThanTheStartPieceGivesTheMiddleANegativeHeight) {
    obstacle(tag::kAsteroid, {0.f, originY() + 0.5f + 0.5f, 0.f});  // its bottom 0.5 above the origin
    UIManager::instance->laser = true;
    frame();
    expectNear(piece(spawned::kLaser2)->transform().localScale(), {1.f, 0.5f - 0.8f, 1.f}, 2e-3f);
    frame();
    expectNear(piece(spawned::kLaser2)->transform().localScale(), {1.f, 0.5f - 1.2f, 1.f}, 2e-3f);
    expectNear(piece(spawned::kLaser3)->transform().localPosition(), {0.f, 0.5f, 0.f}, 2e-3f);
}

TEST_F(LaserTest, ADestroyedPieceIsBackInTheNextFrameAndTheFlagsEndTakesThemAll) {
    UIManager::instance->laser = true;
    frames(2);
    platform::Ref<GameObject> old = piece(spawned::kLaser1);
    engine.destroy(*old);
    frame();  // gone at the end of this frame
    EXPECT_FALSE(old);
    EXPECT_EQ(laser().startPiece(), nullptr);
    frame();
    GameObject* again = piece(spawned::kLaser1);
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(again->transform().parent(), &origin());
    expectNear(again->transform().localPosition(), {0.f, 0.f, 0.f});
    EXPECT_FALSE(again->require<platform::PolygonCollider2D>().enabled());  // as its template made it

    // The flag clears: the three pieces go in that frame, and the hum is asked for no more.
    platform::Ref<GameObject> pieces[] = {piece(spawned::kLaser1), piece(spawned::kLaser2),
                                          piece(spawned::kLaser3)};
    UIManager::instance->laser = false;
    audio().sonsFX->stop();  // as the end of the laser period does
    const uint64_t plays = audio().laserPlays();
    frame();
    for (auto& p : pieces) EXPECT_FALSE(p);
    frames(10);
    EXPECT_EQ(piece(spawned::kLaser2), nullptr);
    EXPECT_EQ(audio().laserPlays(), plays);
    EXPECT_FALSE(audio().sonsFX->isPlaying());
}

// The special charged and fired as a player does: five seconds of beam that reach the first
// thing above, hurt it and go with their sound; the main gun waits meanwhile.
TEST_F(LaserTest, TheChargedSpecialFiresTheBeamForFiveSeconds) {
    seconds(1.6);  // the guns have started
    for (auto& o : engine.objects())
        if (o->name() == std::string(templ::kShotPlayer) + platform::kCloneSuffix) engine.destroy(*o);
    for (int i = 0; i < 20; ++i) UIManager::instance->BarMana(1.f);
    ASSERT_TRUE(platform::interfaceCentreOf(name::kSpecial));

    GameObject& sturdy = obstacle(tag::kEnemy, {0.f, 3.f, 0.f}, true);
    platform::Ref<GameObject> rock = engine.spawn(combatTemplates().asteroids[0], {0.f, -1.f, 0.f}, 0.f);
    frame();
    const int kills = CombatTally::kills;
    auto shotSounds = [&] {
        auto it = audio().effectPlays().find(effect::kShot);
        return it == audio().effectPlays().end() ? uint64_t{0} : it->second;
    };
    const uint64_t shots = shotSounds();

    platform::Input::get().press(*platform::interfaceCentreOf(name::kSpecial));
    frame();
    platform::Input::get().release();
    frame();
    ASSERT_TRUE(UIManager::instance->laser);
    // The beam ends at the rock's lower edge (a circle of 0.45), the first thing above.
    ASSERT_TRUE(rock);
    EXPECT_NEAR(endPiece().transform().position().y, rock->transform().position().y - 0.45f, 0.05f);
    EXPECT_TRUE(audio().sonsFX->isPlaying());

    seconds(1.0);
    EXPECT_FALSE(rock);  // killed by the beam
    EXPECT_EQ(CombatTally::kills, kills + 1);
    EXPECT_NEAR(endPiece().transform().position().y, 2.5f, 1e-3f);  // on to the next
    seconds(3.8);
    EXPECT_TRUE(UIManager::instance->laser);
    EXPECT_TRUE(laser().middlePiece());
    EXPECT_LE(sturdy.require<EnemyStatus>().hp, 1000 - 10);  // hurt again and again
    EXPECT_EQ(shotSounds(), shots);                          // the main gun held its fire
    for (auto& o : engine.objects())
        EXPECT_NE(o->name(), std::string(templ::kShotPlayer) + platform::kCloneSuffix);

    seconds(0.3);  // past the five seconds
    EXPECT_FALSE(UIManager::instance->laser);
    for (const char* n : {spawned::kLaser1, spawned::kLaser2, spawned::kLaser3}) EXPECT_EQ(piece(n), nullptr);
    EXPECT_FALSE(audio().sonsFX->isPlaying());
    EXPECT_GT(Laser::hits, hitsBefore + 200);
    seconds(1.0);
    EXPECT_GT(shotSounds(), shots);  // and fires again
}

}  // namespace

namespace {

// However the laser period ends, the hum ends with the beam, in that frame; and a period cut
// short does not end a later one.
enum class Cut { Death, LastDeath, SceneChange };

class LaserCutTest : public LaserTest, public ::testing::WithParamInterface<Cut> {};

TEST_P(LaserCutTest, TheHumStopsTheFrameTheLaserEnds) {
    for (int i = 0; i < 20; ++i) UIManager::instance->BarMana(1.f);
    UIManager::instance->Special();
    frames(10);
    ASSERT_TRUE(audio().sonsFX->isPlaying());
    switch (GetParam()) {
        case Cut::Death:  // revived by the extra life
            GameManager::instance->Dead();
            break;
        case Cut::LastDeath:  // on to the game-over screen
            GameManager::instance->vidaExtra = true;
            GameManager::instance->Dead();
            break;
        case Cut::SceneChange:
            passScene(scene::kMenu);
            break;
    }
    frame();
    EXPECT_FALSE(UIManager::instance->laser);
    EXPECT_FALSE(audio().sonsFX->isPlaying());
    frames(10);
    EXPECT_FALSE(audio().sonsFX->isPlaying());
    EXPECT_EQ(audio().laserPlays(), 1u);
}

// Each case named by the cut, in the test's name and where gtest prints the value, so that a
// failure says which one.
const char* cutText(Cut c) {
    switch (c) {
        case Cut::Death:
            return "Death";
        case Cut::LastDeath:
            return "LastDeath";
        case Cut::SceneChange:
            return "SceneChange";
    }
    return "Unknown";
}
void PrintTo(Cut c, std::ostream* os) {
    *os << cutText(c);
}

INSTANTIATE_TEST_SUITE_P(Cuts, LaserCutTest, ::testing::Values(Cut::Death, Cut::LastDeath, Cut::SceneChange),
                         [](const ::testing::TestParamInfo<Cut>& info) {
                             return std::string(cutText(info.param));
                         });

TEST_F(LaserTest, APeriodCutShortByADeathDoesNotEndTheNextOne) {
    for (int i = 0; i < 20; ++i) UIManager::instance->BarMana(1.f);
    UIManager::instance->Special();
    seconds(1.0);
    GameManager::instance->Dead();  // revived
    seconds(1.0);
    for (int i = 0; i < 20; ++i) UIManager::instance->BarMana(1.f);
    UIManager::instance->Special();
    seconds(3.5);  // past the first period's five seconds
    EXPECT_TRUE(UIManager::instance->laser);
    EXPECT_TRUE(audio().sonsFX->isPlaying());
    seconds(1.6);
    EXPECT_FALSE(UIManager::instance->laser);
    EXPECT_FALSE(audio().sonsFX->isPlaying());
}

}  // namespace

namespace {

// Three minutes of play by the built-in pilot, with everything the game scene spawns. Every frame
// the laser period runs, the whole beam is drawn: its flare, its body and its splash, whatever
// contacts ended pieces in that frame; and it is drawn where the pieces lie.
class LaserPlayTest : public CombatTest {
  protected:
    // The parts of the beam drawn at the last drawing step: seen by the camera and not clear.
    struct Drawn {
        const platform::Drawable* flare = nullptr;
        const platform::Drawable* body = nullptr;
        const platform::Drawable* splash = nullptr;
    };
    static bool startsWith(const std::string& s, const char* prefix) { return s.rfind(prefix, 0) == 0; }
    static void collect(GameObject& o, Drawn& d) {
        for (platform::Drawable* p : o.getAll<platform::Drawable>()) {
            if (!p->isVisible()) continue;
            if (auto* s = dynamic_cast<platform::SpriteRenderer*>(p); s && s->color.a > 0.f) {
                if (startsWith(s->sprite.key, "laserStart")) d.flare = p;
                if (startsWith(s->sprite.key, "laserEnd")) d.splash = p;
            }
            if (auto* q = dynamic_cast<platform::BackgroundQuad*>(p); q && q->color.a > 0.f)
                if (q->texture == "laserMiddle") d.body = p;
        }
        for (GameObject* ch : o.transform().children()) collect(*ch, d);
    }
};

TEST_F(LaserPlayTest, ThreeMinutesOfPlayDrawTheWholeBeamEveryFrameItRuns) {
    enterGame();
    startPilot(engine);
    int beamFrames = 0, gaps = 0, piecesEnded = 0;
    for (int i = 0; i < 3 * 60 * 60; ++i) {
        GameObject& s = ship();
        s.require<StatusP>().currentHp = s.require<StatusP>().maxHp = 100000;  // three minutes in one life
        Laser& before = s.findChild(point::kLaser)->require<Laser>();
        platform::Ref<GameObject> pieces[] = {before.startPiece(), before.middlePiece(), before.endPiece()};
        const bool had[] = {bool(pieces[0]), bool(pieces[1]), bool(pieces[2])};
        frame();
        if (!UIManager::instance->laser) continue;
        ++beamFrames;
        for (int k = 0; k < 3; ++k)
            if (had[k] && !pieces[k]) ++piecesEnded;
        GameObject& origin = *ship().findChild(point::kLaser);
        Drawn d;
        collect(origin, d);
        if (!d.flare || !d.body || !d.splash) {
            ++gaps;
            continue;
        }
        // Where the end piece lies (when no contact has just ended it), the splash is drawn.
        Laser& laser = origin.require<Laser>();
        if (GameObject* end = laser.endPiece(); end && !end->destroyRequested()) {
            EXPECT_NEAR(d.splash->gameObject().transform().position().y, end->transform().position().y,
                        1e-4f);
        }
    }
    EXPECT_GE(beamFrames, 600);  // the pilot fired the special twice or more
    EXPECT_GT(piecesEnded, 30);  // and the pieces met what they hurt, again and again
    EXPECT_EQ(gaps, 0) << "of " << beamFrames << " frames of beam";
}

}  // namespace
