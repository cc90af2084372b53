// The follow drones' homing shots: the choice of target, the chase and the turn.
#include "player/shot_drone_follow.h"

#include <cmath>
#include <vector>

#include "combat/combat_fixture.h"
#include "player/mechanics.h"
#include "scenes/combat_templates.h"

using namespace aw;
using platform::GameObject;
using platform::Ref;
using platform::Vec2;
using platform::Vec3;

namespace {

constexpr double kStep = 0.02;  // one physics step a frame

class HomingShotTest : public CombatTest {
  protected:
    void SetUp() override {
        enterQuietGame();
        engine.cancelInvoke(ship().require<Mechanics>());  // only the shots a test fires fly
    }
    // Something to chase that nothing touches: a tag and a place.
    GameObject& mark(const char* tag, Vec3 at) {
        GameObject& o = engine.createObject(std::string("Mark-") + tag);
        o.setTag(tag);
        o.transform().setPosition(at);
        return o;
    }
    // A homing shot, past its first step; `still` takes away the drift its template gives it.
    ShotDroneFollow& shot(Vec3 at, bool still = true) {
        GameObject& s = engine.spawn(combatTemplates().shotDroneFollow, at, 0.f);
        if (still) s.require<platform::Rigidbody2D>().setVelocity({0.f, 0.f});
        steps(1);
        return s.require<ShotDroneFollow>();
    }
    void steps(int n) { frames(n, kStep); }
    static Vec2 at(const ShotDroneFollow& s) { return s.transform().position().xy(); }
};

TEST_F(HomingShotTest, ShotsSplitAboutEvenlyBetweenShipsAndAsteroidsAndChaseTheOnlyKindThere) {
    GameObject& enemy = mark(tag::kEnemy, {-3.f, 8.f, 0.f});
    GameObject& rock = mark(tag::kAsteroid, {3.f, 8.f, 0.f});
    std::vector<Ref<GameObject>> shots;
    for (int i = 0; i < 400; ++i)  // on a grid, apart from each other
        shots.push_back(engine.spawn(combatTemplates().shotDroneFollow,
                                     {-5.f + 0.5f * float(i % 20), -9.f + 0.5f * float(i / 20), 0.f}, 0.f));
    steps(1);
    int atEnemy = 0, atRock = 0;
    for (auto& s : shots) {
        GameObject* t = s->require<ShotDroneFollow>().currentTarget();
        atEnemy += t == &enemy;
        atRock += t == &rock;
        engine.destroy(*s);
    }
    EXPECT_EQ(atEnemy + atRock, 400);
    EXPECT_NEAR(atEnemy, 200, 40);  // four standard deviations

    engine.destroy(enemy);
    steps(1);
    for (int i = 0; i < 20; ++i) {
        ShotDroneFollow& s = shot({0.f, -4.f, 0.f});
        EXPECT_EQ(s.currentTarget(), &rock);
        engine.destroy(s.gameObject());
    }
}

TEST_F(HomingShotTest, AShotCreatedWithNothingToChaseNeverChasesAndIsHeldUpright) {
    ShotDroneFollow& s = shot({0.f, -4.f, 0.f}, false);
    EXPECT_FALSE(s.chasing());
    s.transform().setRotation(40.f);
    steps(1);
    EXPECT_EQ(s.transform().rotation(), 0.f);
    // An enemy arrives: the shot still only drifts up as its template makes it.
    mark(tag::kEnemy, {2.f, 2.f, 0.f});
    const Vec2 before = at(s);
    steps(10);
    EXPECT_FALSE(s.chasing());
    EXPECT_EQ(s.currentTarget(), nullptr);
    EXPECT_NEAR(at(s).x, before.x, 1e-5f);
    EXPECT_NEAR(at(s).y - before.y, 6.f * 10 * kStep, 1e-3f);
}

TEST_F(HomingShotTest, AShotWhoseTargetDiesLooksAgainAndChasesTheNextFromTheFollowingStep) {
    GameObject& first = mark(tag::kEnemy, {0.f, 4.f, 0.f});
    GameObject& next = mark(tag::kEnemy, {4.f, -4.f, 0.f});
    ShotDroneFollow& s = shot({0.f, -4.f, 0.f});
    ASSERT_EQ(s.currentTarget(), &first);
    engine.destroy(first);
    Vec2 before = at(s);
    steps(1);  // the search, and no move
    EXPECT_EQ(s.currentTarget(), &next);
    EXPECT_EQ(at(s), before);
    steps(1);
    const Vec2 moved = at(s) - before, way = (Vec2{4.f, -4.f} - before).normalized();
    EXPECT_NEAR(moved.length(), 7.f * kStep, 1e-4f);
    EXPECT_NEAR(moved.x * way.y - moved.y * way.x, 0.f, 1e-4f);
}

TEST_F(HomingShotTest, ShotsFlySevenUnitsASecondStraightAtTheirTargetInThePlaneOfTheScreen) {
    const Vec3 targets[] = {{0.f, 9.f, 0.f}, {6.f, 4.f, 0.f}, {-8.f, 3.f, 5.f}};
    for (Vec3 t : targets) {
        SCOPED_TRACE(t.x);
        GameObject& m = mark(tag::kAsteroid, t);
        ShotDroneFollow& s = shot({0.f, -4.f, 0.f});
        const Vec2 from = at(s);
        const Vec2 way = (t.xy() - from).normalized();
        steps(50);  // one second
        const Vec2 moved = at(s) - from;
        EXPECT_NEAR(moved.length(), 7.f, 2e-3f);
        EXPECT_NEAR(moved.x * way.y - moved.y * way.x, 0.f, 2e-3f);  // straight at it
        engine.destroy(m);
        engine.destroy(s.gameObject());
        steps(1);
    }
}

TEST_F(HomingShotTest, AShotOnItsTargetNeitherMovesNorTurns) {
    mark(tag::kEnemy, {1.f, 2.f, 0.f});
    ShotDroneFollow& s = shot({1.f, 2.f, 0.f});
    s.transform().setRotation(30.f);
    steps(3);
    EXPECT_EQ(at(s), (Vec2{1.f, 2.f}));
    EXPECT_EQ(s.transform().rotation(), 30.f);
}

TEST_F(HomingShotTest, RotateTowardsTurnsItsShareOfTheWayUpAxisFirst) {
    struct Case {
        Vec2 offset;
        float facing;  // the rotation that points the up axis at it
    };
    const Case cases[] = {{{0.f, 3.f}, 0.f}, {{3.f, 0.f}, -90.f}, {{-3.f, 0.f}, 90.f}, {{0.f, -3.f}, 180.f}};
    ShotDroneFollow& s = shot({0.f, 0.f, 0.f});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.facing);
        // A factor above 1 is clamped: the turn is done at once.
        s.rotationSpeed = 100.f;
        s.transform().setRotation(0.f);
        s.RotateTowards(at(s) + c.offset);
        EXPECT_NEAR(platform::wrapDegrees(s.transform().rotation() - c.facing), 0.f, 1e-3f);
    }
    // The default turns a fifth of the remaining way in a step of 0.02 s, the shorter way round.
    s.rotationSpeed = 10.f;
    s.transform().setRotation(170.f);
    s.RotateTowards(at(s) + Vec2{-3.f, 0.f});  // 90: 80 degrees back
    EXPECT_NEAR(s.transform().rotation(), 170.f - 16.f, 1e-3f);
    s.transform().setRotation(-170.f);
    s.RotateTowards(at(s) + Vec2{0.f, -3.f});  // 180: 10 degrees on, across the half turn
    EXPECT_NEAR(platform::wrapDegrees(s.transform().rotation() + 172.f), 0.f, 1e-3f);
}

}  // namespace
