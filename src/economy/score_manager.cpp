#include "economy/score_manager.h"

#include "state/single_instance.h"

namespace aw {

void ScoreManager::awake() {
    claimSingleInstance(*this, instance);
}

}  // namespace aw
