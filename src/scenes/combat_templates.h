#pragma once
#include <vector>

#include "platform/core/template.h"

namespace aw {

// The templates of the fight: the ship's flame, drones and shots, the enemies and their shot,
// the pickups and the blasts: the explosion of a kill, the ship's wreck and the spark where a shot
// lands (registered as the resources "Prefabs/Explosion", "Prefabs/ShipWreck", "Prefabs/Spark").
struct CombatTemplates {
    platform::Template motor;  // the engine flame "Motor"
    platform::Template droneE, droneD, droneFollowE, droneFollowD;
    platform::Template shotPlayer, shotDrone, shotDroneFollow;
    platform::Template laserStart, laserMiddle, laserEnd;  // the laser beam's pieces
    platform::Template shotEnemy;
    std::vector<platform::Template> enemies;    // the last is never drawn by the spawner
    std::vector<platform::Template> asteroids;  // the same
    platform::Template bonus, bonusSparkle;
    platform::Template healPickup;
    platform::Template explosion, shipWreck, spark;
};

const CombatTemplates& makeCombatTemplates();
const CombatTemplates& combatTemplates();

// The game scene's spawners, at the top of the play field.
platform::ObjectDef enemySpawnerObject();
platform::ObjectDef consumableSpawnerObject();
// What is seen of the laser beam: "LaserPicture", hidden, with its flare, body and splash, for the
// beam's origin on the ship, where the beam lays it out over its pieces.
platform::ObjectDef laserPicture();
// The bonus-advert offer "Alert" with its buttons "Sim" and "Nao", closed until a bonus dies.
platform::ObjectDef bonusOfferDialog();

}  // namespace aw
