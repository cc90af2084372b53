/*
 * Runs repeating timers that send objects in at a random x and at the spawner's own height. Delays
 * and periods are drawn once in start and then stay fixed. Ships and asteroids share spawnOneOf,
 * which counts them in aux and raises contEnemy, the number new enemies take their strength from;
 * bonus objects and pickups do not advance it.
 */
#include "combat/spawners.h"

#include "combat/tally.h"
#include "platform/input/input.h"
#include "platform/io/network.h"
#include "platform/render/render.h"
#include "state/game_manager.h"

namespace aw {

using platform::engine;
using platform::Vec2;
using platform::Vec3;

void SpawnEnemy::start() {
    screenBounds = viewCorner();
    auto& rnd = engine().random();
    // The upper bound of intRange is exclusive, so ships come every 2 s, and asteroids below every
    // 2 or 3 s.
    engine().invokeRepeating(
        *this, "NextShip", [this] { NextShip(); }, 1.0, rnd.intRange(2, 3));
    engine().invokeRepeating(
        *this, "NextAsteroid", [this] { NextAsteroid(); }, 2.0, rnd.intRange(2, 4));
    // Checked only here, so a connection gained or lost later does not change whether bonus
    // objects come.
    platform::Reachability net = platform::Network::reachability();
    if (net == platform::Reachability::ViaCarrierData || net == platform::Reachability::ViaLocalAreaNetwork) {
        int delay = rnd.intRange(60, 91);
        int period = rnd.intRange(60, 91);
        engine().invokeRepeating(
            *this, "NextBonus", [this] { NextBonus(); }, delay, period);
    }
}

void SpawnEnemy::update() {
    // Taken anew each frame so that the next spawn fits the view's present width.
    screenBounds = viewCorner();
}

// The list must hold at least one template.
void SpawnEnemy::spawnOneOf(const std::vector<platform::Template>& from) {
    auto& rnd = engine().random();
    Vec3 own = transform().position();
    spawnPosition = {rnd.floatRange(-screenBounds.x, screenBounds.x), own.y, own.z + 1.f};
    // The last template of the list is never drawn (a single one is).
    int index = rnd.intRange(0, static_cast<int>(from.size()) - 1);
    engine().spawn(from.at(static_cast<size_t>(index)), spawnPosition, 0.f);
    if (++aux == kSpawnsPerStep) {
        GameManager::instance->contEnemy += 1;
        aux = 0;
    }
}

void SpawnEnemy::NextShip() {
    spawnOneOf(Enemys);
    ++CombatTally::ships;
}

void SpawnEnemy::NextAsteroid() {
    spawnOneOf(Asteroids);
    ++CombatTally::asteroids;
}

void SpawnEnemy::NextBonus() {
    Vec3 own = transform().position();
    // Keeps two units free at either edge: with the corner at 9, x falls between -7 and 7.
    spawnPosition = {engine().random().floatRange(2.f - screenBounds.x, screenBounds.x - 2.f), own.y,
                     own.z + 1.f};
    engine().spawn(Bonus.at(0), spawnPosition, 0.f);
    ++CombatTally::bonus;
}

void SpawnConsumables::start() {
    screenBounds = viewCorner();
    auto& rnd = engine().random();
    int delay = rnd.intRange(90, 121);
    int period = rnd.intRange(90, 121);
    engine().invokeRepeating(
        *this, "NextConsumable", [this] { NextConsumable(); }, delay, period);
}

void SpawnConsumables::update() {
    screenBounds = viewCorner();
}

void SpawnConsumables::NextConsumable() {
    spawnPosition = {engine().random().floatRange(-screenBounds.x, screenBounds.x), transform().position().y};
    engine().spawn(Consumables.at(0), {spawnPosition.x, spawnPosition.y, 0.f}, 0.f);
    ++CombatTally::consumables;
}

}  // namespace aw
