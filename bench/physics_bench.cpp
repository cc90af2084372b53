// The physics step of a busy game frame: 300 enemies falling at different speeds through the view
// and 100 player bullets flying up through them, with the game's layer filtering (bullets on the
// player-shots layer, which meets the default layer where the enemies live, but not the escorts or
// the beam). Every collider is a trigger, as the game's are, so contacts begin and end all the time.
// The engine's PhysicsWorld step is measured beside raw Box2D stepping the same bodies with the
// same filtering and recording each contact that begins, in the same run.
#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <vector>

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

// Where everything starts and how fast it goes: the same for both sides.
struct Mover {
    bool bullet;
    float x, y, vy, radius;
};

std::vector<Mover> layout() {
    Random r(11);
    std::vector<Mover> all;
    for (int i = 0; i < kEnemies; ++i)
        all.push_back({false, r.floatRange(-kHalfWidth, kHalfWidth), r.floatRange(-kHalfHeight, kHalfHeight),
                       -r.floatRange(1.f, 6.f), r.floatRange(.3f, .5f)});
    for (int i = 0; i < kBullets; ++i)
        all.push_back({true, r.floatRange(-kHalfWidth, kHalfWidth), r.floatRange(-kHalfHeight, kHalfHeight),
                       r.floatRange(14.f, 18.f), 0.f});
    return all;
}

// Off the bottom (enemies) or the top (bullets) of the field: back in at the other end.
bool wrapped(const Mover& m, float& y) {
    if (!m.bullet && y < -kHalfHeight - 1.f) return y = kHalfHeight + 1.f, true;
    if (m.bullet && y > kHalfHeight + 1.f) return y = -kHalfHeight - 1.f, true;
    return false;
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
        if (m.bullet) o.setLayer(kShotsLayer);
        auto& body = o.add<Rigidbody2D>();
        body.setVelocity({0.f, m.vy});
        if (m.bullet) {
            auto& box = o.add<BoxCollider2D>();
            box.setSize({.12f, .5f});
            box.setTrigger(true);
        } else {
            auto& circle = o.add<CircleCollider2D>();
            circle.setRadius(m.radius);
            circle.setTrigger(true);
        }
        objects.push_back(&o);
    }
    physics.fixedStep(kStep);
    for (auto _ : state) {
        physics.fixedStep(kStep);
        for (size_t i = 0; i < objects.size(); ++i) {
            Vec3 p = objects[i]->transform().position();
            if (wrapped(movers[i], p.y)) objects[i]->transform().setPosition(p);
        }
    }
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
        d.linearVelocity.Set(0.f, m.vy);
        d.gravityScale = 0.f;
        d.allowSleep = false;
        d.angularDamping = .05f;
        b2Body* b = world.CreateBody(&d);
        b2FixtureDef fd;
        b2CircleShape circle;
        b2PolygonShape box;
        if (m.bullet) {
            box.SetAsBox(.06f, .25f);
            fd.shape = &box;
            fd.filter.categoryBits = shotsBit;
        } else {
            circle.m_radius = m.radius;
            fd.shape = &circle;
            fd.filter.categoryBits = defaultBit;
        }
        fd.filter.maskBits = 0xFFFF;
        fd.isSensor = true;
        fd.density = 1.f;
        b->CreateFixture(&fd);
        bodies.push_back(b);
    }
    world.Step(kStep, 8, 3);
    size_t contacts = 0;
    for (auto _ : state) {
        recorder.begun.clear();
        world.Step(kStep, 8, 3);
        contacts += recorder.begun.size();
        for (size_t i = 0; i < bodies.size(); ++i) {
            b2Vec2 p = bodies[i]->GetPosition();
            if (wrapped(movers[i], p.y)) bodies[i]->SetTransform(p, bodies[i]->GetAngle());
        }
    }
    state.counters["contacts/step"] =
        benchmark::Counter(static_cast<double>(contacts) / static_cast<double>(state.iterations()));
}
BENCHMARK(BM_PhysicsStepRawBox2D)->Unit(benchmark::kMicrosecond);

}  // namespace
