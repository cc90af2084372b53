#pragma once
#include <cstdint>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/template.h"
#include "state/view.h"

namespace aw {

// Sends enemy ships, asteroids and (when the device is online as the scene starts) bonus
// objects in from the spawner's height, at random places across the view, and raises the
// run's difficulty counter after every 20 ships and asteroids.
class SpawnEnemy : public platform::Behaviour {
  public:
    std::vector<platform::Template> Enemys;
    std::vector<platform::Template> Asteroids;
    std::vector<platform::Template> Bonus;  // only the first is used
    int32_t aux = 0;                        // ship and asteroid spawns since the last step

    void start() override;
    void update() override;

    void NextShip();
    void NextAsteroid();
    void NextBonus();

    static constexpr int kSpawnsPerStep = 20;

  private:
    void spawnOneOf(const std::vector<platform::Template>& from);

    platform::Vec3 spawnPosition{};
    platform::Vec2 screenBounds{};
};

// Sends a heal pickup in every 90 to 120 seconds.
class SpawnConsumables : public platform::Behaviour {
  public:
    std::vector<platform::Template> Consumables;  // only the first is used

    void start() override;
    void update() override;

    void NextConsumable();

  private:
    platform::Vec2 spawnPosition{};
    platform::Vec2 screenBounds{};
};

}  // namespace aw
