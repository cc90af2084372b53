#include "ads/ads_manager.h"

#include "state/single_instance.h"

namespace aw {

void AdsManager::awake() {
    claimSingleInstance(*this, instance);
}

}  // namespace aw
