#pragma once
// The game scene with physics and the visibility pass, and helpers to stage contacts.
#include "combat/damage.h"
#include "combat/enemy.h"
#include "combat/tally.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "support/game_fixture.h"

class CombatTest : public GameTest {
  protected:
    CombatTest() { engine.addSubsystem(&physics); }
    ~CombatTest() override { engine.removeSubsystem(&physics); }
    // No step of the game may fail while it plays.
    void TearDown() override { EXPECT_EQ(engine.errorCount(), expectedErrors); }
    uint64_t expectedErrors = 0;
    // Enters the game scene with the spawners taken away, so that only what a test puts there flies.
    void enterQuietGame() {
        enterGame();
        for (const char* s : {aw::spawner::kEnemies, aw::spawner::kConsumables})
            engine.destroy(*engine.find(s));
        frames(1);
    }
    // An object with a tag, a box collider and, for the three enemy tags, an EnemyStatus with
    // these values (set after its first frame, when the status has been made).
    platform::GameObject& foe(const char* tag, int hp = 1, int dano = 1, int valor = 1,
                              platform::Vec3 at = {0.f, 5.f, 0.f}) {
        platform::GameObject& o = engine.createObject(std::string("Foe-") + tag);
        o.setTag(tag);
        o.transform().setPosition(at);
        o.add<platform::BoxCollider2D>();
        bool enemy = std::string(tag) == aw::tag::kEnemy || std::string(tag) == aw::tag::kAsteroid ||
                     std::string(tag) == aw::tag::kBonus;
        if (enemy) o.add<aw::EnemyStatus>();
        frames(1);
        if (auto* e = o.get<aw::EnemyStatus>()) e->hp = hp, e->dano = dano, e->valor = valor;
        return o;
    }
    platform::Collider2D& colliderOf(platform::GameObject& o) { return o.require<platform::Collider2D>(); }
    aw::Naves& naves() { return ship().require<aw::Naves>(); }
    aw::StatusP& status() { return ship().require<aw::StatusP>(); }
    int live(const char* tag) {
        int n = 0;
        for (auto* o : engine.findAllWithTag(tag))
            if (!o->destroyRequested()) ++n;
        return n;
    }

    platform::PhysicsWorld physics{engine};
    platform::Renderer renderer{engine};
};
