#pragma once
// Sums of stored levels and points: a save may hold levels up to the 32-bit end, so they are added
// in 64 bits and a result beyond the 32-bit range stops at its end instead of wrapping around.
#include <algorithm>
#include <cstdint>
#include <limits>

namespace aw {

inline int32_t saturated32(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

inline int32_t addSaturated(int64_t a, int64_t b) {
    return saturated32(a + b);
}

}  // namespace aw
