#pragma once
#include "platform/core/engine.h"

namespace aw {

// What the run's fighting came to, for the run report: kills by the player's fire, deaths of the
// ship, and spawns by kind. Counted over the whole program run, across its scenes; a new run
// starts them again.
struct CombatTally {
    static inline int kills = 0;
    static inline int deaths = 0;
    static inline int ships = 0;
    static inline int asteroids = 0;
    static inline int bonus = 0;
    static inline int consumables = 0;
    static void reset() { kills = deaths = ships = asteroids = bonus = consumables = 0; }
};

// Adds "kills", "deaths", "spawned" (by kind) and "live" (objects by tag) to the run report.
void addCombatReportFields(platform::Engine& e);

}  // namespace aw
