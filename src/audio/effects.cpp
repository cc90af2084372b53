/*
 * Writes sound effects into one block of bytes and reads them back. Packing copies every sample
 * out byte by byte; reading goes in two steps, so that a caller can check the whole block cheaply
 * and pay for an effect's samples only when it needs them. indexEffects does the check and yields
 * views into the block, unpackEffect turns one view into samples, and unpackEffects runs both over
 * all of them.
 */
#include "audio/effects.h"

#include <array>
#include <bit>
#include <cstring>

#include "audio/sounds.h"

namespace aw::sounds {

namespace {

constexpr char kMagic[8] = {'A', 'W', 'S', 'F', 'X', '0', '0', '1'};
// The block stores no names: the audio manager pairs recipe and packed effect by position and
// compares only their counts, so a new order here needs a newly packed block.
constexpr std::array<EffectRecipe, 6> kRecipes{{
    {"shot", shot},
    {"explosion", explosion},
    {"levelUp", levelUp},
    {"laser", laser},
    {"hit", hit},
    {"shipDeath", shipDeath},
}};

// Lowest byte first on every machine: 44100 (0xAC44) goes out as 44 AC 00 00.
void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads a block front to back; any read past its end marks it damaged.
struct Reader {
    std::span<const uint8_t> block;
    size_t at = 0;
    bool ok = true;
    // A failure sticks, so several reads can be followed by one test of `ok`. `at` moves only over
    // bytes already checked, so the subtraction cannot wrap.
    bool has(size_t n) {
        ok = ok && block.size() - at >= n;
        return ok;
    }
    uint32_t u32() {
        if (!has(4)) return 0;
        uint32_t v = 0;
        for (int i = 0; i < 4; ++i) v |= uint32_t(block[at + size_t(i)]) << (8 * i);
        at += 4;
        return v;
    }
};

}  // namespace

std::span<const EffectRecipe> effectRecipes() {
    return kRecipes;
}

std::vector<uint8_t> packEffects(const std::vector<platform::Pcm>& effects) {
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    putU32(out, static_cast<uint32_t>(effects.size()));
    for (const platform::Pcm& pcm : effects) {
        putU32(out, static_cast<uint32_t>(pcm.sampleRate));
        putU32(out, static_cast<uint32_t>(pcm.channels));
        putU32(out, static_cast<uint32_t>(pcm.samples.size()));
        for (int16_t s : pcm.samples) {
            // Unsigned, so that the bytes are the plain bit pattern: -2 becomes 0xFFFE, written FE
            // FF.
            const auto u = static_cast<uint16_t>(s);
            out.push_back(static_cast<uint8_t>(u));
            out.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    return out;
}

std::optional<std::vector<PackedEffect>> indexEffects(std::span<const uint8_t> block) {
    Reader r{block};
    if (!r.has(sizeof kMagic) || std::memcmp(block.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    r.at = sizeof kMagic;
    const uint32_t count = r.u32();
    // Each effect takes at least its 12-byte header: a count beyond that is damage, not a size.
    if (!r.ok || count > (block.size() - r.at) / 12) return std::nullopt;
    std::vector<PackedEffect> effects(count);
    for (PackedEffect& e : effects) {
        const uint32_t rate = r.u32(), channels = r.u32(), samples = r.u32();
        // `samples` counts both channels together, so 3 samples in stereo are refused. The channel
        // range is tested before the remainder, which would otherwise divide by zero.
        if (!r.ok || rate == 0 || rate > 384000 || channels < 1 || channels > 2 || samples % channels != 0 ||
            !r.has(size_t(samples) * 2))
            return std::nullopt;
        e.sampleRate = static_cast<int>(rate);
        e.channels = static_cast<int>(channels);
        e.bytes = block.subspan(r.at, size_t(samples) * 2);
        r.at += e.bytes.size();
    }
    // Bytes left over count as damage too. A count of 0 with nothing after it is valid and gives
    // an empty list.
    if (r.at != block.size()) return std::nullopt;
    return effects;
}

// Reads through the view, so the block must still be alive; the result owns its samples.
platform::Pcm unpackEffect(const PackedEffect& e) {
    platform::Pcm pcm;
    pcm.sampleRate = e.sampleRate;
    pcm.channels = e.channels;
    pcm.samples.resize(e.bytes.size() / 2);
    if constexpr (std::endian::native == std::endian::little) {
        // The block's byte order is the machine's: one copy, not a loop over every sample.
        if (!e.bytes.empty()) std::memcpy(pcm.samples.data(), e.bytes.data(), pcm.samples.size() * 2);
    } else {
        for (size_t i = 0; i < pcm.samples.size(); ++i)
            pcm.samples[i] =
                static_cast<int16_t>(uint16_t(e.bytes[2 * i]) | uint16_t(e.bytes[2 * i + 1]) << 8);
    }
    return pcm;
}

std::optional<std::vector<platform::Pcm>> unpackEffects(std::span<const uint8_t> block) {
    std::optional<std::vector<PackedEffect>> index = indexEffects(block);
    if (!index) return std::nullopt;
    std::vector<platform::Pcm> effects;
    effects.reserve(index->size());
    for (const PackedEffect& e : *index) effects.push_back(unpackEffect(e));
    return effects;
}

}  // namespace aw::sounds
