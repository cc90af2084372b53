/*
 * Steps a 64-bit state to give 32-bit draws and maps these onto integer and float ranges.
 */
#include "platform/core/random.h"

namespace platform {

void Random::reseed(uint64_t seed, uint64_t stream) {
    state_ = 0;
    // The increment must be odd for the generator to run through its full period.
    inc_ = (stream << 1u) | 1u;
    next();
    state_ += seed;
    next();
}

uint32_t Random::next() {
    uint64_t old = state_;
    state_ = old * 6364136223846793005ULL + inc_;
    uint32_t xorshifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    uint32_t rot = static_cast<uint32_t>(old >> 59u);
    // Rotates right; the mask turns a shift by 32, undefined when rot is 0, into 0.
    return (xorshifted >> rot) | (xorshifted << ((32u - rot) & 31u));
}

int Random::intRange(int a, int b) {
    if (b <= a) return a;
    uint32_t span = static_cast<uint32_t>(static_cast<int64_t>(b) - a);
    // Rejection sampling keeps every value equally likely.
    uint32_t limit = static_cast<uint32_t>(-span) % span;
    // The limit is 2^32 modulo span: for span 6 it is 4, so draws 0 to 3 are repeated.
    uint32_t r;
    do r = next();
    while (r < limit);
    return static_cast<int>(static_cast<int64_t>(a) + r % span);
}

float Random::floatRange(float a, float b) {
    // 24 random bits mapped onto [0, 1] with both ends reachable.
    float t = static_cast<float>(next() >> 8) / 16777215.f;
    return a + (b - a) * t;
}

}  // namespace platform
