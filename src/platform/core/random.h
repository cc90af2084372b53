#pragma once
#include <cstdint>

namespace platform {

// A small seeded generator (PCG32) with the two kinds of draws the game uses. The same seed
// gives the same draws on every build and toolchain.
class Random {
  public:
    explicit Random(uint64_t seed = 1, uint64_t stream = 1) { reseed(seed, stream); }
    void reseed(uint64_t seed, uint64_t stream = 1);
    uint32_t next();
    // Integer draw in [a, b): never yields b. An empty range (b <= a) yields a.
    int intRange(int a, int b);
    // Float draw in [a, b]: both ends can come.
    float floatRange(float a, float b);

  private:
    uint64_t state_ = 0, inc_ = 0;
};

}  // namespace platform
