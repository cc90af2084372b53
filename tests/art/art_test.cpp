#include "art/art.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/render/paint.h"

using platform::Image;
using platform::Rgba;

namespace {

// ---- The game's sprites -----------------------------------------------------------------------------

class ArtSprites : public ::testing::Test {
  protected:
    static void SetUpTestSuite() { all_ = new std::vector<aw::art::SpriteSet>(aw::art::catalogue()); }
    static void TearDownTestSuite() {
        delete all_;
        all_ = nullptr;
    }
    static const std::vector<Image>& frames(const std::string& name) {
        for (const auto& s : *all_)
            if (name == s.name) return s.frames;
        ADD_FAILURE() << "no sprite " << name;
        static const std::vector<Image> none;
        return none;
    }
    static std::vector<aw::art::SpriteSet>* all_;
};
std::vector<aw::art::SpriteSet>* ArtSprites::all_ = nullptr;

TEST_F(ArtSprites, EveryImageHasPaintedAndClearPixelsAndBackgroundsAreOpaque) {
    ASSERT_FALSE(all_->empty());
    for (const auto& set : *all_) {
        ASSERT_FALSE(set.frames.empty()) << set.name;
        int setOpaque = 0;
        for (const Image& img : set.frames) {
            ASSERT_FALSE(img.empty()) << set.name;
            int opaque = 0, visible = 0, clear = 0;
            for (int y = 0; y < img.height(); ++y) {
                for (int x = 0; x < img.width(); ++x) {
                    uint8_t a = img.pixel(x, y).a;
                    opaque += a == 255, visible += a >= 64, clear += a == 0;
                }
            }
            setOpaque += opaque;
            if (set.opaque) {
                EXPECT_EQ(img.width(), 512) << set.name;
                EXPECT_EQ(img.height(), 512) << set.name;
                EXPECT_EQ(opaque, img.width() * img.height()) << set.name;
            } else {
                // Fading frames of an animation may lack fully opaque pixels, never visible ones.
                EXPECT_GT(visible, 0) << set.name;
                EXPECT_GT(clear, 0) << set.name;
            }
        }
        EXPECT_GT(setOpaque, 0) << set.name;
    }
}

TEST_F(ArtSprites, AnimationsHaveTheirFrames) {
    const std::pair<const char*, size_t> counts[] = {
        {"engineFlameIdle", 3}, {"engineFlameMoving", 3}, {"playerBulletHit", 4},
        {"enemyShotHit", 4},    {"explosion", 8},         {"enemyShip", 3},
        {"asteroid", 2},        {"laserStart", 3},        {"laserEnd", 3},
    };
    for (auto [name, n] : counts) EXPECT_EQ(frames(name).size(), n) << name;
    // Frames of one animation differ from each other.
    const auto& boom = frames("explosion");
    for (size_t i = 1; i < boom.size(); ++i) EXPECT_NE(boom[i].checksum(), boom[i - 1].checksum()) << i;
}

TEST_F(ArtSprites, SolidPartsHaveTheirWorldSize) {
    // Width of the mostly-opaque part, in world units: the halo margin is left out.
    auto solidWidth = [](const Image& img) {
        int lo = img.width(), hi = -1;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x)
                if (img.pixel(x, y).a >= 160) lo = std::min(lo, x), hi = std::max(hi, x);
        return float(hi - lo + 1) / aw::art::kPixelsPerUnit;
    };
    const std::pair<const char*, float> sizes[] = {
        {"playerShip", 1.2f}, {"enemyShip", 1.0f},  {"asteroid", 1.f},     {"sideDrone", .45f},
        {"healPickup", .62f}, {"healEffect", 1.6f}, {"joystickBase", 2.f}, {"barFrame", 4.f},
    };
    for (auto [name, width] : sizes) EXPECT_NEAR(solidWidth(frames(name)[0]), width, width * .15f) << name;
}

TEST_F(ArtSprites, PaintingIsDeterministic) {
    auto again = aw::art::catalogue();
    ASSERT_EQ(again.size(), all_->size());
    for (size_t i = 0; i < again.size(); ++i) {
        ASSERT_EQ(again[i].frames.size(), (*all_)[i].frames.size());
        for (size_t f = 0; f < again[i].frames.size(); ++f)
            EXPECT_EQ(again[i].frames[f].checksum(), (*all_)[i].frames[f].checksum()) << again[i].name << f;
    }
    EXPECT_NE(frames("starfieldMenu")[0].checksum(), frames("starfieldGame")[0].checksum());
}

// Only the wanted sets are painted, each as it is in the whole catalogue.
TEST_F(ArtSprites, AChoiceOfSetsIsPaintedAsInTheWholeCatalogue) {
    const std::set<std::string> wanted = {"explosion", "starfieldGame", "dialogPanel"};
    auto some =
        aw::art::catalogue(aw::art::kPixelsPerUnit, [&](const char* name) { return wanted.count(name) > 0; });
    ASSERT_EQ(some.size(), wanted.size());
    for (const auto& set : some) {
        ASSERT_TRUE(wanted.count(set.name)) << set.name;
        const auto& whole = frames(set.name);
        ASSERT_EQ(set.frames.size(), whole.size()) << set.name;
        for (size_t f = 0; f < whole.size(); ++f)
            EXPECT_EQ(set.frames[f].checksum(), whole[f].checksum()) << set.name;
    }
    EXPECT_TRUE(aw::art::catalogue(aw::art::kPixelsPerUnit, [](const char*) { return false; }).empty());
}

TEST_F(ArtSprites, TilesMeetWithoutSeams) {
    auto diff = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) + std::abs(a.g - b.g) + std::abs(a.b - b.b) + std::abs(a.a - b.a);
    };
    // The laser: the middle piece, which draws the whole beam, tiles with itself; the flare and
    // the splash at its two ends fade out before their pictures' edges.
    const Image& middle = frames("laserMiddle")[0];
    for (int x = 0; x < middle.width(); ++x)
        EXPECT_LE(diff(middle.pixel(x, 0), middle.pixel(x, middle.height() - 1)), 12) << x;
    for (const char* name : {"laserStart", "laserEnd"})
        for (const Image& f : frames(name)) {
            int edge = 0;
            for (int x = 0; x < f.width(); ++x)
                edge = std::max({edge, int(f.pixel(x, 0).a), int(f.pixel(x, f.height() - 1).a)});
            for (int y = 0; y < f.height(); ++y)
                edge = std::max({edge, int(f.pixel(0, y).a), int(f.pixel(f.width() - 1, y).a)});
            EXPECT_LE(edge, 16) << name;
        }
    // The backgrounds: the step across a wrapped edge is like an average step inside the tile.
    for (const char* name : {"starfieldMenu", "starfieldGame"}) {
        const Image& t = frames(name)[0];
        const int n = t.width();
        auto stepX = [&](int x0, int x1) {
            long d = 0;
            for (int y = 0; y < n; ++y) d += diff(t.pixel(x0, y), t.pixel(x1, y));
            return d;
        };
        auto stepY = [&](int y0, int y1) {
            long d = 0;
            for (int x = 0; x < n; ++x) d += diff(t.pixel(x, y0), t.pixel(x, y1));
            return d;
        };
        long meanX = 0, meanY = 0;
        for (int i = 0; i + 1 < n; ++i) meanX += stepX(i, i + 1), meanY += stepY(i, i + 1);
        meanX /= n - 1, meanY /= n - 1;
        EXPECT_LE(stepX(n - 1, 0), meanX * 3 + 256) << name;
        EXPECT_LE(stepY(n - 1, 0), meanY * 3 + 256) << name;
    }
}

// The plate of every panel and dialog: its face hides what lies under it, and its top and bottom
// edges are even all along (the plate is stretched to each panel's shape, so a mark on an
// edge would show stretched).
TEST_F(ArtSprites, PanelPlateHasAnOpaqueFaceAndEvenEdges) {
    const Image& plate = frames("dialogPanel")[0];
    // The picture is 7.1 units wide, at the density it was painted for; the plate spans 7 x 4.5
    // units in its middle, with corners of 0.3.
    const float ppu = static_cast<float>(plate.width()) / 7.1f;
    const int cx = plate.width() / 2, cy = plate.height() / 2;
    const int halfW = int(3.5f * ppu), halfH = int(2.25f * ppu), corner = int(0.45f * ppu);
    int seeThrough = 0;
    for (int y = cy - halfH + corner; y < cy + halfH - corner; ++y)
        for (int x = cx - halfW + corner; x < cx + halfW - corner; ++x)
            seeThrough += plate.pixel(x, y).a != 255;
    EXPECT_EQ(seeThrough, 0);
    auto same = [](Rgba a, Rgba b) {
        return std::abs(a.r - b.r) <= 2 && std::abs(a.g - b.g) <= 2 && std::abs(a.b - b.b) <= 2 &&
               std::abs(a.a - b.a) <= 2;
    };
    // Across the top and bottom edges' bands (the glow, the rim and the face just inside), every
    // column of the straight part looks like the one in the middle (the face's shading runs
    // from top to bottom).
    const int band = int(0.25f * ppu);
    int uneven = 0;
    for (int edgeY : {cy - halfH, cy + halfH - 1})
        for (int y = std::max(0, edgeY - band); y <= std::min(plate.height() - 1, edgeY + band); ++y)
            for (int x = cx - halfW + corner; x < cx + halfW - corner; ++x)
                uneven += !same(plate.pixel(x, y), plate.pixel(cx, y));
    EXPECT_EQ(uneven, 0);
}

// ---- The app icon -------------------------------------------------------------------------------

// The icon at every size the desktop installs is square, opaque (a launcher shows it on any
// colour), and has the ship standing out at its centre: the ship's hull is far brighter than the
// starfield at the corners.
TEST(AppIcon, SquareOpaqueWithTheShipAtTheCentre) {
    auto brightness = [](Rgba c) { return int(c.r) + int(c.g) + int(c.b); };
    for (int size : {48, 64, 128, 256, 512}) {
        Image icon = aw::art::appIcon(size);
        ASSERT_EQ(icon.width(), size);
        ASSERT_EQ(icon.height(), size);
        bool opaque = true;
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x) opaque = opaque && icon.pixel(x, y).a == 255;
        EXPECT_TRUE(opaque) << size;
        int corners = 0;
        for (auto [x, y] : {std::pair{0, 0}, {size - 1, 0}, {0, size - 1}, {size - 1, size - 1}})
            corners = std::max(corners, brightness(icon.pixel(x, y)));
        int centre = 0;
        for (int y = size * 2 / 5; y < size * 3 / 5; ++y)
            for (int x = size * 2 / 5; x < size * 3 / 5; ++x)
                centre = std::max(centre, brightness(icon.pixel(x, y)));
        EXPECT_GT(centre, corners + 200) << size;
    }
    // Half the side keeps the ship and its light inside the circle (80 % of the side) a launcher
    // may cut from a maskable icon: outside it, the icon is the bare starfield.
    const int n = 256;
    Image maskable = aw::art::appIcon(n, .5f);
    Image sky = aw::art::starfield(aw::art::Backdrop::Menu).scaled(n, n);
    int differing = 0;
    for (int y = 0; y < n; ++y)
        for (int x = 0; x < n; ++x)
            if (std::hypot(x + .5f - n / 2.f, y + .5f - n / 2.f) > n * .4f)
                differing += maskable.pixel(x, y) == sky.pixel(x, y) ? 0 : 1;
    EXPECT_EQ(differing, 0);
}

}  // namespace
