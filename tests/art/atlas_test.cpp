/*
 * Packs small sprite sets into one byte block, reads them back, and compares the block built into
 * the program with freshly painted sprites. Two readers are used on the same bytes: unpackAtlas
 * for frames as images, and viewAtlas where the flags and the sized copies beside the frames
 * matter. Damage is tested by changing single bytes of a good block, so those tests depend on the
 * block's layout and on the first set of the shared sample.
 */
#include "art/atlas.h"

#include "platform/render/picture_prep.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

using platform::Image;
using platform::Rgba;

namespace {

// The sizes are compared first, so memcmp reads equally many bytes from both: 3 x 2 pixels are 24
// bytes. A 2 x 3 image has 24 bytes too, but is refused by its shape.
bool samePixels(const Image& a, const Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), size_t(a.width()) * size_t(a.height()) * 4) == 0;
}

// The sets differ in what a packer could mix up: opaque or not, density, frame count and frame
// size. The first set's name and place fix the byte offsets that the damage tests below write to,
// so changing them means working those offsets out again.
std::vector<aw::art::SpriteSet> smallSets() {
    Image one(3, 2, Rgba{1, 2, 3, 4});
    // Pixel (2, 1) is the last of the six (1 * 3 + 2 = 5), so a frame cut or shifted by one pixel
    // no longer matches.
    one.setPixel(2, 1, Rgba{250, 0, 9, 255});
    return {{"one", {one}, false, 40.f},
            {"backdrop", {Image(2, 2, Rgba{0, 0, 0, 255})}, true, 100.f},
            {"frames", {Image(1, 1, Rgba{5, 5, 5, 5}), Image(4, 1, Rgba{7, 7, 7, 7})}, false, 40.f}};
}

TEST(Atlas, KeepsEverySetAsPacked) {
    std::vector<aw::art::SpriteSet> sets = smallSets();
    std::vector<uint8_t> block = aw::art::packAtlas(sets, 40.f);
    auto atlas = aw::art::unpackAtlas(block);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->worldPixelsPerUnit, 40.f);
    ASSERT_EQ(atlas->sets.size(), sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        const auto& got = atlas->sets[i];
        EXPECT_STREQ(got.name, sets[i].name);
        EXPECT_EQ(got.opaque, sets[i].opaque);
        // The density belongs to each set: the backdrop keeps its 100 although the atlas as a
        // whole is packed with 40.
        EXPECT_EQ(got.pixelsPerUnit, sets[i].pixelsPerUnit);
        ASSERT_EQ(got.frames.size(), sets[i].frames.size());
        for (size_t f = 0; f < got.frames.size(); ++f)
            EXPECT_TRUE(samePixels(got.frames[f], sets[i].frames[f]));
    }
}

TEST(Atlas, RefusesDamagedBlocks) {
    std::vector<uint8_t> good = aw::art::packAtlas(smallSets(), 40.f);
    struct Case {
        const char* what;
        std::vector<uint8_t> block;
    };
    std::vector<Case> cases{{"empty", {}},
                            {"cut short", {good.begin(), good.end() - 1}},
                            {"cut in the header", {good.begin(), good.begin() + 10}},
                            {"with bytes after the end", good}};
    // The last case began as an unchanged good block; this one extra byte makes it wrong, so a
    // block's length must match its content exactly.
    cases.back().block.push_back(0);
    Case magic{"another file", good};
    magic.block[0] = 'X';
    cases.push_back(magic);
    Case huge{"an absurd set count", good};
    huge.block[8] = 0xff, huge.block[9] = 0xff, huge.block[10] = 0xff;
    cases.push_back(huge);
    Case wide{"an absurd frame height", good};
    // The first frame's height follows the header (16 bytes), the name "one" (4 + 4 bytes), the
    // density, the opaque flag and the frame count (12 bytes) and its width (4 bytes).
    wide.block[40] = 0xff, wide.block[41] = 0xff, wide.block[42] = 0xff;
    cases.push_back(wide);
    for (const Case& c : cases) EXPECT_FALSE(aw::art::unpackAtlas(c.block)) << c.what;
}

// Fails when the painter's output and the packed block have drifted apart, for instance after a
// change to the painter without packing again.
TEST(Atlas, TheBlockInTheProgramIsWhatThePainterPaints) {
    std::span<const uint8_t> block = aw::art::embeddedAtlas();
    if (block.empty()) GTEST_SKIP() << "this build paints its sprites at start-up";
    auto atlas = aw::art::unpackAtlas(block);
    ASSERT_TRUE(atlas);
    EXPECT_EQ(atlas->worldPixelsPerUnit, aw::art::kScreenPixelsPerUnit);
    std::vector<aw::art::SpriteSet> painted = aw::art::catalogue(aw::art::kScreenPixelsPerUnit);
    ASSERT_EQ(atlas->sets.size(), painted.size());
    for (size_t i = 0; i < painted.size(); ++i) {
        EXPECT_STREQ(atlas->sets[i].name, painted[i].name);
        EXPECT_EQ(atlas->sets[i].pixelsPerUnit, painted[i].pixelsPerUnit) << painted[i].name;
        ASSERT_EQ(atlas->sets[i].frames.size(), painted[i].frames.size()) << painted[i].name;
        for (size_t f = 0; f < painted[i].frames.size(); ++f) {
            // The sprites with clear pixels are carried bled, as their upload would bleed them.
            Image expected = painted[i].frames[f];
            // An opaque set is compared exactly as painted.
            if (!painted[i].opaque) {
                std::vector<Rgba> bled =
                    platform::bleedEdges(expected.data(), expected.width(), expected.height());
                std::copy(bled.begin(), bled.end(), expected.data());
            }
            EXPECT_TRUE(samePixels(atlas->sets[i].frames[f], expected)) << painted[i].name << f;
        }
    }
    // The starfields also carry the copy a software renderer of pixel scale 1 draws.
    auto view = aw::art::viewAtlas(block);
    ASSERT_TRUE(view);
    for (const auto& set : view->sets) {
        EXPECT_EQ(set.edgesBled, !set.opaque) << set.name;
        // An opaque set is drawn as one without looking: every pixel must be.
        if (set.opaque) {
            // Alpha is the fourth byte of a pixel: for pixel 2 it is byte 2 * 4 + 3 = 11.
            for (const auto& f : set.frames)
                for (size_t i = 0; i < size_t(f.width) * size_t(f.height); ++i) {
                    ASSERT_EQ(f.pixels[i * 4 + 3], 255) << set.name;
                }
        }
        bool starfield = false;
        // Going through std::string compares the names' text, not their addresses.
        for (const auto& field : aw::art::kStarfields) starfield |= std::string(field.name) == set.name;
        if (!starfield) {
            EXPECT_TRUE(set.sizedCopies.empty()) << set.name;
            continue;
        }
        ASSERT_EQ(set.sizedCopies.size(), 1u) << set.name;
        const auto& tile = set.frames.front();
        const auto& copy = set.sizedCopies.front();
        EXPECT_EQ(copy.width, aw::art::kStarfieldDrawnTile);
        EXPECT_EQ(copy.height, aw::art::kStarfieldDrawnTile);
        // The expected copy is resampled from the tile in the block, so the packer must use this
        // same filter to match byte for byte. The cast relies on the block holding its pixels in
        // Rgba's layout.
        Image expected = platform::resampledLinear(reinterpret_cast<const Rgba*>(tile.pixels), tile.width,
                                                   tile.height, copy.width, copy.height);
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(std::memcmp(copy.pixels, expected.data(), size_t(copy.width) * size_t(copy.height) * 4), 0)
            << set.name;
    }
}

TEST(Atlas, KeepsWhatItCarriesBesideTheFrames) {
    std::vector<aw::art::SpriteSet> sets = smallSets();
    Image copy(1, 1, Rgba{9, 8, 7, 255});
    // Extras go with sets by index. The first gets only the flag and the second only a copy, so
    // extras given to the wrong set would show.
    std::vector<aw::art::SetExtras> extras(sets.size());
    extras[0].edgesBled = true;
    extras[1].sizedCopies.push_back(copy);
    std::vector<uint8_t> block = aw::art::packAtlas(sets, 40.f, extras);
    auto view = aw::art::viewAtlas(block);
    ASSERT_TRUE(view);
    ASSERT_EQ(view->sets.size(), 3u);
    EXPECT_TRUE(view->sets[0].edgesBled);
    EXPECT_FALSE(view->sets[0].opaque);
    EXPECT_FALSE(view->sets[1].edgesBled);
    EXPECT_TRUE(view->sets[1].opaque);
    EXPECT_TRUE(view->sets[0].sizedCopies.empty());
    ASSERT_EQ(view->sets[1].sizedCopies.size(), 1u);
    EXPECT_EQ(view->sets[1].sizedCopies[0].width, 1);
    EXPECT_EQ(std::memcmp(view->sets[1].sizedCopies[0].pixels, copy.data(), 4), 0);
    // A flag the format does not know is a damaged block.
    std::vector<uint8_t> unknown = block;
    // The same block was read successfully above and only this byte changes, so the refusal can
    // come from nothing else.
    unknown[28] = 4;  // the first set's flags, after the header (16 bytes), its name (8) and density (4)
    EXPECT_FALSE(aw::art::viewAtlas(unknown));
}

}  // namespace
