// What a death means for the run.
#include "combat/effects.h"
#include "platform/core/engine.h"
#include "player/track_player.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

void GameManager::Dead() {
    // In the game scene the save also keeps where the ship died, for a continue. A save that
    // fails (a storage fault) is reported and the death still goes on: the ship must not play on
    // at no hit points, and the last position saved serves a continue.
    platform::engine().guard(this, "Save", [this] { Save(); });
    if (Status::extraLife != 1 || vidaExtra) {
        // The wreck's blast is seen before the game-over screen: the ship leaves play now and the
        // scene loads a second of game time later (at once when there is no ship to show it).
        if (ShipFeedback* ship = shipFeedback())
            ship->endRun();
        else
            passScene(scene::kGameOver);
    } else {
        vidaExtra = true;
        auto& status = platform::engine().require(name::kPlayerShip).require<StatusP>();
        // The stored full hit points, or the ship's own when the save cannot be read.
        status.currentHp = status.maxHp;
        platform::engine().guard(this, "PickStatus", [&] { status.currentHp = PickStatus(status::kHp); });
        UIManager::instance->BarHp(status.currentHp);
        if (ShipFeedback* ship = shipFeedback()) ship->revived();
    }
    UIManager::instance->EndLaser();
}

}  // namespace aw
