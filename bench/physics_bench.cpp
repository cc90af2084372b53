// The physics step of a busy game frame: 300 enemies falling at different speeds through the view
// and 100 player bullets flying up through them, built as the game's templates build them, with the
// game's layer filtering (bullets on the player-shots layer, which meets the default layer where the
// enemies live, but not the escorts or the beam). Enemy ships are solid convex hulls, asteroids
// solid circles, neither turned by what it touches; a bullet is a trigger box lying along x, turned
// by 90 degrees. Contacts begin and end all the time. The engine's PhysicsWorld step is measured
// beside raw Box2D stepping the same bodies with the same filtering and recording each contact
// that begins, in the same run.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

#include "allocations.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/io/log.h"
#include "platform/physics/physics.h"

namespace {

using namespace platform;

constexpr int kEnemies = 300;
constexpr int kBullets = 100;
constexpr int kShotsLayer = 8, kEscortsLayer = 9, kBeamLayer = 10;
constexpr float kHalfWidth = 5.f, kHalfHeight = 10.f;
constexpr float kStep = 0.02f;

// Hull outlines of two of the game's enemy ships, nose down, about one unit across.
const std::vector<Vec2> kCrabHull{{0.f, -0.42f},  {0.5f, -0.2f},  {0.52f, 0.2f}, {0.2f, 0.42f},
                                  {-0.2f, 0.42f}, {-0.52f, 0.2f}, {-0.5f, -0.2f}};
const std::vector<Vec2> kSaucerHull{{-0.25f, -0.42f}, {0.25f, -0.42f}, {0.5f, -0.15f}, {0.5f, 0.2f},
                                    {0.25f, 0.42f},   {-0.25f, 0.42f}, {-0.5f, 0.2f},  {-0.5f, -0.15f}};
constexpr float kAsteroidRadius = 0.45f;
constexpr float kBulletLength = 0.44f, kBulletWidth = 0.12f;

// Where everything starts and how fast it goes: the same for both sides.
struct Mover {
    bool bullet;
    int kind;  // enemies: 0 crab, 1 saucer, 2 asteroid
    float x, y, vy;
};

std::vector<Mover> layout() {
    Random r(11);
    std::vector<Mover> all;
    for (int i = 0; i < kEnemies; ++i)
        all.push_back({false, i % 3, r.floatRange(-kHalfWidth, kHalfWidth),
                       r.floatRange(-kHalfHeight, kHalfHeight), -r.floatRange(1.f, 6.f)});
    for (int i = 0; i < kBullets; ++i)
        all.push_back({true, 0, r.floatRange(-kHalfWidth, kHalfWidth),
                       r.floatRange(-kHalfHeight, kHalfHeight), r.floatRange(14.f, 18.f)});
    return all;
}

// Off the bottom (enemies) or the top (bullets) of the field: back in at the other end; pushed
// off a side by the others: back in at the other side.
bool wrapped(const Mover& m, float& x, float& y) {
    bool moved = false;
    if (!m.bullet && y < -kHalfHeight - 1.f) y = kHalfHeight + 1.f, moved = true;
    if (m.bullet && y > kHalfHeight + 1.f) y = -kHalfHeight - 1.f, moved = true;
    if (x < -kHalfWidth - 1.f) x = kHalfWidth + 1.f, moved = true;
    if (x > kHalfWidth + 1.f) x = -kHalfWidth - 1.f, moved = true;
    return moved;
}

void BM_PhysicsStepEngine(benchmark::State& state) {
    log::setEcho(false);
    Engine engine;
    PhysicsWorld physics(engine);
    engine.addSubsystem(&physics);
    physics.ignoreLayerCollision(kShotsLayer, kEscortsLayer);
    physics.ignoreLayerCollision(kEscortsLayer, kBeamLayer);
    physics.ignoreLayerCollision(kBeamLayer, kShotsLayer);
    std::vector<Mover> movers = layout();
    std::vector<GameObject*> objects;
    for (const Mover& m : movers) {
        GameObject& o = engine.createObject(m.bullet ? "ShotPlayer" : "Enemy");
        o.transform().setPosition({m.x, m.y, 0.f});
        auto& body = o.add<Rigidbody2D>();
        body.setFreezeRotation(true);
        body.setVelocity({0.f, m.vy});
        if (m.bullet) {
            o.setLayer(kShotsLayer);
            o.transform().setRotation(90.f);
            auto& box = o.add<PolygonCollider2D>();
            box.setPoints({{-kBulletLength / 2, -kBulletWidth / 2},
                           {kBulletLength / 2, -kBulletWidth / 2},
                           {kBulletLength / 2, kBulletWidth / 2},
                           {-kBulletLength / 2, kBulletWidth / 2}});
            box.setTrigger(true);
        } else if (m.kind == 2) {
            o.add<CircleCollider2D>().setRadius(kAsteroidRadius);
        } else {
            o.add<PolygonCollider2D>().setPoints(m.kind == 0 ? kCrabHull : kSaucerHull);
        }
        objects.push_back(&o);
    }
    physics.fixedStep(kStep);
    std::vector<Rigidbody2D*> bodies;
    for (GameObject* o : objects) bodies.push_back(o->get<Rigidbody2D>());
    uint64_t allocationsBefore = allocationCount();
    for (auto _ : state) {
        physics.fixedStep(kStep);
        // As the game's behaviours do: every body keeps its speed, and the field wraps round.
        for (size_t i = 0; i < objects.size(); ++i) {
            bodies[i]->setVelocity({0.f, movers[i].vy});
            Vec3 p = objects[i]->transform().position();
            if (wrapped(movers[i], p.x, p.y)) objects[i]->transform().setPosition(p);
        }
    }
    state.counters["allocs/step"] =
        static_cast<double>(allocationCount() - allocationsBefore) / static_cast<double>(state.iterations());
    state.counters["contacts/step"] = benchmark::Counter(static_cast<double>(physics.contactsDelivered()) /
                                                         static_cast<double>(state.iterations() + 1));
}
BENCHMARK(BM_PhysicsStepEngine)->Unit(benchmark::kMicrosecond);

// Raw Box2D: the same bodies and shapes, Box2D's own category and mask filtering, and a listener
// that records every contact that begins.
struct Recorder : b2ContactListener {
    std::vector<std::pair<b2Fixture*, b2Fixture*>> begun;
    void BeginContact(b2Contact* c) override { begun.emplace_back(c->GetFixtureA(), c->GetFixtureB()); }
};

void BM_PhysicsStepRawBox2D(benchmark::State& state) {
    b2World world(b2Vec2(0.f, -9.81f));
    world.SetAllowSleeping(false);
    Recorder recorder;
    recorder.begun.reserve(4096);
    world.SetContactListener(&recorder);
    std::vector<Mover> movers = layout();
    std::vector<b2Body*> bodies;
    const uint16 defaultBit = 1, shotsBit = 1 << 8;
    for (const Mover& m : movers) {
        b2BodyDef d;
        d.type = b2_dynamicBody;
        d.position.Set(m.x, m.y);
        d.angle = m.bullet ? b2_pi / 2 : 0.f;
        d.linearVelocity.Set(0.f, m.vy);
        d.gravityScale = 0.f;
        d.fixedRotation = true;
        d.allowSleep = false;
        d.angularDamping = .05f;
        b2Body* b = world.CreateBody(&d);
        b2FixtureDef fd;
        b2CircleShape circle;
        b2PolygonShape polygon;
        if (m.bullet) {
            polygon.SetAsBox(kBulletLength / 2, kBulletWidth / 2);
            fd.shape = &polygon;
            fd.isSensor = true;
            fd.filter.categoryBits = shotsBit;
        } else if (m.kind == 2) {
            circle.m_radius = kAsteroidRadius;
            fd.shape = &circle;
            fd.filter.categoryBits = defaultBit;
        } else {
            const std::vector<Vec2>& hull = m.kind == 0 ? kCrabHull : kSaucerHull;
            std::vector<b2Vec2> points;
            for (Vec2 p : hull) points.emplace_back(p.x, p.y);
            polygon.Set(points.data(), static_cast<int32>(points.size()));
            fd.shape = &polygon;
            fd.filter.categoryBits = defaultBit;
        }
        fd.filter.maskBits = 0xFFFF;
        fd.density = 1.f;
        fd.friction = .4f;
        b->CreateFixture(&fd);
        // A mass of 1 whatever the shape, as the engine gives every body by default.
        b2MassData mass;
        b->GetMassData(&mass);
        mass.I *= 1.f / mass.mass;
        mass.mass = 1.f;
        b->SetMassData(&mass);
        bodies.push_back(b);
    }
    world.Step(kStep, 8, 3);
    size_t contacts = 0;
    for (auto _ : state) {
        recorder.begun.clear();
        world.Step(kStep, 8, 3);
        contacts += recorder.begun.size();
        for (size_t i = 0; i < bodies.size(); ++i) {
            bodies[i]->SetLinearVelocity(b2Vec2(0.f, movers[i].vy));
            b2Vec2 p = bodies[i]->GetPosition();
            if (wrapped(movers[i], p.x, p.y)) bodies[i]->SetTransform(p, bodies[i]->GetAngle());
        }
    }
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepRawBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace
