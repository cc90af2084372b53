/*
 * Checks the software painter from the bottom up: shapes become masks of coverage between 0 and 1,
 * masks are filled into images through a blend rule, and gradients and noise are sampled at
 * points. Expected values come from geometry or blend arithmetic worked out by hand, not from
 * stored pictures, so a failure points at a rule and not at a changed look. Tolerances leave room
 * for rounding and for approximated curves; exact comparisons mark the results that must not
 * drift.
 */
#include "platform/render/paint.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

using platform::Blend;
using platform::Box;
using platform::Image;
using platform::Mask;
using platform::Paint;
using platform::Rgba;
using platform::Vec2;

namespace {

// Each pixel adds its covered share, so the total is the shape's area in pixels. The loops start
// at the mask's own origin, which need not be 0.
float sum(const Mask& m) {
    float s = 0.f;
    for (int y = m.y0(); y < m.y0() + m.height(); ++y)
        for (int x = m.x0(); x < m.x0() + m.width(); ++x) s += m.at(x, y);
    return s;
}

// ---- Anti-aliased coverage --------------------------------------------------------------------------

struct CoverageCase {
    const char* what;
    Mask mask;
    int x, y;
    float expected;
};

TEST(Paint, EdgePixelsAreCoveredByTheirShareOfArea) {
    const std::vector<Vec2> square{{10.25f, 4.f}, {30.f, 4.f}, {30.f, 20.5f}, {10.25f, 20.5f}};
    // Pixel x spans x to x + 1. A left edge at 10.5 therefore covers half of column 10, and one at
    // 10.25 covers three quarters; a bottom edge at 20.5 covers half of row 20. The circle round
    // 16.5 with radius 10 ends at 26.5, the middle of pixel 26. The ring's sample lies about 10.5
    // from its centre, within the band.
    const CoverageCase cases[] = {
        {"rect: half-covered column", Mask::roundRect({10.5f, 0.f, 30.f, 32.f}, 0.f), 10, 5, .5f},
        {"rect: column before the edge", Mask::roundRect({10.5f, 0.f, 30.f, 32.f}, 0.f), 9, 5, 0.f},
        {"rect: column after the edge", Mask::roundRect({10.5f, 0.f, 30.f, 32.f}, 0.f), 11, 5, 1.f},
        {"polygon: three quarters across", Mask::polygon(square), 10, 10, .75f},
        {"polygon: half down", Mask::polygon(square), 20, 20, .5f},
        {"polygon: inside", Mask::polygon(square), 20, 10, 1.f},
        {"polygon: outside", Mask::polygon(square), 31, 10, 0.f},
        {"circle: centre", Mask::circle({16.f, 16.f}, 10.f), 15, 15, 1.f},
        {"circle: edge through a pixel centre", Mask::circle({16.5f, 16.5f}, 10.f), 26, 16, .5f},
        {"ring: on the band", Mask::ring({16.f, 16.f}, 10.f, 3.f), 16, 26, 1.f},
        {"ring: hollow centre", Mask::ring({16.f, 16.f}, 10.f, 3.f), 16, 16, 0.f},
    };
    for (const auto& c : cases) EXPECT_NEAR(c.mask.at(c.x, c.y), c.expected, .02f) << c.what;
}

TEST(Paint, ShapesCoverTheirArea) {
    constexpr float kPi = 3.14159265f;
    const std::vector<Vec2> tri{{2.f, 2.f}, {40.f, 2.f}, {2.f, 30.f}};
    // The rounded rectangle loses (4 - pi) * r * r at its corners: 800 - 21.5 = 778.5. The line's
    // two caps make one circle of radius 2. The outline stays inside its rectangle, so a 16 by 6
    // hole is taken from 200, leaving 104. Turning the ellipse must not change its area.
    struct {
        const char* what;
        Mask mask;
        float area;
    } cases[] = {
        {"circle", Mask::circle({20.3f, 20.7f}, 12.f), kPi * 144.f},
        {"ellipse", Mask::ellipse({30.f, 20.f}, {16.f, 6.f}, .4f), kPi * 96.f},
        {"triangle", Mask::polygon(tri), 38.f * 28.f * .5f},
        {"rounded rect", Mask::roundRect({3.f, 4.f, 43.f, 24.f}, 5.f), 40.f * 20.f - (4.f - kPi) * 25.f},
        {"round-capped line", Mask::line({5.f, 10.f}, {35.f, 10.f}, 4.f), 30.f * 4.f + kPi * 4.f},
        {"outline of a rect", Mask::roundRectOutline({0.f, 0.f, 20.f, 10.f}, 0.f, 2.f), 200.f - 16.f * 6.f},
    };
    for (const auto& c : cases) EXPECT_NEAR(sum(c.mask), c.area, c.area * .02f) << c.what;
}

// ---- Polygon winding --------------------------------------------------------------------------------

TEST(Paint, ConcavePolygonLeavesItsNotchEmpty) {
    // A "U": the notch between the arms is outside the outline.
    const std::vector<Vec2> u{{2, 2}, {8, 2}, {8, 20}, {16, 20}, {16, 2}, {22, 2}, {22, 28}, {2, 28}};
    Mask m = Mask::polygon(u);
    EXPECT_FLOAT_EQ(m.at(12, 10), 0.f);  // in the notch
    EXPECT_FLOAT_EQ(m.at(4, 10), 1.f);   // left arm
    EXPECT_FLOAT_EQ(m.at(19, 10), 1.f);  // right arm
    EXPECT_FLOAT_EQ(m.at(12, 24), 1.f);  // base
}

TEST(Paint, NonZeroWindingFillsOverlapsAndReversedContoursCutHoles) {
    // A pentagram drawn in one stroke winds twice round its centre: non-zero fills it.
    std::vector<Vec2> star;
    for (int i = 0; i < 5; ++i) {
        // Steps of 144 degrees visit every second point of the star, which makes the stroke cross
        // itself.
        float a = float(i) * 4.f * 3.14159265f / 5.f;
        star.push_back({20.f + 15.f * std::sin(a), 20.f - 15.f * std::cos(a)});
    }
    EXPECT_FLOAT_EQ(Mask::polygon(star).at(19, 19), 1.f);

    const std::vector<Vec2> outer{{0, 0}, {30, 0}, {30, 30}, {0, 30}};
    const std::vector<Vec2> sameWay{{10, 10}, {20, 10}, {20, 20}, {10, 20}};
    const std::vector<Vec2> otherWay{{10, 10}, {10, 20}, {20, 20}, {20, 10}};
    // The reversed square brings the winding at its centre to 1 - 1 = 0, a hole; the one drawn the
    // same way brings it to 2, still filled.
    EXPECT_FLOAT_EQ(Mask::polygons({outer, otherWay}).at(15, 15), 0.f);
    EXPECT_FLOAT_EQ(Mask::polygons({outer, sameWay}).at(15, 15), 1.f);
    EXPECT_FLOAT_EQ(Mask::polygons({outer, otherWay}).at(5, 5), 1.f);
}

// ---- Compositing ------------------------------------------------------------------------------------

TEST(Paint, CompositingFollowsTheBlendRules) {
    // Colours are stored without being multiplied by alpha. For the two halves, alpha is 128 + 128
    // * 127 / 255, about 191, and red is 255 * 128 / 191, about 170. Under gives the source only
    // what the pixel leaves open: 127 of 255 in the half pixel case. Erase uses the source's alpha
    // alone: 200 * 127 / 255 is about 100.
    struct {
        const char* what;
        Rgba dst, src;
        Blend blend;
        Rgba expected;
    } cases[] = {
        {"over opaque", {0, 0, 255, 255}, {255, 0, 0, 128}, Blend::Over, {128, 0, 127, 255}},
        {"over empty keeps the source", {0, 0, 0, 0}, {10, 200, 30, 77}, Blend::Over, {10, 200, 30, 77}},
        {"two halves make three quarters",
         {0, 0, 255, 128},
         {255, 0, 0, 128},
         Blend::Over,
         {170, 0, 85, 191}},
        {"under an opaque pixel changes nothing",
         {1, 2, 3, 255},
         {255, 255, 255, 255},
         Blend::Under,
         {1, 2, 3, 255}},
        {"under a half pixel", {255, 0, 0, 128}, {0, 0, 255, 255}, Blend::Under, {128, 0, 127, 255}},
        {"erase halves alpha", {40, 50, 60, 200}, {0, 0, 0, 128}, Blend::Erase, {40, 50, 60, 100}},
        {"add sums light", {100, 0, 0, 255}, {100, 50, 0, 255}, Blend::Add, {200, 50, 0, 255}},
    };
    for (const auto& c : cases) {
        Image img(1, 1, c.dst);
        // The rectangle reaches past the image on all sides, so the one pixel has full coverage
        // and the fill has to clip the rest.
        img.fill(Mask::roundRect({-2.f, -2.f, 3.f, 3.f}, 0.f), c.src, c.blend);
        Rgba got = img.pixel(0, 0);
        EXPECT_NEAR(got.r, c.expected.r, 1) << c.what;
        EXPECT_NEAR(got.g, c.expected.g, 1) << c.what;
        EXPECT_NEAR(got.b, c.expected.b, 1) << c.what;
        EXPECT_NEAR(got.a, c.expected.a, 1) << c.what;
    }
}

TEST(Paint, GlowGoesUnderTheShapeAndSpreadsAroundIt) {
    Image img(40, 40);
    img.fillCircle({20.f, 20.f}, 6.f, Rgba{255, 255, 255, 255});
    Image before = img;
    img.glow(8.f, Rgba{0, 255, 0, 255}, 2.f);
    EXPECT_EQ(img.pixel(20, 20), before.pixel(20, 20));  // the opaque shape is untouched
    Rgba halo = img.pixel(20, 30);                       // 4 px beyond the edge
    EXPECT_EQ(before.pixel(20, 30).a, 0);
    EXPECT_GT(halo.a, 20);
    // The halo is faint in alpha but keeps its full green, as the colour is not scaled by alpha.
    EXPECT_EQ(halo.g, 255);
    EXPECT_EQ(halo.r, 0);
    // A blur moves coverage about but keeps its total.
    Mask disc = Mask::circle({20.f, 20.f}, 6.f);
    // The sum runs over the blurred mask's own bounds, so these must grow with the radius;
    // otherwise the coverage spread outwards would be lost from the total.
    for (float r : {2.f, 8.f, 24.f}) EXPECT_NEAR(sum(disc.blurred(r)), sum(disc), sum(disc) * .02f) << r;
}

// ---- Gradients --------------------------------------------------------------------------------------

TEST(Paint, GradientsReachTheirEndColoursAndHoldThemBeyond) {
    const Rgba red{255, 0, 0, 255}, blue{0, 0, 255, 255};
    // Only the distance along the axis from x = 10 to x = 30 counts, so y makes no difference.
    // Points before the start or past the end take the nearest end colour.
    Paint lin = Paint::linear({10.f, 0.f}, {30.f, 0.f}, red, blue);
    EXPECT_EQ(lin.at({10.f, 5.f}), red);
    EXPECT_EQ(lin.at({-50.f, 0.f}), red);
    EXPECT_EQ(lin.at({30.f, 9.f}), blue);
    EXPECT_EQ(lin.at({80.f, 0.f}), blue);
    Rgba mid = lin.at({20.f, 0.f});
    EXPECT_NEAR(mid.r, 128, 4);
    EXPECT_NEAR(mid.b, 128, 4);

    // The position is the distance from the centre divided by 10: (5, 0) falls on the green stop
    // at 0.5, while (30, 30) lies beyond the last stop and stays blue.
    Paint rad = Paint::radial({0.f, 0.f}, 10.f, {{0.f, red}, {.5f, Rgba{0, 255, 0, 255}}, {1.f, blue}});
    EXPECT_EQ(rad.at({0.f, 0.f}), red);
    EXPECT_EQ(rad.at({0.f, 10.f}), blue);
    EXPECT_EQ(rad.at({30.f, 30.f}), blue);
    EXPECT_NEAR(rad.at({5.f, 0.f}).g, 255, 4);

    // Fading to transparent keeps the colour instead of going grey.
    Paint fade = Paint::linear({0.f, 0.f}, {10.f, 0.f}, Rgba{255, 255, 255, 255}, Rgba{0, 0, 0, 0});
    Rgba half = fade.at({5.f, 0.f});
    EXPECT_NEAR(half.a, 128, 4);
    // Mixing the channels separately would give about 128 here. The colour has to be weighted by
    // alpha, so the transparent black end adds nothing to it.
    EXPECT_EQ(half.r, 255);
}

// ---- Images and noise -------------------------------------------------------------------------------

TEST(Paint, ScalingAveragesAndKeepsFlatColour) {
    Image flat(30, 20, Rgba{10, 200, 90, 255});
    // Neither 30 / 7 nor 20 / 5 needs special care from the caller: source pixels shared between
    // targets must have weights that add up to 1, or the flat colour would shift.
    Image small = flat.scaled(7, 5);
    for (int y = 0; y < 5; ++y)
        for (int x = 0; x < 7; ++x) EXPECT_EQ(small.pixel(x, y), (Rgba{10, 200, 90, 255}));
    Image stripes(8, 8);
    for (int y = 0; y < 8; ++y)
        for (int x = 0; x < 8; ++x)
            stripes.setPixel(x, y, x % 2 ? Rgba{255, 255, 255, 255} : Rgba{0, 0, 0, 255});
    // Target pixel 1 averages source columns 2 and 3, one black and one white: 255 / 2 is about
    // 128.
    EXPECT_NEAR(stripes.scaled(4, 4).pixel(1, 1).r, 128, 2);
    EXPECT_EQ(stripes.flippedVertically().flippedVertically().checksum(), stripes.checksum());
}

TEST(Paint, NoiseIsSmoothBoundedAndTilesWithItsPeriod) {
    for (float x = 0.f; x < 6.f; x += .37f) {
        for (float y = 0.f; y < 6.f; y += .41f) {
            float n = platform::fractalNoise(x, y, 5u, 4, 4);
            EXPECT_GE(n, 0.f);
            EXPECT_LE(n, 1.f);
            // The noise repeats after 4 units on x, and the shift of 8 on y checks that it still
            // matches after two repeats.
            EXPECT_NEAR(platform::fractalNoise(x + 4.f, y, 5u, 4, 4), n, 1e-4f);
            EXPECT_NEAR(platform::fractalNoise(x, y + 8.f, 5u, 4, 4), n, 1e-4f);
            // A step of 0.01 may change the value by at most 0.05, which rules out jumps between
            // neighbouring cells.
            EXPECT_NEAR(platform::valueNoise(x + .01f, y, 9u), platform::valueNoise(x, y, 9u), .05f);
        }
    }
    // Only the last argument differs, so it alone must be enough to give another pattern.
    EXPECT_NE(platform::valueNoise(1.5f, 2.5f, 1u), platform::valueNoise(1.5f, 2.5f, 2u));
}

}  // namespace
