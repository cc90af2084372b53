/*
 * Packs a list of PCM effects into one byte block and checks that reading it back loses nothing,
 * both when the whole block is unpacked and when single effects are taken through the index. The
 * tests share a small fixed set of effects and one comparison of rate, channels and samples.
 * Blocks with one thing wrong must give no result at all, and a block built into the program must
 * equal what the recipes synthesise.
 */
#include "audio/effects.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// The set mixes formats so that each effect must carry its own rate and channel count: stereo at
// the default rate with both 16-bit extremes, mono at 22050 with an odd number of samples, and a
// default-constructed Pcm.
std::vector<platform::Pcm> smallEffects() {
    platform::Pcm stereo;
    stereo.samples = {0, -1, 32767, -32768, 12, 300};
    platform::Pcm mono;
    mono.channels = 1;
    mono.sampleRate = 22050;
    mono.samples = {5, -5, 7};
    return {stereo, mono, platform::Pcm{}};
}

void expectSame(const platform::Pcm& a, const platform::Pcm& b, const std::string& what) {
    EXPECT_EQ(a.sampleRate, b.sampleRate) << what;
    EXPECT_EQ(a.channels, b.channels) << what;
    EXPECT_EQ(a.samples, b.samples) << what;
}

TEST(EffectsBlock, KeepsEveryEffectAsPacked) {
    std::vector<platform::Pcm> effects = smallEffects();
    auto unpacked = aw::sounds::unpackEffects(aw::sounds::packEffects(effects));
    ASSERT_TRUE(unpacked);
    ASSERT_EQ(unpacked->size(), effects.size());
    for (size_t i = 0; i < effects.size(); ++i) expectSame((*unpacked)[i], effects[i], std::to_string(i));
}

TEST(EffectsBlock, RefusesDamagedBlocks) {
    const std::vector<uint8_t> good = aw::sounds::packEffects(smallEffects());
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    // Every case starts from a good block and differs in one respect, so a refusal can only come
    // from that change. Truncation takes off a single byte, the smallest possible loss.
    std::vector<Case> cases{{"empty", {}}, {"truncated", {good.begin(), good.end() - 1}}};
    Case trailing{"bytes after the last effect", good};
    trailing.block.push_back(0);
    cases.push_back(trailing);
    Case magic{"another kind of block", good};
    magic.block[0] = 'X';
    cases.push_back(magic);
    // The header is 12 bytes; the first effect's rate, channels and sample count follow.
    Case count{"an absurd effect count", good};
    count.block[11] = 0xff;
    cases.push_back(count);
    Case channels{"three channels", good};
    channels.block[16] = 3;
    cases.push_back(channels);
    Case rate{"no sample rate", good};
    // All four bytes of the rate are cleared, since a single byte left over would still make a
    // non-zero rate.
    rate.block[12] = rate.block[13] = rate.block[14] = rate.block[15] = 0;
    cases.push_back(rate);
    Case samples{"an absurd sample count", good};
    samples.block[23] = 0x7f;
    cases.push_back(samples);
    for (const Case& c : cases) EXPECT_FALSE(aw::sounds::unpackEffects(c.block)) << c.what;
}

// The index reads only the headers: each effect unpacked alone from where it lies is the packed one.
TEST(EffectsBlock, EachEffectUnpacksAloneFromTheIndex) {
    std::vector<platform::Pcm> effects = smallEffects();
    std::vector<uint8_t> block = aw::sounds::packEffects(effects);
    auto index = aw::sounds::indexEffects(block);
    ASSERT_TRUE(index);
    ASSERT_EQ(index->size(), effects.size());
    // Runs from the last effect to the first, so that none can depend on an earlier one having
    // been unpacked. The decrement sits in the condition because i is unsigned: with three effects
    // it visits 2, 1, 0 and stops.
    for (size_t i = index->size(); i-- > 0;) {
        // Two bytes per 16-bit sample: the six stereo samples take 12 bytes, the three mono ones
        // 6.
        EXPECT_EQ((*index)[i].bytes.size(), effects[i].samples.size() * 2) << i;
        // The index points into the block instead of holding copies, so the block must outlive it
        // and stay unchanged while it is used.
        EXPECT_GE((*index)[i].bytes.data(), block.data()) << i;
        expectSame(aw::sounds::unpackEffect((*index)[i]), effects[i], "effect " + std::to_string(i));
    }
    block.pop_back();
    EXPECT_FALSE(aw::sounds::indexEffects(block));
}

TEST(EffectsBlock, TheBlockInTheProgramIsWhatTheSynthesiserMakes) {
    std::span<const uint8_t> block = aw::sounds::embeddedEffects();
    if (block.empty()) GTEST_SKIP() << "this build synthesises its effects when they are first asked for";
    auto effects = aw::sounds::unpackEffects(block);
    ASSERT_TRUE(effects);
    std::span<const aw::sounds::EffectRecipe> recipes = aw::sounds::effectRecipes();
    ASSERT_EQ(effects->size(), recipes.size());
    // Effects and recipes are matched by position, so a recipe that moves in the list needs a
    // newly packed block even if its sound is the same.
    for (size_t i = 0; i < recipes.size(); ++i) expectSame((*effects)[i], recipes[i].make(), recipes[i].name);
}

}  // namespace
