#pragma once
// The game's sound effects as one block of bytes: synthesised once when the game is built and kept
// inside the program, so that starting it synthesises nothing.
//
// Layout (little-endian): "AWSFX001", u32 effect count; then per effect: u32 sample rate,
// u32 channels, u32 sample count and that many s16 samples (interleaved).
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/audio/synth.h"

namespace aw::sounds {

struct EffectRecipe {
    const char* name;  // the clip's name, as behaviours ask for it
    platform::Pcm (*make)();
};
// Every effect of the game, in the order of the block: shot, explosion, levelUp, laser, hit,
// shipDeath.
std::span<const EffectRecipe> effectRecipes();

std::vector<uint8_t> packEffects(const std::vector<platform::Pcm>& effects);
// The effects of a block; nothing when the block is damaged or truncated.
std::optional<std::vector<platform::Pcm>> unpackEffects(std::span<const uint8_t> block);

// One effect of a block, its samples still packed where they lie.
struct PackedEffect {
    int sampleRate = 0;
    int channels = 0;
    std::span<const uint8_t> bytes;  // the samples, s16 little-endian, interleaved
};
// Where each effect of a block lies (the block's headers checked, no samples read); nothing when
// the block is damaged or truncated. The spans point into `block`.
std::optional<std::vector<PackedEffect>> indexEffects(std::span<const uint8_t> block);
platform::Pcm unpackEffect(const PackedEffect& effect);

// The block built into the program (empty where the build has none, as the browser build).
std::span<const uint8_t> embeddedEffects();

}  // namespace aw::sounds
