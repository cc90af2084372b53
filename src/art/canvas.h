#pragma once
// The painting kit the sprite files share: the palette, the canvas that draws in world units at
// the current pixel density, and the outlines more than one family of sprites is made of.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "art/art.h"
#include "platform/core/random.h"
#include "platform/render/paint.h"

namespace aw::art {

using platform::Blend;
using platform::Box;
using platform::ColorStop;
using platform::hexRgb;
using platform::Image;
using platform::Mask;
using platform::mix;
using platform::Paint;
using platform::Rgba;
using platform::shade;
using platform::Vec2;
using platform::withAlpha;

constexpr float kPi = 3.14159265358979f;

// Neon on deep space: dark hulls with bright edges. The player's side is cyan and blue, the enemies
// are warm (magenta, orange, red), pickups carry their own colour (gold bonus, green heal).
constexpr Rgba kSpace = hexRgb(0x04050d);
constexpr Rgba kHullDark = hexRgb(0x10152e);
constexpr Rgba kHullLight = hexRgb(0x3b4a82);
constexpr Rgba kCyan = hexRgb(0x38f4ff);
constexpr Rgba kIce = hexRgb(0xd2fdff);
constexpr Rgba kBlue = hexRgb(0x3d7bff);
constexpr Rgba kViolet = hexRgb(0xa45cff);
constexpr Rgba kMint = hexRgb(0x6bffd8);
constexpr Rgba kMagenta = hexRgb(0xff2e9a);
constexpr Rgba kRed = hexRgb(0xff3344);
constexpr Rgba kOrange = hexRgb(0xff8a2e);
constexpr Rgba kGold = hexRgb(0xffd23e);
constexpr Rgba kGreen = hexRgb(0x3dff8a);
constexpr Rgba kWhite = hexRgb(0xffffff);
constexpr Rgba kClear{};

inline thread_local float density = kPixelsPerUnit;

inline int pixels(float units) {
    return std::max(1, int(std::lround(units * density)));
}
inline float px(float units) {
    return units * density;
}

// A sprite being drawn in world units: the origin is the image centre and y points up the screen.
struct Canvas {
    Canvas(float w, float h) : image(pixels(w), pixels(h)) {}

    Vec2 at(Vec2 u) const { return {image.width() * .5f + px(u.x), image.height() * .5f - px(u.y)}; }
    Vec2 at(float x, float y) const { return at(Vec2{x, y}); }
    std::vector<Vec2> path(std::span<const Vec2> units) const {
        std::vector<Vec2> out;
        for (Vec2 u : units) out.push_back(at(u));
        return out;
    }
    std::vector<Vec2> path(std::initializer_list<Vec2> units) const {
        return path(std::span<const Vec2>(units.begin(), units.size()));
    }
    // Left, bottom, right, top in units.
    Box box(float l, float b, float r, float t) const {
        Vec2 p = at(l, t), q = at(r, b);
        return {p.x, p.y, q.x, q.y};
    }

    Paint linear(Vec2 a, Vec2 b, std::initializer_list<ColorStop> stops) const {
        return Paint::linear(at(a), at(b), stops);
    }
    Paint radial(Vec2 c, float r, std::initializer_list<ColorStop> stops) const {
        return Paint::radial(at(c), px(r), stops);
    }

    Mask circle(Vec2 c, float r) const { return Mask::circle(at(c), px(r)); }
    Mask ellipse(Vec2 c, Vec2 radii, float angle = 0.f) const {
        return Mask::ellipse(at(c), {px(radii.x), px(radii.y)}, angle);
    }
    Mask ring(Vec2 c, float r, float w) const { return Mask::ring(at(c), px(r), px(w)); }
    Mask roundRect(float l, float b, float r, float t, float radius) const {
        return Mask::roundRect(box(l, b, r, t), px(radius));
    }
    Mask polygon(std::span<const Vec2> units) const { return Mask::polygon(path(units)); }
    Mask polygon(std::initializer_list<Vec2> units) const { return Mask::polygon(path(units)); }
    Mask line(Vec2 a, Vec2 b, float w) const { return Mask::line(at(a), at(b), px(w)); }
    Mask outline(std::span<const Vec2> units, float w, bool closed = true) const {
        return Mask::polyline(path(units), px(w), closed);
    }

    void fill(const Mask& m, const Paint& p, Blend blend = Blend::Over) { image.fill(m, p, blend); }
    // A soft halo of `c` about `radius` units wide, from the shape `m`; drawn before the shape.
    void halo(const Mask& m, float radius, Rgba c, float strength = 1.f) {
        image.fill(m.blurred(px(radius)).scale(strength), c);
    }

    Image image;
};

// A symmetric outline from its right half, listed from the top of the axis to the bottom.
inline std::vector<Vec2> mirrored(std::initializer_list<Vec2> right) {
    std::vector<Vec2> pts(right.begin(), right.end());
    for (auto it = std::rbegin(right); it != std::rend(right); ++it)
        if (it->x != 0.f) pts.push_back({-it->x, it->y});
    return pts;
}

inline std::vector<Vec2> scaledPath(std::span<const Vec2> pts, float sx, float sy, Vec2 offset = {}) {
    std::vector<Vec2> out;
    for (Vec2 p : pts) out.push_back({p.x * sx + offset.x, p.y * sy + offset.y});
    return out;
}

inline Vec2 polar(float radius, float angle) {
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// A star outline with `points` tips, first tip straight up.
inline std::vector<Vec2> starPath(Vec2 c, int points, float outer, float inner, float turn = 0.f) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi * .5f + turn + float(i) * kPi / float(points);
        out.push_back(c + polar(i % 2 ? inner : outer, a));
    }
    return out;
}

// A hull of dark metal with a neon rim and halo: the common look of every ship.
inline void neonHull(Canvas& cv, std::span<const Vec2> outline, Rgba rim, float top, float bottom,
                     float rimWidth = .03f) {
    Mask body = cv.polygon(outline);
    Mask edge = cv.outline(outline, rimWidth);
    cv.halo(edge, .12f, withAlpha(rim, .85f));
    cv.fill(body, cv.linear({0, top}, {0, bottom}, {{0, kHullLight}, {1, kHullDark}}));
    cv.fill(edge, rim);
}

// A glassy dome: light from the top left.
inline void canopy(Canvas& cv, Vec2 c, Vec2 radii, Rgba tint) {
    Vec2 light = c + Vec2{-radii.x * .4f, radii.y * .4f};
    cv.fill(cv.ellipse(c, radii), cv.radial(light, std::max(radii.x, radii.y) * 1.2f,
                                            {{0, kWhite}, {.35f, tint}, {1, shade(tint, -.7f)}}));
}

// A noisy round outline: the radius wanders by `roughness` around `radius`. The noise wraps once
// round the circle, so the outline closes without a seam.
inline std::vector<Vec2> lumpyCircle(Vec2 centre, float radius, float roughness, uint32_t seed, int points,
                                     float time = 0.f, Vec2 stretch = {1.f, 1.f}) {
    std::vector<Vec2> pts;
    constexpr int kPeriod = 7;
    for (int i = 0; i < points; ++i) {
        float t = float(i) / float(points), a = t * 2.f * kPi;
        float n = platform::fractalNoise(t * kPeriod, time, seed, 2, kPeriod);
        float r = radius * (1.f + roughness * (n * 2.f - 1.f));
        pts.push_back(centre + Vec2{r * std::cos(a) * stretch.x, r * std::sin(a) * stretch.y});
    }
    return pts;
}

}  // namespace aw::art
