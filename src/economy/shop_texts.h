#pragma once
// The shop's level, cost and advert-reward texts, built from the numbers they show, for the
// shop page as it is first built and for the shop manager that keeps it current.
#include <cstdint>
#include <string>

namespace aw::shop {

// The next level of either upgrade costs the current level times this.
inline constexpr int kCostPerLevel = 30;

// What the next level costs; in 64 bits, so that no level the save can hold overflows it.
inline int64_t levelCost(int32_t level) {
    return static_cast<int64_t>(level) * kCostPerLevel;
}
inline std::string levelText(int32_t level) {
    return "Current: " + std::to_string(level);
}
inline std::string costText(int32_t level) {
    return "Cost: " + std::to_string(levelCost(level));
}
// The shop advert's button: what a watched advert brings.
inline std::string advertRewardText(int points) {
    return "WATCH AD  +" + std::to_string(points) + " POINTS";
}

}  // namespace aw::shop
