#include "platform/physics/physics.h"

#include <box2d/box2d.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "support/engine_fixture.h"

using namespace platform;

namespace {

// "A3" and the like, built by appending (GCC 12 warns falsely on a literal + to_string).
std::string numbered(const char* prefix, long long n) {
    std::string s = prefix;
    s += std::to_string(n);
    return s;
}

constexpr double kStep = 0.02;  // one frame of this length runs exactly one physics step

// Records the contacts its object receives, and whether any arrived while Box2D was stepping.
struct Probe : Behaviour {
    std::vector<std::string> triggers;  // names of the objects touched
    std::vector<Collision2D> collisions;
    bool duringBox2DStep = false;
    bool outsidePhysicsStep = false;
    void note() {
        if (PhysicsWorld::current()->stepping()) duringBox2DStep = true;
        if (!platform::engine().time().inFixedStep()) outsidePhysicsStep = true;
    }
    void onTriggerEnter(Collider2D& other) override {
        note();
        triggers.push_back(other.gameObject().name());
    }
    void onCollisionEnter(const Collision2D& c) override {
        note();
        collisions.push_back(c);
    }
};

class PhysicsTest : public EngineTest {
  protected:
    PhysicsTest() { engine.addSubsystem(&world); }

    GameObject& place(const std::string& name, Vec2 at, int layer = 0) {
        GameObject& o = engine.createObject(name);
        o.transform().setPosition({at.x, at.y, 0.f});
        o.setLayer(layer);
        return o;
    }
    BoxCollider2D& box(GameObject& o, Vec2 size, bool trigger = false) {
        auto& b = o.add<BoxCollider2D>();
        b.setSize(size);
        b.setTrigger(trigger);
        return b;
    }
    // A dynamic body with a box: how the game's moving objects are built.
    GameObject& mover(const std::string& name, Vec2 at, Vec2 size, bool trigger = false, int layer = 0) {
        GameObject& o = place(name, at, layer);
        o.add<Rigidbody2D>();
        box(o, size, trigger);
        return o;
    }

    PhysicsWorld world{engine};
};

void expectNear(Vec2 actual, Vec2 expected, float tol = 1e-4f) {
    EXPECT_NEAR(actual.x, expected.x, tol);
    EXPECT_NEAR(actual.y, expected.y, tol);
}

TEST_F(PhysicsTest, TriggerReachesBothSidesOncePerOverlapAfterTheStep) {
    GameObject& shot = mover("Shot", {0.f, 0.f}, {1.f, 1.f}, true);
    GameObject& enemy = mover("Enemy", {0.5f, 0.f}, {1.f, 1.f});
    Probe& ps = shot.add<Probe>();
    Probe& pe = enemy.add<Probe>();
    frames(10);
    EXPECT_EQ(ps.triggers, std::vector<std::string>{"Enemy"});
    EXPECT_EQ(pe.triggers, std::vector<std::string>{"Shot"});
    EXPECT_TRUE(ps.collisions.empty() && pe.collisions.empty());
    EXPECT_FALSE(ps.duringBox2DStep || pe.duringBox2DStep);
    EXPECT_FALSE(ps.outsidePhysicsStep || pe.outsidePhysicsStep);

    // Stretching the trigger or setting what is already set keeps the overlap going.
    auto& shape = shot.require<BoxCollider2D>();
    shape.setSize({1.2f, 1.5f});
    shape.setTrigger(true);
    frames(5);
    EXPECT_EQ(ps.triggers.size(), 1u);

    // Leaving and coming back is a new overlap.
    shot.transform().setPosition({5.f, 0.f, 0.f});
    frames(3);
    shot.transform().setPosition({0.f, 0.f, 0.f});
    frames(3);
    EXPECT_EQ(ps.triggers.size(), 2u);
    EXPECT_EQ(pe.triggers.size(), 2u);
}

TEST_F(PhysicsTest, CollisionReportsTheOtherSideWithPointNormalAndVelocity) {
    GameObject& ship = mover("Ship", {0.f, -3.f}, {1.f, 1.f});
    ship.require<Rigidbody2D>().setVelocity({0.f, 10.f});
    GameObject& wall = place("Wall", {0.f, 0.f});  // a collider alone is a static body
    box(wall, {4.f, 0.5f});
    Probe& ps = ship.add<Probe>();
    Probe& pw = wall.add<Probe>();
    frames(30, kStep);

    ASSERT_EQ(ps.collisions.size(), 1u);
    const Collision2D& c = ps.collisions[0];
    EXPECT_EQ(c.other.get(), &wall);
    EXPECT_EQ(&c.gameObject(), &wall);
    EXPECT_EQ(c.collider->gameObject().name(), "Ship");
    EXPECT_EQ(c.otherCollider->gameObject().name(), "Wall");
    EXPECT_FALSE(c.otherRigidbody);
    expectNear(c.normal, {0.f, -1.f}, 1e-3f);  // from the wall towards the ship
    EXPECT_NEAR(c.point.y, -0.25f, 0.05f);
    EXPECT_NEAR(c.relativeVelocity.y, -10.f, 0.5f);
    ASSERT_EQ(pw.collisions.size(), 1u);
    EXPECT_EQ(pw.collisions[0].other.get(), &ship);
    expectNear(pw.collisions[0].normal, {0.f, 1.f}, 1e-3f);
    EXPECT_TRUE(pw.collisions[0].otherRigidbody);
    EXPECT_TRUE(ps.triggers.empty());
    EXPECT_FALSE(ps.duringBox2DStep || pw.duringBox2DStep);
    EXPECT_LT(ship.transform().position().y, -0.7f);  // stopped by the wall
}

TEST_F(PhysicsTest, IgnoredLayerPairsDoNotTouchUntilSwitchedBackOn) {
    const std::pair<int, int> pairs[] = {{8, 9}, {10, 9}, {10, 8}};
    for (int repeat = 0; repeat < 2; ++repeat)  // every player shot sets the matrix again
        for (auto [a, b] : pairs) Physics2D::ignoreLayerCollision(a, b);
    EXPECT_TRUE(Physics2D::getIgnoreLayerCollision(9, 8));
    EXPECT_FALSE(Physics2D::getIgnoreLayerCollision(8, 8));

    std::vector<Probe*> probes;
    for (int i = 0; i < 4; ++i) {
        // Pair 3 is a control: both on layer 8, which is not ignored with itself.
        auto [la, lb] = i < 3 ? pairs[i] : std::pair<int, int>{8, 8};
        float x = 10.f * static_cast<float>(i);
        probes.push_back(&mover(numbered("A", i), {x, 0.f}, {1.f, 1.f}, true, la).add<Probe>());
        mover(numbered("B", i), {x + 0.3f, 0.f}, {1.f, 1.f}, false, lb);
    }
    auto counts = [&] {
        std::vector<size_t> n;
        for (Probe* p : probes) n.push_back(p->triggers.size());
        return n;
    };
    frames(5);
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 0, 1}));

    Physics2D::ignoreLayerCollision(10, 8, false);
    frames(5);
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 1, 1}));

    // Off and on again while they overlap: the overlap ends and begins anew.
    Physics2D::ignoreLayerCollision(8, 10, true);
    frames(5);
    Physics2D::ignoreLayerCollision(8, 10, false);
    frames(5);
    EXPECT_EQ(counts(), (std::vector<size_t>{0, 0, 2, 1}));
}

TEST_F(PhysicsTest, DisabledColliderGetsNoContactAndNoRayHit) {
    GameObject& enemy = mover("Enemy", {0.f, 3.f}, {1.f, 1.f});
    Collider2D& collider = enemy.require<BoxCollider2D>();
    Probe& pe = enemy.add<Probe>();
    mover("Shot", {0.4f, 3.2f}, {0.2f, 0.2f}, true);  // overlaps the enemy, off the ray's line
    collider.setEnabled(false);
    frames(5);
    EXPECT_TRUE(pe.triggers.empty());
    EXPECT_FALSE(world.raycast({0.f, 0.f}, {0.f, 1.f}, 14.f));

    collider.setEnabled(true);
    frames(3);
    EXPECT_EQ(pe.triggers, std::vector<std::string>{"Shot"});
    RaycastHit2D hit = world.raycast({0.f, 0.f}, {0.f, 1.f}, 14.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), &enemy);

    // An inactive object takes part in nothing either.
    enemy.setActive(false);
    EXPECT_FALSE(world.raycast({0.f, 0.f}, {0.f, 1.f}, 14.f));
}

TEST_F(PhysicsTest, RayReportsTheClosestColliderWhateverTheOrderTriggersIncluded) {
    const std::vector<std::vector<float>> orders = {{3, 5, 7, 9}, {9, 7, 5, 3}, {5, 9, 3, 7}};
    for (size_t k = 0; k < orders.size(); ++k) {
        SCOPED_TRACE(k);
        float x = 20.f * static_cast<float>(k);
        GameObject* closest = nullptr;
        for (float y : orders[k]) {
            // The closest one is an enemy with a trigger collider, as the laser meets them.
            GameObject& o = mover("At" + std::to_string(static_cast<int>(y)), {x, y}, {1.f, 1.f}, y == 3.f);
            if (y == 3.f) closest = &o;
        }
        box(place("Behind", {x, -2.f}), {1.f, 1.f});
        box(place("Aside", {x + 2.f, 1.f}), {1.f, 1.f});

        RaycastHit2D hit = Physics2D::raycast({x, 0.f}, {0.f, 1.f}, 14.f);
        ASSERT_TRUE(hit);
        EXPECT_EQ(hit.object.get(), closest);
        EXPECT_TRUE(hit.collider->isTrigger());
        expectNear(hit.point, {x, 2.5f});
        expectNear(hit.normal, {0.f, -1.f});
        EXPECT_NEAR(hit.distance, 2.5f, 1e-4f);
        EXPECT_FALSE(Physics2D::raycast({x, 0.f}, {0.f, 1.f}, 2.f));  // out of reach
    }
}

TEST_F(PhysicsTest, IgnoreRaycastLayerIsSkippedByDefault) {
    box(place("Ship", {0.f, 1.f}, kIgnoreRaycastLayer), {1.f, 1.f});
    GameObject& enemy = place("Enemy", {0.f, 4.f}, 9);
    box(enemy, {1.f, 1.f});

    RaycastHit2D hit = Physics2D::raycast({0.f, -1.f}, {0.f, 1.f}, 14.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), &enemy);
    EXPECT_NEAR(hit.point.y, 3.5f, 1e-4f);

    hit = Physics2D::raycast({0.f, -1.f}, {0.f, 1.f}, 14.f, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object->name(), "Ship");
    EXPECT_FALSE(Physics2D::raycast({0.f, -1.f}, {0.f, 1.f}, 14.f, 1u << 8));

    // A world that keeps layer 9 out of rays cast without a mask: the ray runs on to what lies
    // behind; a mask still names the layers it sees.
    GameObject& behind = place("Behind", {0.f, 8.f});
    box(behind, {1.f, 1.f});
    Physics2D::setDefaultRaycastLayers(kDefaultRaycastLayers & ~(1u << 9));
    EXPECT_EQ(world.defaultRaycastLayers(), kDefaultRaycastLayers & ~(1u << 9));
    hit = Physics2D::raycast({0.f, -1.f}, {0.f, 1.f}, 14.f);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), &behind);
    hit = world.raycast({0.f, -1.f}, {0.f, 1.f}, 14.f, 1u << 9);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), &enemy);
}

TEST_F(PhysicsTest, MovePositionArrivesInTheNextStepAndTheTransformFollows) {
    for (BodyType type : {BodyType::Dynamic, BodyType::Kinematic}) {
        SCOPED_TRACE(static_cast<int>(type));
        GameObject& shot = place("Shot", {0.f, 0.f});
        auto& rb = shot.add<Rigidbody2D>();
        rb.setBodyType(type);
        rb.setDrag(0.5f);
        shot.add<CircleCollider2D>().setRadius(0.1f);
        frames(1, kStep);

        rb.movePosition({1.f, 1.5f});
        expectNear(rb.position(), {0.f, 0.f});  // nothing moves before the step
        frames(1, kStep);
        expectNear(rb.position(), {1.f, 1.5f});
        expectNear(shot.transform().position().xy(), {1.f, 1.5f});
        frames(3, kStep);  // the velocity it had before the move is back: none
        expectNear(shot.transform().position().xy(), {1.f, 1.5f});
        EXPECT_NEAR(rb.velocity().length(), 0.f, 1e-5f);
        engine.destroy(shot);
        frames(1, kStep);
    }
}

TEST_F(PhysicsTest, VelocitySetOnceMovesTheObjectAtThatSpeedInGameTime) {
    struct FlyUp : Behaviour {
        void start() override { gameObject().require<Rigidbody2D>().setVelocity({0.f, 15.f}); }
    };
    GameObject& shot = mover("Shot", {0.f, -6.f}, {0.1f, 0.3f}, true);
    shot.add<FlyUp>();
    frames(50, kStep);
    EXPECT_DOUBLE_EQ(engine.time().time(), 1.0);
    expectNear(shot.transform().position().xy(), {0.f, 9.f}, 1e-3f);
    EXPECT_NEAR(shot.require<Rigidbody2D>().velocity().y, 15.f, 1e-4f);
}

TEST_F(PhysicsTest, TransformMovedByGameCodeCarriesTheBody) {
    // The ship is steered by translating its transform in fixedUpdate.
    struct Steer : Behaviour {
        void fixedUpdate() override { transform().translate({0.1f, 0.f, 0.f}); }
    };
    GameObject& ship = mover("Ship", {0.f, 0.f}, {0.5f, 0.5f});
    ship.transform().setRotation(30.f);
    ship.add<Steer>();
    GameObject& pickup = place("Pickup", {1.5f, 0.866f});  // on the ship's heading
    box(pickup, {0.5f, 0.5f}, true);
    Probe& pp = pickup.add<Probe>();

    frames(10, kStep);
    auto& rb = ship.require<Rigidbody2D>();
    Vec2 moved = ship.transform().position().xy();
    EXPECT_NEAR(moved.y, 0.5f, 1e-4f);  // translate() follows the 30 degree heading
    expectNear(rb.position(), moved);
    EXPECT_NEAR(rb.rotation(), 30.f, 1e-4f);
    EXPECT_NEAR(ship.transform().rotation(), 30.f, 1e-4f);
    EXPECT_TRUE(pp.triggers.empty());

    frames(10, kStep);  // on towards the pickup
    EXPECT_EQ(pp.triggers, std::vector<std::string>{"Ship"});
}

TEST_F(PhysicsTest, DestroyingAndSpawningInsideContactHandlersIsSafe) {
    std::vector<std::string> log;  // outlives the objects
    struct Tell : Behaviour {
        std::vector<std::string>* log = nullptr;
        void onTriggerEnter(Collider2D& other) override {
            log->push_back(gameObject().name() + ">" + other.gameObject().name());
        }
    };
    struct Kill : Tell {
        void onTriggerEnter(Collider2D& other) override {
            Tell::onTriggerEnter(other);
            auto& e = platform::engine();
            e.destroy(other.gameObject());
            e.destroy(gameObject());
            GameObject& boom = e.createObject("Boom");
            boom.transform().setPosition(transform().position());
            boom.add<Rigidbody2D>();
            boom.add<CircleCollider2D>().setTrigger(true);
        }
    };
    mover("Enemy", {0.f, 0.f}, {2.f, 1.f}).add<Tell>().log = &log;
    mover("Shot1", {-0.5f, 0.f}, {0.2f, 0.2f}, true).add<Kill>().log = &log;
    mover("Shot2", {0.5f, 0.f}, {0.2f, 0.2f}, true).add<Kill>().log = &log;
    frames(1, kStep);

    // Every contact of that step arrives: destruction waits for the end of the frame.
    std::sort(log.begin(), log.end());
    EXPECT_EQ(log, (std::vector<std::string>{"Enemy>Shot1", "Enemy>Shot2", "Shot1>Enemy", "Shot2>Enemy"}));
    EXPECT_EQ(engine.find("Enemy"), nullptr);
    EXPECT_EQ(engine.find("Shot1"), nullptr);
    EXPECT_EQ(engine.findAllWithTag("Untagged").size(), 2u);  // the two explosions
    frames(5, kStep);
    EXPECT_EQ(world.bodyCount(), 2u);
    EXPECT_EQ(log.size(), 4u);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(PhysicsTest, FastSmallShotDoesNotPassThroughAThinEnemy) {
    struct Case {
        bool trigger;  // the game's shots are triggers
        bool bulletFlag;
    };
    const Case cases[] = {{true, false}, {false, true}};
    for (size_t k = 0; k < 2; ++k) {
        SCOPED_TRACE(k);
        float x = 10.f * static_cast<float>(k);
        GameObject& enemy = mover("Enemy", {x, 0.f}, {1.5f, 0.05f});
        Probe& pe = enemy.add<Probe>();
        GameObject& shot = place("Shot", {x, -3.5f});  // steps land either side of the enemy
        auto& rb = shot.add<Rigidbody2D>();
        rb.setVelocity({0.f, 50.f});  // a whole unit per step
        rb.setBullet(cases[k].bulletFlag);
        auto& circle = shot.add<CircleCollider2D>();
        circle.setRadius(0.05f);
        circle.setTrigger(cases[k].trigger);
        Probe& ps = shot.add<Probe>();
        frames(10, kStep);

        if (cases[k].trigger) {
            EXPECT_EQ(pe.triggers, std::vector<std::string>{"Shot"});
            EXPECT_EQ(ps.triggers, std::vector<std::string>{"Enemy"});
            EXPECT_GT(shot.transform().position().y, 5.f);  // it flies on through
        } else {
            EXPECT_EQ(pe.collisions.size(), 1u);
            EXPECT_EQ(ps.collisions.size(), 1u);
            EXPECT_LT(shot.transform().position().y, enemy.transform().position().y);
        }
    }
}

TEST_F(PhysicsTest, ConcavePolygonIsSplitIntoConvexPieces) {
    // A comb of 12 corners with two notches reaching down to y = 0.
    GameObject& comb = place("Comb", {0.f, 0.f});
    comb.add<PolygonCollider2D>().setPoints({{-2, -1},
                                             {2, -1},
                                             {2, 1},
                                             {1, 1},
                                             {1, 0},
                                             {0.5f, 0},
                                             {0.5f, 1},
                                             {-0.5f, 1},
                                             {-0.5f, 0},
                                             {-1, 0},
                                             {-1, 1},
                                             {-2, 1}});
    const std::pair<float, float> rays[] = {
        {0.75f, 0.f}, {0.f, 1.f}, {-0.75f, 0.f}, {1.5f, 1.f}, {-1.5f, 1.f}};
    for (auto [x, top] : rays) {
        SCOPED_TRACE(x);
        RaycastHit2D hit = world.raycast({x, 5.f}, {0.f, -1.f}, 10.f);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit.point.y, top, 1e-4f);
    }
    EXPECT_FALSE(world.raycast({3.f, 5.f}, {0.f, -1.f}, 10.f));

    // A trigger sliding through the comb's base, from piece to piece, meets the comb once.
    Probe& pc = comb.add<Probe>();
    GameObject& slider = mover("Sweep", {-3.f, -0.5f}, {0.3f, 0.3f}, true);
    slider.require<Rigidbody2D>().setVelocity({7.f, 0.f});
    Probe& pt = slider.add<Probe>();
    frames(50, kStep);
    EXPECT_GT(slider.transform().position().x, 3.f);
    EXPECT_EQ(pc.triggers, std::vector<std::string>{"Sweep"});
    EXPECT_EQ(pt.triggers, std::vector<std::string>{"Comb"});
}

TEST_F(PhysicsTest, ChildColliderRidesOnTheParentBodyAndHearsItsOwnContacts) {
    GameObject& ship = place("Ship", {0.f, 0.f});
    ship.add<Rigidbody2D>().setVelocity({0.f, 5.f});
    Probe& pShip = ship.add<Probe>();
    GameObject& beam = engine.createObject("Beam", &ship);
    beam.transform().setLocalPosition({0.f, 1.f, 0.f});
    box(beam, {0.2f, 0.5f}, true);
    Probe& pBeam = beam.add<Probe>();
    box(place("Rock", {0.f, 3.f}), {1.f, 1.f});

    frames(10, kStep);                 // 1 unit up: the beam's top reaches y = 2.25, short of the rock
    EXPECT_EQ(world.bodyCount(), 2u);  // the ship's body and the rock's static one
    RaycastHit2D hit = world.raycast({0.f, 1.5f}, {0.f, 1.f}, 1.f, kAllLayers);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit.object.get(), &beam);
    EXPECT_NEAR(hit.point.y, 1.75f, 1e-3f);
    EXPECT_TRUE(pBeam.triggers.empty());

    frames(10, kStep);
    EXPECT_EQ(pBeam.triggers, std::vector<std::string>{"Rock"});
    EXPECT_TRUE(pShip.triggers.empty());
}

TEST_F(PhysicsTest, RemovedBodyStopsTheObjectAndDisabledShapeEndsItsContacts) {
    // What a shot does when its hit animation starts.
    GameObject& shot = place("Shot", {0.f, 0.f});
    shot.add<Rigidbody2D>().setVelocity({0.f, 5.f});
    auto& shape = shot.add<PolygonCollider2D>();
    shape.setTrigger(true);
    Probe& ps = shot.add<Probe>();
    mover("Enemy", {0.f, 1.5f}, {1.f, 0.2f}).require<Rigidbody2D>().setVelocity({0.f, -2.f});
    frames(5, kStep);
    ASSERT_EQ(world.bodyCount(), 2u);

    engine.destroy(shot.require<Rigidbody2D>());
    shape.setEnabled(false);
    frames(1, kStep);
    EXPECT_EQ(shot.get<Rigidbody2D>(), nullptr);
    float y = shot.transform().position().y;
    frames(20, kStep);
    EXPECT_FLOAT_EQ(shot.transform().position().y, y);
    EXPECT_TRUE(ps.triggers.empty());
    EXPECT_EQ(world.bodyCount(), 1u);
}

}  // namespace

namespace {
// Counts the enemies each shot passes through, by name.
struct Tally : Behaviour {
    std::vector<std::string> met;
    void onTriggerEnter(Collider2D& other) override { met.push_back(other.gameObject().name()); }
};
}  // namespace

TEST_F(PhysicsTest, ManyContactsBeginAndEndOncePerPairWhileBodiesComeAndGo) {
    // Thirty shots fly up through two rows of enemies in their own columns: sixty overlaps begin
    // and end, some at the same time. Half of the second row is destroyed on the way, and the
    // shots of the odd columns are destroyed after the first row.
    constexpr int kColumns = 30;
    std::vector<Tally*> tallies;
    std::vector<GameObject*> shots, secondRow;
    for (int k = 0; k < kColumns; ++k) {
        float x = static_cast<float>(k) * 1.5f;
        GameObject& shot = mover(numbered("Shot", k), {x, -2.f}, {0.12f, 0.5f}, true, 8);
        shot.require<Rigidbody2D>().setVelocity({0.f, 6.f});
        tallies.push_back(&shot.add<Tally>());
        shots.push_back(&shot);
        mover(numbered("A", k), {x, 0.f}, {0.6f, 0.6f});
        secondRow.push_back(&mover(numbered("B", k), {x, 2.f}, {0.6f, 0.6f}));
    }
    frames(25, kStep);  // 0.5 s: every shot is past the first row
    EXPECT_EQ(world.touchingPairs(), 0u);
    for (int k = 0; k < kColumns; ++k) {
        EXPECT_EQ(tallies[k]->met, std::vector<std::string>{numbered("A", k)}) << k;
        if (k % 2 == 1) engine.destroy(*shots[k]);
        if (k % 4 < 2) engine.destroy(*secondRow[k]);
    }
    frames(50, kStep);
    EXPECT_EQ(world.touchingPairs(), 0u);
    for (int k = 0; k < kColumns; k += 2) {
        std::vector<std::string> expected{numbered("A", k)};
        if (k % 4 >= 2) expected.push_back(numbered("B", k));
        EXPECT_EQ(tallies[k]->met, expected) << k;
    }
}

TEST(Box2dProfileClock, IsOffInReleaseBuilds) {
    // The world's profile is only ever read by this test: release builds do not time Box2D.
    b2World w(b2Vec2(0.f, 0.f));
    for (int i = 0; i < 50; ++i) {
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.position.Set(static_cast<float>(i % 7), static_cast<float>(i / 7));
        b2CircleShape c;
        c.m_radius = 0.6f;
        w.CreateBody(&d)->CreateFixture(&c, 1.f);
    }
    float total = 0.f;
    for (int i = 0; i < 20; ++i) {
        w.Step(0.02f, 8, 3);
        total += w.GetProfile().step;
    }
#if defined(__EMSCRIPTEN__)
    // The browser build keeps Box2D's own clock; its readings there are too coarse to count on.
    EXPECT_FALSE(kBox2dProfileClockOff);
#elif defined(NDEBUG)
    EXPECT_TRUE(kBox2dProfileClockOff);
    EXPECT_EQ(total, 0.f);
#else
    EXPECT_FALSE(kBox2dProfileClockOff);
    EXPECT_GT(total, 0.f);
#endif
}
