#pragma once
#include "platform/ads/ads.h"

namespace aw {

// The game's in-house advert card: the title "ASTROWING" and the ship over pulsing rings,
// shown in the placements "video" and "rewardedVideo".
platform::AdvertCard advertCard();

}  // namespace aw
