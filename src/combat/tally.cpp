/*
 * Registers the combat fields of the run report as callbacks, so the counters are read when a
 * callback runs, not when it is registered.
 */
#include "combat/tally.h"

#include <nlohmann/json.hpp>

#include "state/vocabulary.h"

namespace aw {

void addCombatReportFields(platform::Engine& e) {
    using nlohmann::json;
    e.addReportField("kills", [](json& j) { j = CombatTally::kills; });
    e.addReportField("deaths", [](json& j) { j = CombatTally::deaths; });
    e.addReportField("spawned", [](json& j) {
        j = {{"ships", CombatTally::ships},
             {"asteroids", CombatTally::asteroids},
             {"bonus", CombatTally::bonus},
             {"consumables", CombatTally::consumables}};
    });
    // Counted afresh by tag search, leaving out objects already marked for removal; a tag without
    // objects reports 0. The callback holds e by reference, so the engine must outlive it.
    e.addReportField("live", [&e](json& j) {
        j = json::object();
        for (const char* t : {tag::kEnemy, tag::kAsteroid, tag::kBonus, tag::kFireEnemy, tag::kFirePlayer,
                              tag::kConsumable}) {
            int n = 0;
            for (auto* o : e.findAllWithTag(t))
                if (!o->destroyRequested()) ++n;
            j[t] = n;
        }
    });
}

}  // namespace aw
