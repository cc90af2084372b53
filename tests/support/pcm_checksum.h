#pragma once
// A checksum of rendered sound (FNV-1a over the samples), to tell renders apart or alike.
#include <cstdint>

#include "platform/audio/synth.h"

inline uint64_t checksum(const platform::Pcm& pcm) {
    uint64_t h = 1469598103934665603ull;
    for (int16_t s : pcm.samples) {
        h ^= static_cast<uint16_t>(s);
        h *= 1099511628211ull;
    }
    return h;
}
