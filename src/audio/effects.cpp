#include "audio/effects.h"

#include <array>
#include <bit>
#include <cstring>

#include "audio/sounds.h"

namespace aw::sounds {

namespace {

constexpr char kMagic[8] = {'A', 'W', 'S', 'F', 'X', '0', '0', '1'};
constexpr std::array<EffectRecipe, 6> kRecipes{{
    {"shot", shot},
    {"explosion", explosion},
    {"levelUp", levelUp},
    {"laser", laser},
    {"hit", hit},
    {"shipDeath", shipDeath},
}};

void putU32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads a block front to back; any read past its end marks it damaged.
struct Reader {
    std::span<const uint8_t> block;
    size_t at = 0;
    bool ok = true;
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
            const auto u = static_cast<uint16_t>(s);
            out.push_back(static_cast<uint8_t>(u));
            out.push_back(static_cast<uint8_t>(u >> 8));
        }
    }
    return out;
}

std::optional<std::vector<platform::Pcm>> unpackEffects(std::span<const uint8_t> block) {
    Reader r{block};
    if (!r.has(sizeof kMagic) || std::memcmp(block.data(), kMagic, sizeof kMagic) != 0) return std::nullopt;
    r.at = sizeof kMagic;
    const uint32_t count = r.u32();
    // Each effect takes at least its 12-byte header: a count beyond that is damage, not a size.
    if (!r.ok || count > (block.size() - r.at) / 12) return std::nullopt;
    std::vector<platform::Pcm> effects(count);
    for (platform::Pcm& pcm : effects) {
        const uint32_t rate = r.u32(), channels = r.u32(), samples = r.u32();
        if (!r.ok || rate == 0 || rate > 384000 || channels < 1 || channels > 2 || samples % channels != 0 ||
            !r.has(size_t(samples) * 2))
            return std::nullopt;
        pcm.sampleRate = static_cast<int>(rate);
        pcm.channels = static_cast<int>(channels);
        pcm.samples.resize(samples);
        if constexpr (std::endian::native == std::endian::little) {
            // The block's byte order is the machine's: one copy, not a loop over every sample.
            if (samples > 0) std::memcpy(pcm.samples.data(), block.data() + r.at, size_t(samples) * 2);
            r.at += size_t(samples) * 2;
        } else {
            for (int16_t& s : pcm.samples) {
                s = static_cast<int16_t>(uint16_t(block[r.at]) | uint16_t(block[r.at + 1]) << 8);
                r.at += 2;
            }
        }
    }
    if (r.at != block.size()) return std::nullopt;
    return effects;
}

}  // namespace aw::sounds
