#include "art/art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "platform/core/random.h"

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

namespace {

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

thread_local float density = kPixelsPerUnit;

int pixels(float units) {
    return std::max(1, int(std::lround(units * density)));
}
float px(float units) {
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
std::vector<Vec2> mirrored(std::initializer_list<Vec2> right) {
    std::vector<Vec2> pts(right.begin(), right.end());
    for (auto it = std::rbegin(right); it != std::rend(right); ++it)
        if (it->x != 0.f) pts.push_back({-it->x, it->y});
    return pts;
}

std::vector<Vec2> scaledPath(std::span<const Vec2> pts, float sx, float sy, Vec2 offset = {}) {
    std::vector<Vec2> out;
    for (Vec2 p : pts) out.push_back({p.x * sx + offset.x, p.y * sy + offset.y});
    return out;
}

Vec2 polar(float radius, float angle) {
    return {radius * std::cos(angle), radius * std::sin(angle)};
}

// A star outline with `points` tips, first tip straight up.
std::vector<Vec2> starPath(Vec2 c, int points, float outer, float inner, float turn = 0.f) {
    std::vector<Vec2> out;
    for (int i = 0; i < points * 2; ++i) {
        float a = kPi * .5f + turn + float(i) * kPi / float(points);
        out.push_back(c + polar(i % 2 ? inner : outer, a));
    }
    return out;
}

// A hull of dark metal with a neon rim and halo: the common look of every ship.
void neonHull(Canvas& cv, std::span<const Vec2> outline, Rgba rim, float top, float bottom,
              float rimWidth = .03f) {
    Mask body = cv.polygon(outline);
    Mask edge = cv.outline(outline, rimWidth);
    cv.halo(edge, .12f, withAlpha(rim, .85f));
    cv.fill(body, cv.linear({0, top}, {0, bottom}, {{0, kHullLight}, {1, kHullDark}}));
    cv.fill(edge, rim);
}

// A glassy dome: light from the top left.
void canopy(Canvas& cv, Vec2 c, Vec2 radii, Rgba tint) {
    Vec2 light = c + Vec2{-radii.x * .4f, radii.y * .4f};
    cv.fill(cv.ellipse(c, radii), cv.radial(light, std::max(radii.x, radii.y) * 1.2f,
                                            {{0, kWhite}, {.35f, tint}, {1, shade(tint, -.7f)}}));
}

// ---- Flames and shots -------------------------------------------------------------------------------

// Right-and-left outline of a flame hanging from `top`: flat where it leaves the nozzle, pointed at the
// far end, its sides rippling with `phase`.
std::vector<Vec2> flamePath(float top, float halfWidth, float length, float phase) {
    std::vector<Vec2> right, pts;
    constexpr int kSteps = 14;
    for (int i = 0; i <= kSteps; ++i) {
        float t = float(i) / kSteps;
        float ripple = 1.f + .12f * std::sin(t * 9.f + phase) * t;
        right.push_back({halfWidth * std::pow(1.f - t, .65f) * ripple, top - length * t});
    }
    for (Vec2 p : right) pts.push_back(p);
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->x > 0.f) pts.push_back({-it->x, it->y});
    return pts;
}

Image flameFrame(float halfWidth, float length, float phase) {
    Canvas cv(halfWidth * 2.f + .16f, length + .08f);
    float top = length * .5f + .02f;
    auto outer = flamePath(top, halfWidth, length, phase);
    auto mid = flamePath(top, halfWidth * .62f, length * .78f, phase + 1.3f);
    auto core = flamePath(top, halfWidth * .32f, length * .5f, phase + 2.1f);
    Mask outerMask = cv.polygon(outer);
    cv.halo(outerMask, .07f, withAlpha(kBlue, .8f));
    float bottom = top - length;
    cv.fill(
        outerMask,
        cv.linear({0, top}, {0, bottom},
                  {{0, withAlpha(kCyan, .95f)}, {.45f, withAlpha(kBlue, .85f)}, {1, withAlpha(kViolet, 0)}}));
    cv.fill(cv.polygon(mid),
            cv.linear({0, top}, {0, top - length * .78f}, {{0, kIce}, {1, withAlpha(kCyan, 0)}}));
    cv.fill(cv.polygon(core),
            cv.linear({0, top}, {0, top - length * .5f}, {{0, kWhite}, {1, withAlpha(kWhite, 0)}}));
    return cv.image;
}

std::vector<Image> flameFrames(float halfWidth, float length) {
    const float stretch[3] = {1.f, .86f, .94f};
    std::vector<Image> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(flameFrame(halfWidth, length * stretch[i], float(i) * 2.1f));
    return frames;
}

// A glowing bolt between two points: halo, coloured body, white core.
Image bolt(float w, float h, float width, Rgba colour) {
    Canvas cv(w, h);
    float half = (h - .14f) * .5f - width * .5f;
    Mask body = cv.line({0, -half}, {0, half}, width);
    cv.halo(body, .07f, withAlpha(colour, .9f));
    cv.fill(body, colour);
    cv.fill(cv.line({0, -half}, {0, half}, width * .42f), kWhite);
    return cv.image;
}

// Four frames of a small hit burst: a flash, a widening ring and sparks flying out.
std::vector<Image> hitBurst(Rgba colour, float turn) {
    std::vector<Image> frames;
    for (int f = 0; f < 4; ++f) {
        Canvas cv(.5f, .5f);
        float p = float(f + 1) / 4.f, fade = 1.f - (p - .25f) * .9f;
        Mask ring = cv.ring({0, 0}, .04f + .11f * p, .01f + .025f * (1.f - p));
        Mask sparks;
        for (int i = 0; i < 6; ++i) {
            // Sparks fly ahead of the ring and shrink as they go.
            float a = turn + float(i) * kPi / 3.f + (i % 2 ? .2f : -.1f);
            float r0 = .06f + .16f * p, r1 = r0 + .015f + .06f * (1.f - p);
            sparks.unite(cv.line(polar(r0, a), polar(r1, a), .024f));
        }
        Mask flash = cv.circle({0, 0}, .02f + .1f * (1.f - p) * (1.f - p));
        Mask all = ring;
        all.unite(sparks).unite(flash);
        cv.halo(all, .06f, withAlpha(colour, fade));
        cv.fill(ring, withAlpha(colour, fade * (1.f - p * .5f)));
        cv.fill(sparks, withAlpha(shade(colour, .5f), fade));
        cv.fill(flash, withAlpha(kWhite, fade));
        frames.push_back(cv.image);
    }
    return frames;
}

// ---- Shared pieces of pickups and effects ------------------------------------------------------------

// A noisy round outline: the radius wanders by `roughness` around `radius`. The noise wraps once
// round the circle, so the outline closes without a seam.
std::vector<Vec2> lumpyCircle(Vec2 centre, float radius, float roughness, uint32_t seed, int points,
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

// Multiplies the colour of every painted pixel by a noise texture (brightness `lo` to `hi`).
void texture(Image& img, uint32_t seed, float cell, float lo, float hi) {
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            Rgba c = img.pixel(x, y);
            if (c.a == 0) continue;
            float n = platform::fractalNoise(float(x) / cell, float(y) / cell, seed, 3);
            float k = lo + (hi - lo) * n;
            auto m = [k](uint8_t v) { return uint8_t(std::clamp(float(v) * k + .5f, 0.f, 255.f)); };
            img.setPixel(x, y, {m(c.r), m(c.g), m(c.b), c.a});
        }
    }
}

// A round button face: dark glass disc with a rim of `accent`.
void roundFace(Canvas& cv, float radius, Rgba accent) {
    Mask rim = cv.ring({0, 0}, radius, .035f);
    cv.halo(rim, .08f, withAlpha(accent, .7f));
    cv.fill(cv.circle({0, 0}, radius),
            cv.radial({0, radius * .5f}, radius * 1.6f,
                      {{0, withAlpha(hexRgb(0x26336a), .92f)}, {1, withAlpha(kHullDark, .92f)}}));
    cv.fill(rim, accent);
}

// ---- Medals ------------------------------------------------------------------------------------------

struct Metal {
    Rgba light, base, dark, ribbon;
};

Image medal(const Metal& m, bool radiant) {
    Canvas cv(1.1f, 1.1f);
    const Vec2 centre{0, -.1f};
    if (radiant) {
        Mask rays;
        for (int i = 0; i < 12; ++i) {
            float a = float(i) * kPi / 6.f + kPi / 12.f;
            rays.unite(cv.line(centre + polar(.3f, a), centre + polar(.45f, a), .03f));
        }
        cv.halo(rays, .05f, withAlpha(m.base, .8f));
        cv.fill(rays, withAlpha(m.light, .85f));
    }
    // Ribbon: two bands meeting behind the disc.
    for (float s : {-1.f, 1.f}) {
        auto band = cv.polygon({{s * .26f, .5f}, {s * .08f, .5f}, {s * -.06f, .05f}, {s * .12f, .05f}});
        cv.fill(band, m.ribbon);
        cv.fill(cv.line({s * .17f, .5f}, {s * .03f, .05f}, .025f), shade(m.ribbon, .35f));
    }
    Mask disc = cv.circle(centre, .3f);
    cv.halo(disc, .1f, withAlpha(m.base, radiant ? .9f : .5f));
    cv.fill(disc, cv.radial(centre + Vec2{-.1f, .1f}, .45f, {{0, m.light}, {.45f, m.base}, {1, m.dark}}));
    cv.fill(cv.ring(centre, .27f, .035f), m.dark);
    cv.fill(cv.ring(centre, .215f, .014f), withAlpha(m.light, .8f));
    auto star = cv.path(starPath(centre, 5, .15f, .062f));
    cv.fill(Mask::polygon(star),
            cv.linear(centre + Vec2{0, .15f}, centre - Vec2{0, .15f}, {{0, m.light}, {1, m.base}}));
    cv.fill(Mask::polyline(star, px(.012f), true), m.dark);
    cv.fill(cv.ellipse(centre + Vec2{-.12f, .12f}, {.07f, .035f}, -.7f), withAlpha(kWhite, .55f));
    return cv.image;
}

// ---- Starfield ---------------------------------------------------------------------------------------

constexpr int kTile = kStarfieldTile;

// Calls `draw` at `c` and at the copies across the tile's edges that `extent` reaches.
template <class Draw>
void wrapped(Vec2 c, float extent, Draw draw) {
    for (int oy = -1; oy <= 1; ++oy) {
        for (int ox = -1; ox <= 1; ++ox) {
            Vec2 p{c.x + float(ox * kTile), c.y + float(oy * kTile)};
            if (p.x + extent < 0 || p.y + extent < 0 || p.x - extent > kTile || p.y - extent > kTile)
                continue;
            draw(p);
        }
    }
}

// Deep space with nebula clouds from tiling noise, worked out at a quarter of the size and smoothed up.
void nebula(Image& img, uint32_t seed, Rgba a, Rgba b, float strength) {
    constexpr int kLow = kTile / 4;
    std::vector<float> density(kLow * kLow), hue(kLow * kLow);
    for (int y = 0; y < kLow; ++y) {
        for (int x = 0; x < kLow; ++x) {
            // Warping the lookup by two more noise fields breaks up the lattice's square look; every
            // field repeats after 4 cells, so the warped result still tiles.
            float u = float(x) / 32.f, v = float(y) / 32.f;
            float wu = platform::fractalNoise(u, v, seed + 3u, 2, 4) - .5f;
            float wv = platform::fractalNoise(u, v, seed + 5u, 2, 4) - .5f;
            float d = platform::fractalNoise(u + wu * 2.4f, v + wv * 2.4f, seed, 4, 4);
            float h = platform::fractalNoise(u - wv * 1.5f, v + wu * 1.5f, seed + 7u, 2, 4);
            float t = std::clamp((d - .34f) / .46f, 0.f, 1.f);
            density[size_t(y * kLow + x)] = t * t * (3.f - 2.f * t);
            hue[size_t(y * kLow + x)] = std::clamp((h - .3f) / .4f, 0.f, 1.f);
        }
    }
    // Smoothed up four times: each output pixel blends the four nearest low cells (wrapping round).
    // The columns' cells and weights are the same on every row: worked out once.
    struct Column {
        size_t c0, c1;
        float fx;
    };
    std::vector<Column> columns(kTile);
    for (int x = 0; x < kTile; ++x) {
        float u = (float(x) + .5f) / 4.f - .5f;
        int i0 = int(std::floor(u));
        columns[size_t(x)] = {size_t((i0 + kLow) & (kLow - 1)), size_t((i0 + 1 + kLow) & (kLow - 1)),
                              u - float(i0)};
    }
    const float base[3] = {float(kSpace.r), float(kSpace.g), float(kSpace.b)};
    const float from[3] = {float(a.r), float(a.g), float(a.b)}, to[3] = {float(b.r), float(b.g), float(b.b)};
    // Plain pointers in the loop over every pixel: the phone build, compiled for size, would
    // otherwise call a vector's operator[] per lookup (a third of the menu's start-up painting).
    const Column* cols = columns.data();
    const float* densities = density.data();
    const float* hues = hue.data();
    for (int y = 0; y < kTile; ++y) {
        float v = (float(y) + .5f) / 4.f - .5f;
        int j0 = int(std::floor(v));
        float fy = v - float(j0);
        size_t r0 = size_t((j0 + kLow) & (kLow - 1)) * kLow, r1 = size_t((j0 + 1 + kLow) & (kLow - 1)) * kLow;
        Rgba* row = img.data() + size_t(y) * size_t(kTile);
        for (int x = 0; x < kTile; ++x) {
            const Column& c = cols[x];
            const float* f = densities;
            float top = f[r0 + c.c0] + (f[r0 + c.c1] - f[r0 + c.c0]) * c.fx;
            float bottom = f[r1 + c.c0] + (f[r1 + c.c1] - f[r1 + c.c0]) * c.fx;
            float d = (top + (bottom - top) * fy) * strength;
            f = hues;
            top = f[r0 + c.c0] + (f[r0 + c.c1] - f[r0 + c.c0]) * c.fx;
            bottom = f[r1 + c.c0] + (f[r1 + c.c1] - f[r1 + c.c0]) * c.fx;
            float h = top + (bottom - top) * fy;
            uint8_t out[3];
            for (int k = 0; k < 3; ++k) {
                float tint = from[k] + (to[k] - from[k]) * h;
                out[k] = uint8_t(base[k] + (tint - base[k]) * d + .5f);
            }
            row[x] = {out[0], out[1], out[2], 255};
        }
    }
}

void stars(Image& img, uint32_t seed, int dust, int bright, int flares) {
    platform::Random rng(seed);
    const Rgba tints[] = {kWhite, kWhite, hexRgb(0xcfe3ff), hexRgb(0xffe6c4), hexRgb(0xffd0f0)};
    auto pick = [&]() { return tints[rng.intRange(0, 5)]; };
    auto place = [&]() { return Vec2{rng.floatRange(0.f, float(kTile)), rng.floatRange(0.f, float(kTile))}; };
    for (int i = 0; i < dust; ++i) {
        Vec2 c = place();
        float r = rng.floatRange(.45f, .9f), a = rng.floatRange(.25f, .8f);
        Rgba t = pick();
        wrapped(c, 2.f, [&](Vec2 p) { img.fill(Mask::circle(p, r), withAlpha(t, a)); });
    }
    for (int i = 0; i < bright; ++i) {
        Vec2 c = place();
        float r = rng.floatRange(.9f, 1.6f);
        Rgba t = pick();
        wrapped(c, r * 5.f, [&](Vec2 p) {
            img.fill(Mask::circle(p, r * 4.f),
                     Paint::radial(p, r * 4.f, withAlpha(t, .35f), withAlpha(t, 0)));
            img.fill(Mask::circle(p, r), t);
        });
    }
    for (int i = 0; i < flares; ++i) {
        Vec2 c = place();
        float len = rng.floatRange(7.f, 12.f);
        Rgba t = pick();
        wrapped(c, len + 8.f, [&](Vec2 p) {
            img.fill(Mask::circle(p, 8.f), Paint::radial(p, 8.f, withAlpha(t, .45f), withAlpha(t, 0)));
            Paint streak = Paint::radial(p, len, t, withAlpha(t, 0));
            img.fill(Mask::line({p.x - len, p.y}, {p.x + len, p.y}, 1.2f), streak);
            img.fill(Mask::line({p.x, p.y - len}, {p.x, p.y + len}, 1.2f), streak);
            img.fill(Mask::circle(p, 1.6f), kWhite);
        });
    }
}

// ---- Laser -------------------------------------------------------------------------------------------

constexpr float kLaserWidth = .8f;

// The beam's cross-section, left to right: violet halo, blue, cyan, white core.
Paint laserProfile(const Canvas& cv) {
    float h = kLaserWidth * .5f;
    return cv.linear({-h, 0}, {h, 0},
                     {{.05f, withAlpha(kViolet, 0)},
                      {.22f, withAlpha(kViolet, .35f)},
                      {.34f, withAlpha(kBlue, .85f)},
                      {.42f, kCyan},
                      {.47f, kWhite},
                      {.53f, kWhite},
                      {.58f, kCyan},
                      {.66f, withAlpha(kBlue, .85f)},
                      {.78f, withAlpha(kViolet, .35f)},
                      {.95f, withAlpha(kViolet, 0)}});
}

// A soft round glow of light at `c`: white centre through ice and cyan to a violet edge.
void laserGlow(Canvas& cv, Vec2 c, Vec2 radii, float strength = 1.f) {
    Mask m = cv.ellipse(c, radii);
    cv.halo(m, std::min(radii.x, radii.y) * .8f, withAlpha(kViolet, .55f * strength));
    cv.fill(m, cv.radial(c, std::max(radii.x, radii.y),
                         {{0, kWhite},
                          {.25f, withAlpha(kIce, strength)},
                          {.55f, withAlpha(kCyan, .75f * strength)},
                          {1, withAlpha(kBlue, 0)}}));
}

// Thin rays of light from `c` at the given angles (radians) and lengths.
void laserSparks(Canvas& cv, Vec2 c, std::initializer_list<std::pair<float, float>> rays) {
    for (auto [a, len] : rays) {
        Vec2 tip = c + polar(len, a);
        cv.fill(cv.line(c, tip, .03f),
                cv.linear(c, tip, {{0, withAlpha(kIce, .95f)}, {1, withAlpha(kCyan, 0)}}));
    }
}

}  // namespace

// ---- Player ship and escorts ------------------------------------------------------------------------

Image playerShip() {
    Canvas cv(1.5f, 1.5f);
    auto hull = mirrored({{0, .62},
                          {.07, .46},
                          {.12, .22},
                          {.15, .04},
                          {.40, -.13},
                          {.58, -.26},
                          {.60, -.40},
                          {.43, -.37},
                          {.20, -.31},
                          {.16, -.44},
                          {.09, -.50},
                          {0, -.50}});
    neonHull(cv, hull, kCyan, .62f, -.5f);
    for (float s : {-1.f, 1.f}) {
        cv.fill(cv.polygon({{s * .2f, -.08f}, {s * .5f, -.26f}, {s * .5f, -.34f}, {s * .22f, -.27f}}),
                withAlpha(kHullDark, .85f));
        cv.fill(cv.line({s * .18f, -.1f}, {s * .5f, -.29f}, .025f), kCyan);
        Mask gun = cv.roundRect(s * .53f - .028f, -.36f, s * .53f + .028f, -.1f, .028f);
        cv.halo(gun, .05f, kCyan);
        cv.fill(gun, cv.linear({0, -.1f}, {0, -.36f}, {{0, kIce}, {1, kCyan}}));
    }
    cv.fill(cv.polygon({{0, .52}, {.035, .3}, {.045, -.42}, {-.045, -.42}, {-.035, .3}}),
            withAlpha(shade(kHullLight, .25f), .5f));
    canopy(cv, {0, .18f}, {.068f, .16f}, kCyan);
    Mask nozzle = cv.roundRect(-.1f, -.54f, .1f, -.45f, .035f);
    cv.halo(nozzle, .05f, kBlue);
    cv.fill(nozzle, cv.linear({0, -.45f}, {0, -.54f}, {{0, kBlue}, {1, kIce}}));
    return cv.image;
}

std::vector<Image> engineFlameIdle() {
    return flameFrames(.12f, .3f);
}

std::vector<Image> engineFlameMoving() {
    return flameFrames(.14f, .75f);
}

Image sideDrone() {
    Canvas cv(.62f, .62f);
    for (float s : {-1.f, 1.f}) {
        auto fin = std::vector<Vec2>{{s * .1f, .02f}, {s * .23f, -.08f}, {s * .22f, -.18f}, {s * .08f, -.1f}};
        neonHull(cv, fin, kCyan, .0f, -.18f, .022f);
    }
    Mask barrel = cv.roundRect(-.026f, .06f, .026f, .25f, .02f);
    cv.halo(barrel, .05f, kCyan);
    cv.fill(barrel, kIce);
    Mask pod = cv.circle({0, 0}, .15f);
    Mask rim = cv.ring({0, 0}, .15f, .026f);
    cv.halo(rim, .08f, withAlpha(kCyan, .8f));
    cv.fill(pod, cv.linear({0, .15f}, {0, -.15f}, {{0, kHullLight}, {1, kHullDark}}));
    cv.fill(rim, kCyan);
    cv.fill(cv.circle({0, 0}, .06f), cv.radial({-.02f, .02f}, .08f, {{0, kWhite}, {.6f, kCyan}, {1, kBlue}}));
    return cv.image;
}

Image followDrone() {
    Canvas cv(.62f, .62f);
    auto hull = mirrored({{0, .24}, {.07, .06}, {.22, -.14}, {.2, -.2}, {.07, -.12}, {0, -.17}});
    neonHull(cv, hull, kViolet, .24f, -.2f, .026f);
    cv.fill(cv.line({.07f, -.05f}, {.19f, -.15f}, .018f), kViolet);
    cv.fill(cv.line({-.07f, -.05f}, {-.19f, -.15f}, .018f), kViolet);
    Mask eye = cv.circle({0, .0f}, .045f);
    cv.halo(eye, .05f, kMagenta);
    cv.fill(eye, cv.radial({0, 0}, .05f, {{0, kWhite}, {1, kMagenta}}));
    return cv.image;
}

// ---- Shots ------------------------------------------------------------------------------------------

Image playerBullet() {
    return bolt(.26f, .64f, .12f, kCyan);
}

std::vector<Image> playerBulletHit() {
    return hitBurst(kCyan, kPi / 6.f);
}

Image droneShot() {
    return bolt(.24f, .44f, .1f, kMint);
}

Image homingShot() {
    Canvas cv(.42f, .68f);
    // A violet dart with a hot white nose, trailing a tapering flame of magenta light.
    Mask trail = cv.polygon({{-.065f, -.03f}, {.065f, -.03f}, {0, -.32f}});
    cv.halo(trail, .05f, withAlpha(kViolet, .6f));
    cv.fill(
        trail,
        cv.linear({0, -.03f}, {0, -.32f},
                  {{0, withAlpha(kIce, .95f)}, {.3f, withAlpha(kViolet, .9f)}, {1, withAlpha(kMagenta, 0)}}));
    auto head = mirrored({{0, .26f}, {.1f, .03f}, {.07f, -.09f}, {0, -.05f}});
    Mask body = cv.polygon(head);
    cv.halo(body, .09f, kViolet, 1.2f);
    cv.fill(body, cv.linear({0, .26f}, {0, -.09f}, {{0, kWhite}, {.45f, hexRgb(0xd9b8ff)}, {1, kViolet}}));
    cv.fill(cv.outline(head, .018f), withAlpha(kViolet, .9f));
    cv.fill(cv.ellipse({0, .1f}, {.028f, .08f}), withAlpha(kWhite, .95f));
    return cv.image;
}

Image enemyShot() {
    Canvas cv(.32f, .56f);
    Mask tail = cv.polygon({{-.075f, -.12f}, {.075f, -.12f}, {.02f, .14f}, {0, .2f}, {-.02f, .14f}});
    Mask head = cv.circle({0, -.12f}, .085f);
    Mask all = tail;
    all.unite(head);
    cv.halo(all, .07f, kRed);
    cv.fill(tail, cv.linear({0, -.12f}, {0, .2f}, {{0, kOrange}, {1, withAlpha(kRed, .1f)}}));
    cv.fill(head, cv.radial({0, -.13f}, .09f, {{0, kWhite}, {.45f, kGold}, {1, kOrange}}));
    return cv.image;
}

std::vector<Image> enemyShotHit() {
    return hitBurst(kOrange, 0.f);
}

// ---- Enemies ----------------------------------------------------------------------------------------

namespace {

// A dart that dives nose first, magenta.
Image enemyDart() {
    Canvas cv(1.2f, 1.2f);
    auto hull =
        mirrored({{0, .30}, {.12, .34}, {.2, .18}, {.5, .36}, {.47, .14}, {.23, -.12}, {.1, -.36}, {0, -.5}});
    neonHull(cv, hull, kMagenta, .36f, -.5f);
    for (float s : {-1.f, 1.f}) {
        cv.fill(cv.line({s * .2f, .12f}, {s * .44f, .26f}, .022f), kMagenta);
        Mask engine = cv.circle({s * .1f, .31f}, .045f);
        cv.halo(engine, .05f, kOrange);
        cv.fill(engine, cv.radial({s * .1f, .31f}, .05f, {{0, kWhite}, {1, kOrange}}));
    }
    canopy(cv, {0, -.16f}, {.06f, .13f}, kMagenta);
    return cv.image;
}

// A round hunter with two claws reaching forward, orange.
Image enemyCrab() {
    Canvas cv(1.2f, 1.2f);
    for (float s : {-1.f, 1.f}) {
        std::vector<Vec2> claw{{s * .18f, .16f}, {s * .46f, .1f},  {s * .5f, -.16f},
                               {s * .4f, -.44f}, {s * .34f, -.2f}, {s * .2f, -.1f}};
        neonHull(cv, claw, kOrange, .16f, -.44f);
    }
    Mask body = cv.circle({0, .02f}, .3f);
    Mask rim = cv.ring({0, .02f}, .3f, .03f);
    cv.halo(rim, .12f, withAlpha(kOrange, .85f));
    cv.fill(body, cv.linear({0, .32f}, {0, -.28f}, {{0, kHullLight}, {1, kHullDark}}));
    cv.fill(cv.ring({0, .02f}, .19f, .02f), withAlpha(kOrange, .6f));
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * kPi / 3.f + kPi / 6.f;
        cv.fill(cv.line(Vec2{0, .02f} + polar(.2f, a), Vec2{0, .02f} + polar(.27f, a), .025f),
                withAlpha(kOrange, .8f));
    }
    cv.fill(rim, kOrange);
    Mask eye = cv.circle({0, -.04f}, .09f);
    cv.halo(eye, .06f, kRed);
    cv.fill(eye, cv.radial({0, -.06f}, .1f, {{0, kWhite}, {.4f, kGold}, {1, kRed}}));
    return cv.image;
}

// A broad gunship with twin prongs, red.
Image enemyHeavy() {
    Canvas cv(1.2f, 1.2f);
    auto hull = mirrored({{0, .40},
                          {.28, .40},
                          {.48, .2},
                          {.5, -.08},
                          {.32, -.28},
                          {.2, -.28},
                          {.17, -.48},
                          {.08, -.48},
                          {.06, -.26},
                          {0, -.26}});
    neonHull(cv, hull, kRed, .4f, -.48f);
    auto plate = mirrored({{0, .28}, {.18, .28}, {.3, .12}, {.3, -.06}, {.16, -.18}, {0, -.18}});
    cv.fill(cv.polygon(plate), withAlpha(kHullDark, .9f));
    cv.fill(cv.outline(plate, .018f), withAlpha(kRed, .75f));
    for (float s : {-1.f, 1.f}) {
        Mask light = cv.circle({s * .4f, .05f}, .04f);
        cv.halo(light, .05f, kOrange);
        cv.fill(light, kGold);
        cv.fill(cv.line({s * .125f, -.3f}, {s * .125f, -.44f}, .03f), kOrange);
    }
    canopy(cv, {0, .04f}, {.1f, .1f}, kRed);
    return cv.image;
}

}  // namespace

Image enemyShip(int variant) {
    switch (((variant % kEnemyShipVariants) + kEnemyShipVariants) % kEnemyShipVariants) {
        case 0:
            return enemyDart();
        case 1:
            return enemyCrab();
        default:
            return enemyHeavy();
    }
}

Image asteroid(int variant) {
    bool second = variant % kAsteroidVariants != 0;
    uint32_t seed = second ? 91u : 17u;
    Canvas cv(1.2f, 1.2f);
    Vec2 stretch = second ? Vec2{1.08f, .86f} : Vec2{1.f, 1.f};
    auto rock = lumpyCircle({}, .46f, .16f, seed, 40, 0.f, stretch);
    Mask body = cv.polygon(rock);
    Rgba lit = second ? hexRgb(0x8f93a8) : hexRgb(0x9a8a80);
    Rgba dark = second ? hexRgb(0x262838) : hexRgb(0x2e2428);
    cv.halo(body, .08f, withAlpha(kViolet, .45f));
    cv.fill(body, cv.radial({-.16f, .18f}, .75f, {{0, lit}, {.55f, mix(lit, dark, .5f)}, {1, dark}}));
    platform::Random rng(seed);
    for (int i = 0; i < 5; ++i) {
        Vec2 c{rng.floatRange(-.25f, .25f), rng.floatRange(-.25f, .25f)};
        float r = rng.floatRange(.05f, .11f);
        cv.fill(cv.circle(c, r), withAlpha(dark, .55f));
        // Light from the top left catches the far, lower-right wall of the crater.
        Mask lip = cv.ring(c, r, .02f);
        lip.subtract(cv.circle(c + Vec2{-.025f, .025f}, r));
        cv.fill(lip, withAlpha(shade(lit, .3f), .8f));
    }
    texture(cv.image, seed, 9.f, .75f, 1.2f);
    Mask rim = cv.outline(rock, .022f);
    rim.subtract(cv.polygon(scaledPath(rock, .95f, .95f, {.03f, -.03f})));  // rim light on the top-left
    cv.fill(rim, withAlpha(hexRgb(0xb9a6ff), .8f));
    return cv.image;
}

Image bonusObject() {
    Canvas cv(.9f, 1.1f);
    const std::vector<Vec2> outer{{0, .44f},  {.25f, .2f},   {.25f, -.2f},
                                  {0, -.44f}, {-.25f, -.2f}, {-.25f, .2f}};
    auto inner = scaledPath(outer, .42f, .5f);
    Mask gem = cv.polygon(outer);
    cv.halo(gem, .16f, kGold, 1.3f);
    // Facets between the outer and inner outline, shaded by the way they face (light from the top left).
    const float light[6] = {1.f, .55f, .25f, .35f, .7f, .95f};
    for (size_t i = 0; i < 6; ++i) {
        size_t j = (i + 1) % 6;
        Rgba c = mix(hexRgb(0x9a5a00), hexRgb(0xffe98a), light[i]);
        cv.fill(cv.polygon({outer[i], outer[j], inner[j], inner[i]}), c);
    }
    cv.fill(cv.polygon(inner), cv.linear({-.1f, .2f}, {.1f, -.2f}, {{0, kWhite}, {1, kGold}}));
    cv.fill(cv.outline(outer, .02f), hexRgb(0xfff3b0));
    cv.fill(cv.polygon(starPath({-.08f, .2f}, 4, .09f, .018f)), kWhite);
    return cv.image;
}

Image bonusSparkle() {
    Canvas cv(.44f, .44f);
    Mask star = cv.polygon(starPath({0, 0}, 4, .19f, .035f));
    cv.halo(star, .06f, kGold);
    cv.fill(star, cv.radial({0, 0}, .19f, {{0, kWhite}, {.4f, hexRgb(0xfff0a0)}, {1, kGold}}));
    cv.fill(cv.polygon(starPath({0, 0}, 4, .09f, .02f, kPi / 4.f)), withAlpha(kWhite, .8f));
    return cv.image;
}

Image healPickup() {
    Canvas cv(.9f, .9f);
    Mask orb = cv.circle({0, 0}, .3f);
    cv.halo(orb, .12f, kGreen, 1.2f);
    cv.fill(orb, cv.radial({-.1f, .1f}, .42f,
                           {{0, hexRgb(0xb8ffd6)}, {.45f, hexRgb(0x1fc25e)}, {1, hexRgb(0x064d24)}}));
    cv.fill(cv.ring({0, 0}, .29f, .025f), kGreen);
    Mask cross = cv.roundRect(-.055f, -.18f, .055f, .18f, .025f);
    cross.unite(cv.roundRect(-.18f, -.055f, .18f, .055f, .025f));
    cv.halo(cross, .04f, withAlpha(hexRgb(0x003a18), .9f));
    cv.fill(cross, kWhite);
    cv.fill(cv.ellipse({-.12f, .15f}, {.08f, .04f}, -.7f), withAlpha(kWhite, .5f));
    return cv.image;
}

Image healEffect() {
    Canvas cv(1.8f, 1.8f);
    Mask bubble = cv.circle({0, 0}, .78f);
    cv.fill(bubble, cv.radial({0, 0}, .78f, {{.55f, withAlpha(kGreen, 0)}, {1, withAlpha(kGreen, .28f)}}));
    Mask ring = cv.ring({0, 0}, .76f, .05f);
    for (int i = 0; i < 6; ++i) {
        Vec2 c = polar(.76f, float(i) * kPi / 3.f + kPi / 2.f);
        ring.unite(cv.roundRect(c.x - .022f, c.y - .07f, c.x + .022f, c.y + .07f, .02f));
        ring.unite(cv.roundRect(c.x - .07f, c.y - .022f, c.x + .07f, c.y + .022f, .02f));
    }
    cv.halo(ring, .08f, kGreen);
    cv.fill(ring, cv.radial({0, 0}, .84f, {{0, kWhite}, {.85f, hexRgb(0xa8ffc8)}, {1, kGreen}}));
    return cv.image;
}

namespace {

// Noise in [0, 1] for every pixel of a w x h image, `cell` pixels per lattice cell.
struct NoiseField {
    int w, h;
    std::vector<float> v;
    NoiseField(int w_, int h_, float cell, uint32_t seed) : w(w_), h(h_), v(size_t(w_) * size_t(h_)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v[size_t(y * w + x)] = platform::fractalNoise(float(x) / cell, float(y) / cell, seed, 3);
    }
};

// Eats an image away where the noise falls below `amount` (-.2 keeps everything, 1 removes
// everything), with soft edges: fire and smoke breaking up into wisps. `flip` reads the noise
// mirrored, so one field serves two layers.
void dissolve(Image& img, const NoiseField& noise, float amount, bool flip) {
    if (amount <= -.2f) return;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            Rgba c = img.pixel(x, y);
            if (c.a == 0) continue;
            float n = noise.v[size_t(y * noise.w + (flip ? noise.w - 1 - x : x))];
            img.setPixel(x, y, withAlpha(c, std::clamp((n - amount) / .2f, 0.f, 1.f)));
        }
    }
}

// One frame of the explosion; `p` runs from 0 (the blast) to 1 (the last wisps).
Image explosionFrame(float p, const NoiseField& noise) {
    Canvas cv(1.6f, 1.6f);
    float grow = 1.f - (1.f - p) * (1.f - p);
    float fade = 1.f - p * p;
    platform::Random rng(33u);

    // Smoke puffs pushed outwards, under the fire.
    Canvas smoke(1.6f, 1.6f);
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * kPi / 3.f + rng.floatRange(-.3f, .3f);
        Vec2 c = polar((.12f + .3f * grow) * rng.floatRange(.7f, 1.f), a);
        float r = (.1f + .2f * grow) * rng.floatRange(.8f, 1.2f);
        smoke.fill(smoke.polygon(lumpyCircle(c, r, .2f, 50u + uint32_t(i), 28, p)),
                   smoke.radial(
                       c, r, {{0, withAlpha(hexRgb(0x4a3a5e), .8f)}, {1, withAlpha(hexRgb(0x241a30), .5f)}}));
    }
    dissolve(smoke.image, noise, p * 1.05f - .45f, true);
    cv.image.draw(smoke.image, 0, 0, std::min(1.f, p * 3.f));

    // Fire: a ball of overlapping puffs, white-hot at first, cooling to deep red.
    Canvas fire(1.6f, 1.6f);
    Rgba core = mix(kWhite, kGold, p * 1.4f), mid = mix(kGold, kOrange, p * 1.2f),
         rim = mix(kOrange, hexRgb(0x9a1a2c), p);
    for (int i = 0; i < 7; ++i) {
        float a = float(i) * 2.f * kPi / 7.f + rng.floatRange(-.25f, .25f);
        Vec2 c = i == 0 ? Vec2{} : polar((.06f + .2f * grow) * rng.floatRange(.6f, 1.f), a);
        float r = (i == 0 ? .16f + .28f * grow : .1f + .2f * grow) * rng.floatRange(.85f, 1.1f);
        fire.fill(fire.polygon(lumpyCircle(c, r, .16f, 90u + uint32_t(i), 30, p)),
                  fire.radial(c * .5f, r * 1.3f, {{0, core}, {.5f, mid}, {1, rim}}));
    }
    dissolve(fire.image, noise, p * 1.2f - .5f, false);
    cv.image.fill(fire.image.alphaMask().blurred(px(.12f)), withAlpha(kOrange, .9f * fade));
    cv.image.draw(fire.image, 0, 0, fade);

    // The first flash, the shock ring and the sparks thrown out.
    if (p < .2f)
        cv.fill(cv.circle({0, 0}, .5f),
                cv.radial({0, 0}, .5f,
                          {{0, withAlpha(kWhite, .9f)}, {.4f, withAlpha(kGold, .45f)}, {1, kClear}}));
    if (p < .7f) {
        Mask shock = cv.ring({0, 0}, .18f + .55f * grow, .035f * (1.f - p) + .006f);
        cv.halo(shock, .05f, withAlpha(kOrange, .7f * (1.f - p)));
        cv.fill(shock, withAlpha(hexRgb(0xffd49a), .9f * (1.f - p)));
    }
    Mask sparks;
    for (int i = 0; i < 12; ++i) {
        float a = rng.floatRange(0.f, 2.f * kPi), speed = rng.floatRange(.6f, 1.f);
        float r = (.12f + .6f * grow) * speed;
        sparks.unite(cv.line(polar(r, a), polar(r + .07f * (1.f - p) + .015f, a), .028f));
    }
    cv.halo(sparks, .04f, withAlpha(kOrange, fade));
    cv.fill(sparks, withAlpha(shade(kGold, .4f), fade));
    return cv.image;
}

}  // namespace

std::vector<Image> explosion() {
    constexpr int kFrames = 8;
    std::vector<Image> frames;
    NoiseField noise(pixels(1.6f), pixels(1.6f), 13.f, 7u);
    for (int f = 0; f < kFrames; ++f) frames.push_back(explosionFrame(float(f) / float(kFrames - 1), noise));
    return frames;
}

Image spark() {
    Canvas cv(.56f, .56f);
    cv.fill(cv.circle({0, 0}, .26f), cv.radial({0, 0}, .26f,
                                             {{0, withAlpha(kWhite, .9f)}, {.35f, withAlpha(kGold, .55f)}, {1, kClear}}));
    Mask star = cv.polygon(starPath({0, 0}, 4, .24f, .03f));
    cv.halo(star, .04f, kOrange);
    cv.fill(star, cv.radial({0, 0}, .24f, {{0, kWhite}, {.5f, hexRgb(0xfff0a0)}, {1, kGold}}));
    cv.fill(cv.polygon(starPath({0, 0}, 4, .12f, .02f, kPi / 4.f)), withAlpha(kWhite, .85f));
    return cv.image;
}

std::vector<Image> debris() {
    std::vector<Image> shards;
    platform::Random rng(71u);
    for (int i = 0; i < 3; ++i) {
        Canvas cv(.36f, .36f);
        std::vector<Vec2> shard;
        const int corners = 3 + i;
        for (int k = 0; k < corners; ++k)
            shard.push_back(polar(rng.floatRange(.07f, .13f), float(k) * 2.f * kPi / float(corners)));
        Mask hull = cv.polygon(shard);
        cv.halo(hull, .05f, withAlpha(kOrange, .9f));
        cv.fill(hull, cv.radial({-.03f, .03f}, .16f, {{0, hexRgb(0xffe2a0)}, {.45f, kHullLight}, {1, kHullDark}}));
        cv.fill(cv.outline(shard, .012f), withAlpha(kGold, .9f));
        shards.push_back(cv.image);
    }
    return shards;
}

Image blastGlow() {
    Canvas cv(2.f, 2.f);
    cv.fill(cv.circle({0, 0}, .98f),
            cv.radial({0, 0}, .98f,
                      {{0, kWhite}, {.25f, withAlpha(hexRgb(0xfff3c0), .9f)}, {.6f, withAlpha(kOrange, .4f)}, {1, kClear}}));
    cv.fill(cv.circle({0, 0}, .14f), kWhite);  // the white-hot heart
    return cv.image;
}

// ---- Laser beam -------------------------------------------------------------------------------------

// Three frames each for the flare and the splash, played in turn: the light flickers.
constexpr int kLaserFrames = 3;
// The start and end pieces are drawn 1.5 times as wide as painted, the end also twice as tall:
// round shapes are painted flattened to show round.
constexpr float kLaserEndFlat = 1.5f / 2.f;

std::vector<Image> laserStart() {
    std::vector<Image> frames;
    for (int f = 0; f < kLaserFrames; ++f) {
        const float k = std::array{1.f, .86f, .94f}[f];
        Canvas cv(kLaserWidth, .8f);
        // A glow flattened against the ship's nose, a streak across it and a turning spark.
        laserGlow(cv, {0, 0}, {.22f * k, .17f * k});
        cv.fill(cv.ellipse({0, 0}, {.36f * k, .022f}),
                cv.radial({0, 0}, .36f * k,
                          {{0, kWhite}, {.5f, withAlpha(kIce, .8f)}, {1, withAlpha(kCyan, 0)}}));
        const float turn = float(f) * kPi / 6.f;
        cv.fill(cv.polygon(starPath({0, 0}, 4, .15f * k, .028f, turn)), withAlpha(kWhite, .9f));
        frames.push_back(std::move(cv.image));
    }
    return frames;
}

Image laserMiddle() {
    Canvas cv(kLaserWidth, 1.f);
    cv.fill(cv.roundRect(-kLaserWidth * .5f, -.5f, kLaserWidth * .5f, .5f, 0.f), laserProfile(cv));
    // Two faint bands of energy per tile: their period divides the tile, so tiles meet seamlessly.
    for (int y = 0; y < cv.image.height(); ++y) {
        float k = .5f - .5f * std::cos(float(y) / float(cv.image.height()) * 4.f * kPi);
        for (int x = 0; x < cv.image.width(); ++x) {
            Rgba c = cv.image.pixel(x, y);
            cv.image.setPixel(x, y, mix(c, {c.r, c.g, c.b, uint8_t(std::min(255.f, float(c.a) * 1.15f))}, k));
        }
    }
    return cv.image;
}

std::vector<Image> laserEnd() {
    std::vector<Image> frames;
    for (int f = 0; f < kLaserFrames; ++f) {
        const float k = std::array{1.f, .9f, .82f}[f];
        Canvas cv(kLaserWidth, .8f);
        // The splash of light on what the beam hits, and sparks thrown back from it.
        laserGlow(cv, {0, 0}, {.27f * k, .27f * k * kLaserEndFlat}, .95f);
        const float t = float(f) * .35f;
        laserSparks(cv, {0, 0},
                    {{kPi * .5f, .3f * k * kLaserEndFlat},
                     {kPi * (.22f + t * .1f), .27f * k},
                     {kPi * (.78f - t * .1f), .27f * k},
                     {kPi * (.08f + t * .05f), .22f},
                     {kPi * (.92f - t * .05f), .22f},
                     {kPi * (.36f - t * .12f), .2f * kLaserEndFlat},
                     {kPi * (.64f + t * .12f), .2f * kLaserEndFlat}});
        cv.fill(cv.ellipse({0, 0}, {.08f, .08f * kLaserEndFlat}), kWhite);
        frames.push_back(std::move(cv.image));
    }
    return frames;
}

// ---- Joystick ---------------------------------------------------------------------------------------

Image joystickBase() {
    Canvas cv(2.1f, 2.1f);
    cv.fill(cv.circle({0, 0}, .96f),
            cv.radial({0, 0}, .96f, {{0, withAlpha(kBlue, .05f)}, {1, withAlpha(kBlue, .2f)}}));
    Mask ring = cv.ring({0, 0}, .95f, .045f);
    cv.halo(ring, .08f, withAlpha(kCyan, .6f));
    cv.fill(ring, kIce);
    for (int i = 0; i < 4; ++i) {
        float a = float(i) * kPi * .5f;
        Vec2 tip = polar(.86f, a), l = polar(.74f, a - .1f), r = polar(.74f, a + .1f);
        cv.fill(cv.polygon({tip, l, r}), withAlpha(kIce, .45f));
    }
    return cv.image;
}

Image joystickKnob() {
    Canvas cv(1.1f, 1.1f);
    Mask knob = cv.circle({0, 0}, .45f);
    cv.halo(knob, .08f, withAlpha(kCyan, .5f));
    cv.fill(knob, cv.radial({-.12f, .12f}, .6f, {{0, withAlpha(kWhite, .6f)}, {1, withAlpha(kCyan, .3f)}}));
    cv.fill(cv.ring({0, 0}, .44f, .03f), kWhite);
    cv.fill(cv.ring({0, 0}, .28f, .015f), withAlpha(kWhite, .35f));
    return cv.image;
}

// ---- Backgrounds ------------------------------------------------------------------------------------

Image starfield(Backdrop kind) {
    Image img(kTile, kTile, kSpace);
    if (kind == Backdrop::Menu) {
        nebula(img, 401u, hexRgb(0x5a2a9a), hexRgb(0xb0307a), .55f);
        stars(img, 402u, 700, 60, 6);
    } else {
        // Quieter than the menu so ships and shots stay easy to read.
        nebula(img, 501u, hexRgb(0x1a2f6a), hexRgb(0x3a2070), .32f);
        stars(img, 502u, 520, 34, 2);
    }
    return img;
}

// ---- Interface --------------------------------------------------------------------------------------

Image barFrame() {
    Canvas cv(4.1f, .55f);
    Mask back = cv.roundRect(-2.f, -.225f, 2.f, .225f, .18f);
    Mask edge = Mask::roundRectOutline(cv.box(-2.f, -.225f, 2.f, .225f), px(.18f), px(.04f));
    cv.halo(edge, .05f, withAlpha(kCyan, .5f));
    cv.fill(back, withAlpha(hexRgb(0x070b1c), .8f));
    cv.fill(edge, cv.linear({0, .225f}, {0, -.225f}, {{0, hexRgb(0xd8e6ff)}, {1, hexRgb(0x6a7aa8)}}));
    return cv.image;
}

namespace {
// A bar fill sized to sit inside barFrame: coloured by `stops` (down the bar, or along it), darker
// towards the bottom, with a glossy stripe.
Image barOf(std::initializer_list<ColorStop> stops, bool alongBar, Rgba shadow) {
    Canvas cv(3.88f, .33f);
    Mask bar = cv.roundRect(-1.94f, -.165f, 1.94f, .165f, .13f);
    cv.fill(bar,
            alongBar ? cv.linear({-1.94f, 0}, {1.94f, 0}, stops) : cv.linear({0, .165f}, {0, -.165f}, stops));
    cv.fill(bar,
            cv.linear({0, .165f}, {0, -.165f}, {{.45f, withAlpha(shadow, 0)}, {1, withAlpha(shadow, .7f)}}));
    cv.fill(cv.roundRect(-1.85f, .04f, 1.85f, .11f, .035f), withAlpha(kWhite, .35f));
    return cv.image;
}
}  // namespace

Image barFill() {
    return barOf({{0, hexRgb(0xff6b72)}, {.5f, hexRgb(0xe8213f)}, {1, hexRgb(0xb0122c)}}, false,
                 hexRgb(0x4a0010));
}

Image chargeFill() {
    return barOf({{0, hexRgb(0x3d7bff)}, {.6f, hexRgb(0x7a5cff)}, {1, hexRgb(0xc05cff)}}, true,
                 hexRgb(0x10004a));
}

Image specialButton() {
    Canvas cv(1.5f, 1.5f);
    roundFace(cv, .64f, kViolet);
    cv.fill(cv.ring({0, 0}, .55f, .015f), withAlpha(kBlue, .6f));
    Mask beam = cv.line({0, -.22f}, {0, .4f}, .12f);
    cv.halo(beam, .07f, kCyan);
    cv.fill(beam, kCyan);
    cv.fill(cv.line({0, -.22f}, {0, .4f}, .05f), kWhite);
    auto ship = mirrored({{0, -.18}, {.2, -.4}, {.07, -.36}, {0, -.42}});
    neonHull(cv, ship, kCyan, -.18f, -.42f, .022f);
    Mask flare = cv.circle({0, -.18f}, .07f);
    cv.fill(flare, cv.radial({0, -.18f}, .07f, {{0, kWhite}, {1, withAlpha(kCyan, .2f)}}));
    for (float s : {-1.f, 1.f})
        cv.fill(cv.line({s * .12f, .05f}, {s * .2f, .2f}, .03f), withAlpha(kIce, .8f));
    return cv.image;
}

namespace {
constexpr float kSwitch = 1.f;  // canvas of the small round switches
constexpr Rgba kIconColour = hexRgb(0xeaf6ff);

Image switchFace() {
    Canvas cv(kSwitch, kSwitch);
    roundFace(cv, .42f, kCyan);
    return cv.image;
}

void drawNote(Canvas& cv, Rgba c) {
    Mask note = cv.ellipse({-.1f, -.15f}, {.075f, .055f}, -.35f);
    note.unite(cv.ellipse({.14f, -.09f}, {.075f, .055f}, -.35f));
    note.unite(cv.line({-.033f, -.13f}, {-.033f, .19f}, .035f));
    note.unite(cv.line({.207f, -.07f}, {.207f, .25f}, .035f));
    note.unite(cv.polygon({{-.05f, .2f}, {.225f, .27f}, {.225f, .19f}, {-.05f, .12f}}));
    cv.fill(note, c);
}

void drawSpeaker(Canvas& cv, Rgba c) {
    Mask body = cv.roundRect(-.24f, -.08f, -.12f, .08f, .015f);
    body.unite(cv.polygon({{-.13f, .08f}, {.0f, .19f}, {.0f, -.19f}, {-.13f, -.08f}}));
    cv.fill(body, c);
}

// A red bar across an icon that is switched off.
void slash(Canvas& cv) {
    cv.fill(cv.line({-.26f, -.26f}, {.26f, .26f}, .1f), kHullDark);
    cv.fill(cv.line({-.26f, -.26f}, {.26f, .26f}, .055f), kRed);
}
}  // namespace

Image pauseButtonPlaying() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    Mask bars = cv.roundRect(-.15f, -.18f, -.05f, .18f, .025f);
    bars.unite(cv.roundRect(.05f, -.18f, .15f, .18f, .025f));
    cv.fill(bars, kIconColour);
    return cv.image;
}

Image pauseButtonPaused() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    auto tri = std::vector<Vec2>{{-.1f, .2f}, {.2f, 0}, {-.1f, -.2f}};
    cv.fill(cv.polygon(tri), kIconColour);
    cv.fill(cv.outline(tri, .04f), kIconColour);
    return cv.image;
}

Image soundOn() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawNote(cv, kIconColour);
    return cv.image;
}

Image soundOff() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawNote(cv, withAlpha(kIconColour, .45f));
    slash(cv);
    return cv.image;
}

Image fxOn() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawSpeaker(cv, kIconColour);
    Mask waves = cv.ring({-.02f, 0}, .12f, .035f);
    waves.unite(cv.ring({-.02f, 0}, .22f, .035f));
    waves.intersect(cv.polygon({{.0f, 0}, {.4f, .33f}, {.4f, -.33f}}));
    cv.fill(waves, kIconColour);
    return cv.image;
}

Image fxOff() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawSpeaker(cv, withAlpha(kIconColour, .45f));
    Mask x = cv.line({.07f, -.08f}, {.23f, .08f}, .045f);
    x.unite(cv.line({.07f, .08f}, {.23f, -.08f}, .045f));
    cv.fill(x, kRed);
    return cv.image;
}

namespace {
// A little screen shaken: a frame with motion marks either side.
void drawShake(Canvas& cv, Rgba c, bool marks) {
    const std::vector<Vec2> frame{{-.14f, -.12f}, {.14f, -.12f}, {.14f, .12f}, {-.14f, .12f}};
    cv.fill(cv.outline(frame, .04f), c);
    cv.fill(cv.circle({0, 0}, .04f), c);
    if (!marks) return;
    Mask m = cv.line({-.24f, -.1f}, {-.21f, .1f}, .03f);
    m.unite(cv.line({-.31f, -.06f}, {-.29f, .06f}, .03f));
    m.unite(cv.line({.24f, -.1f}, {.21f, .1f}, .03f));
    m.unite(cv.line({.31f, -.06f}, {.29f, .06f}, .03f));
    cv.fill(m, c);
}
}  // namespace

Image shakeOn() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawShake(cv, kIconColour, true);
    return cv.image;
}

Image shakeOff() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawShake(cv, withAlpha(kIconColour, .45f), false);
    slash(cv);
    return cv.image;
}

// A rounded plate with a glowing edge (the buttons, the dialog): the edge's halo, the plate in a
// gradient from its top to its bottom, then `inside` (a sheen, an inner line), then the edge.
struct GlowingPlate {
    float edgeWidth, haloWidth;
    Rgba halo, top, bottom, edge;
};
template <class Inside>
void glowingPlate(Canvas& cv, Box box, float topY, float bottomY, const GlowingPlate& p, Inside inside) {
    Mask edge = Mask::roundRectOutline(box, px(.3f), px(p.edgeWidth));
    cv.halo(edge, p.haloWidth, p.halo);
    cv.fill(Mask::roundRect(box, px(.3f)), cv.linear({0, topY}, {0, bottomY}, {{0, p.top}, {1, p.bottom}}));
    inside();
    cv.fill(edge, p.edge);
}

Image buttonBackground() {
    Canvas cv(3.7f, 1.f);
    glowingPlate(cv, cv.box(-1.8f, -.45f, 1.8f, .45f), .45f, -.45f,
                 {.04f, .07f, withAlpha(kCyan, .6f), withAlpha(hexRgb(0x243470), .95f),
                  withAlpha(hexRgb(0x0c1230), .95f), kCyan},
                 [&] { cv.fill(cv.roundRect(-1.6f, .24f, 1.6f, .3f, .03f), withAlpha(kWhite, .14f)); });
    return cv.image;
}

Image achievementPlate() {
    Canvas cv(4.4f, .94f);
    Box box = cv.box(-2.16f, -.42f, 2.16f, .42f);
    cv.fill(Mask::roundRect(box, px(.16f)),
            cv.linear({0, .42f}, {0, -.42f},
                      {{0, withAlpha(hexRgb(0x1c2458), .9f)}, {1, withAlpha(hexRgb(0x0a0e26), .9f)}}));
    // A faint sheen along the top, and the well the medal sits in.
    cv.fill(cv.roundRect(-1.1f, .3f, 2.f, .33f, .015f), withAlpha(kWhite, .07f));
    const Vec2 well{-1.62f, 0.f};
    cv.fill(cv.circle(well, .35f),
            cv.radial(well, .35f,
                      {{0, withAlpha(hexRgb(0x2c3c88), .95f)}, {1, withAlpha(hexRgb(0x0c1230), .95f)}}));
    cv.fill(cv.ring(well, .35f, .014f), withAlpha(kCyan, .4f));
    cv.fill(Mask::roundRectOutline(box, px(.16f), px(.018f)), hexRgb(0x5866b8));
    return cv.image;
}

Image achievementNotice() {
    Canvas cv(4.2f, 1.2f);
    Box box = cv.box(-2.f, -.5f, 2.f, .5f);
    Mask edge = Mask::roundRectOutline(box, px(.24f), px(.03f));
    cv.halo(edge, .08f, withAlpha(kGold, .55f));
    cv.fill(Mask::roundRect(box, px(.24f)),
            cv.linear({0, .5f}, {0, -.5f}, {{0, hexRgb(0x28306c)}, {1, hexRgb(0x0d1232)}}));
    cv.fill(cv.roundRect(-1.2f, .34f, 1.8f, .38f, .02f), withAlpha(kWhite, .1f));
    const Vec2 well{-1.48f, 0.f};
    cv.fill(cv.circle(well, .42f), cv.radial(well, .42f, {{0, hexRgb(0x34469a)}, {1, hexRgb(0x111842)}}));
    cv.fill(cv.ring(well, .42f, .016f), withAlpha(kGold, .5f));
    cv.fill(edge, kGold);
    return cv.image;
}

Image iconLock() {
    Canvas cv(1.1f, 1.1f);
    std::vector<Vec2> shackle{{-.17f, -.05f}, {-.17f, .12f}};
    for (int i = 1; i < 12; ++i) shackle.push_back(polar(.17f, kPi - float(i) * kPi / 12.f) + Vec2{0, .12f});
    shackle.push_back({.17f, .12f});
    shackle.push_back({.17f, -.05f});
    Mask arc = Mask::polyline(cv.path(shackle), px(.07f));
    Mask body = cv.roundRect(-.27f, -.4f, .27f, -.02f, .07f);
    Mask all = arc;
    all.unite(body);
    cv.halo(all, .08f, withAlpha(kViolet, .6f));
    cv.fill(arc, cv.linear({-.2f, 0}, {.2f, 0},
                           {{0, hexRgb(0x6a7088)}, {.4f, hexRgb(0xd0d6e8)}, {1, hexRgb(0x5a6078)}}));
    cv.fill(body, cv.linear({0, -.02f}, {0, -.4f}, {{0, hexRgb(0x9aa3bd)}, {1, hexRgb(0x454b63)}}));
    cv.fill(Mask::roundRectOutline(cv.box(-.27f, -.4f, .27f, -.02f), px(.07f), px(.02f)), hexRgb(0xc8ceea));
    Mask hole = cv.circle({0, -.16f}, .055f);
    hole.unite(cv.polygon({{-.025f, -.17f}, {.025f, -.17f}, {.04f, -.31f}, {-.04f, -.31f}}));
    cv.fill(hole, kHullDark);
    return cv.image;
}

Image iconBronze() {
    return medal({hexRgb(0xf6c08a), hexRgb(0xcd7f32), hexRgb(0x6e3a14), hexRgb(0xb3263a)}, false);
}

Image iconPrata() {
    return medal({hexRgb(0xffffff), hexRgb(0xc3ccd8), hexRgb(0x656f80), hexRgb(0x2a5cc8)}, false);
}

Image iconOuro() {
    return medal({hexRgb(0xfff4b0), hexRgb(0xffc61a), hexRgb(0x9a6200), hexRgb(0xc8232f)}, false);
}

Image iconPlatina() {
    return medal({hexRgb(0xffffff), hexRgb(0xa9e4ff), hexRgb(0x4a76a8), hexRgb(0x7a3cff)}, true);
}

Image shopCircle() {
    Canvas cv(1.7f, 1.7f);
    Mask inner = cv.ring({0, 0}, .6f, .03f);
    Mask dashes;
    for (int i = 0; i < 12; ++i) {
        float a0 = float(i) * kPi / 6.f, a1 = a0 + kPi / 9.f;
        Mask wedge = cv.polygon({{0, 0}, polar(1.f, a0), polar(1.f, (a0 + a1) * .5f), polar(1.f, a1)});
        dashes.unite(cv.ring({0, 0}, .74f, .06f).intersect(wedge));
    }
    Mask all = inner;
    all.unite(dashes);
    cv.halo(all, .07f, withAlpha(kCyan, .7f));
    cv.fill(inner, withAlpha(kCyan, .8f));
    cv.fill(dashes, withAlpha(kIce, .9f));
    // One bright notch so the turning shows.
    Mask notch = cv.circle(polar(.6f, kPi * .5f), .06f);
    cv.halo(notch, .06f, kMagenta);
    cv.fill(notch, kMagenta);
    for (int i = 0; i < 3; ++i)
        cv.fill(cv.circle(polar(.6f, kPi * .5f + float(i + 1) * kPi * .5f), .03f), kIce);
    return cv.image;
}

// The plate of every panel and dialog. Its face is opaque: a dialog opened over a page hides what
// lies under it. It is stretched to each panel's shape, so it carries nothing that would show the
// stretching (no marks along its edges).
Image dialogPanel() {
    Canvas cv(7.1f, 4.6f);
    glowingPlate(cv, cv.box(-3.5f, -2.25f, 3.5f, 2.25f), 2.25f, -2.25f,
                 {.045f, .06f, withAlpha(kCyan, .6f), hexRgb(0x18224a), hexRgb(0x080c20), kCyan}, [&] {
                     cv.fill(Mask::roundRectOutline(cv.box(-3.38f, -2.13f, 3.38f, 2.13f), px(.2f), px(.015f)),
                             withAlpha(kCyan, .25f));
                 });
    return cv.image;
}

Image upgradeHp() {
    Canvas cv(1.1f, 1.1f);
    // A heart: two discs and a point.
    Mask heart = cv.circle({-.15f, .08f}, .19f);
    heart.unite(cv.circle({.15f, .08f}, .19f));
    heart.unite(cv.polygon({{-.32f, .0f}, {.32f, .0f}, {0, -.34f}}));
    cv.halo(heart, .1f, withAlpha(kRed, .9f));
    cv.fill(heart,
            cv.radial({-.12f, .14f}, .5f, {{0, hexRgb(0xffb3bd)}, {.5f, kRed}, {1, hexRgb(0x7a0716)}}));
    Mask plus = cv.roundRect(-.04f, -.12f, .04f, .16f, .02f);
    plus.unite(cv.roundRect(-.14f, -.02f, .14f, .06f, .02f));
    cv.fill(plus, kWhite);
    cv.fill(cv.ellipse({-.2f, .17f}, {.06f, .03f}, -.7f), withAlpha(kWhite, .6f));
    return cv.image;
}

Image upgradeDano() {
    Canvas cv(1.1f, 1.1f);
    Mask sight = cv.ring({0, 0}, .3f, .035f);
    for (float a : {0.f, kPi * .5f, kPi, kPi * 1.5f})
        sight.unite(cv.line(polar(.24f, a), polar(.4f, a), .04f));
    cv.halo(sight, .06f, withAlpha(kOrange, .8f));
    cv.fill(sight, withAlpha(hexRgb(0xffd0a0), .95f));
    Mask bolt =
        cv.polygon({{.06f, .27f}, {-.13f, -.02f}, {0, -.02f}, {-.06f, -.27f}, {.13f, .04f}, {0, .04f}});
    cv.halo(bolt, .07f, withAlpha(kGold, .9f));
    cv.fill(bolt, cv.linear({0, .27f}, {0, -.27f}, {{0, hexRgb(0xfff6c0)}, {1, kOrange}}));
    return cv.image;
}

Image buyButton() {
    Canvas cv(2.5f, 1.1f);
    Box box = cv.box(-1.15f, -.45f, 1.15f, .45f);
    Mask body = Mask::roundRect(box, px(.3f));
    cv.halo(body, .08f, withAlpha(kGold, .55f));
    cv.fill(body, cv.linear({0, .45f}, {0, -.45f},
                            {{0, hexRgb(0xffe27a)}, {.55f, hexRgb(0xf0a81c)}, {1, hexRgb(0xa8620a)}}));
    cv.fill(cv.roundRect(-1.f, .2f, 1.f, .32f, .05f), withAlpha(kWhite, .35f));
    cv.fill(Mask::roundRectOutline(box, px(.3f), px(.04f)), hexRgb(0xfff2b8));
    return cv.image;
}

Image watchAdButton() {
    Canvas cv(5.1f, 1.1f);
    glowingPlate(cv, cv.box(-2.5f, -.45f, 2.5f, .45f), .45f, -.45f,
                 {.04f, .08f, withAlpha(kViolet, .8f), withAlpha(hexRgb(0x5a2aa8), .96f),
                  withAlpha(hexRgb(0x1d0b45), .96f), hexRgb(0xd2a8ff)},
                 [&] { cv.fill(cv.roundRect(-2.3f, .24f, 2.3f, .3f, .03f), withAlpha(kWhite, .16f)); });
    // The play mark at the left end.
    Mask disc = cv.circle({-2.05f, 0}, .27f);
    cv.fill(disc, withAlpha(kWhite, .92f));
    cv.fill(cv.polygon({{-2.13f, .14f}, {-2.13f, -.14f}, {-1.93f, 0}}), hexRgb(0x5a2aa8));
    return cv.image;
}

// ---- The controls card -----------------------------------------------------------------------------

namespace {

// A key cap `w` units wide: a dark face on a deeper rim, a lit top edge; its letters are the
// interface's text laid over it.
Image keyCapOf(float w) {
    Canvas cv(w + .1f, 1.1f);
    float hw = w * .5f;
    Box outer = cv.box(-hw, -.5f, hw, .5f);
    cv.fill(Mask::roundRect(outer, px(.16f)), hexRgb(0x070a1c));
    cv.fill(cv.roundRect(-hw + .06f, -.38f, hw - .06f, .46f, .12f),
            cv.linear({0, .46f}, {0, -.38f}, {{0, hexRgb(0x3a4a8e)}, {1, hexRgb(0x1a2250)}}));
    cv.fill(cv.roundRect(-hw + .16f, .34f, hw - .16f, .4f, .03f), withAlpha(kWhite, .22f));
    cv.fill(Mask::roundRectOutline(outer, px(.16f), px(.035f)), withAlpha(kCyan, .75f));
    return cv.image;
}

}  // namespace

Image keyCap() {
    return keyCapOf(1.f);
}

Image keyCapWide() {
    return keyCapOf(2.4f);
}

Image gamepadOutline() {
    Canvas cv(3.4f, 2.2f);
    // The body: a bar with two grips below, drawn as an outline over a faint fill.
    Mask body = cv.roundRect(-1.35f, -.2f, 1.35f, .75f, .4f);
    body.unite(cv.ellipse({-1.f, -.35f}, {.48f, .62f}, .35f));
    body.unite(cv.ellipse({1.f, -.35f}, {.48f, .62f}, -.35f));
    cv.fill(body, withAlpha(hexRgb(0x1a2250), .85f));
    Mask edge = body;
    Mask inner = cv.roundRect(-1.28f, -.13f, 1.28f, .68f, .34f);
    inner.unite(cv.ellipse({-1.f, -.35f}, {.41f, .55f}, .35f));
    inner.unite(cv.ellipse({1.f, -.35f}, {.41f, .55f}, -.35f));
    edge.subtract(inner);
    cv.fill(edge, withAlpha(kCyan, .8f));
    // The left stick, lit: it steers.
    cv.halo(cv.circle({-.62f, .3f}, .26f), .08f, withAlpha(kCyan, .7f));
    cv.fill(cv.circle({-.62f, .3f}, .26f), hexRgb(0x0a0e26));
    cv.fill(cv.ring({-.62f, .3f}, .26f, .05f), kCyan);
    cv.fill(cv.circle({-.62f, .3f}, .12f), kIce);
    // The d-pad, lit too.
    Mask cross = cv.roundRect(-.42f, -.26f, -.08f, -.14f, .02f);
    cross.unite(cv.roundRect(-.31f, -.37f, -.19f, -.03f, .02f));
    cv.fill(cross, kCyan);
    // The face buttons: A (the lower, green) fires; B, X, Y dim.
    const Vec2 face{.72f, .3f};
    cv.fill(cv.circle({face.x, face.y - .2f}, .1f), kGreen);
    cv.fill(cv.circle({face.x + .2f, face.y}, .09f), withAlpha(kRed, .7f));
    cv.fill(cv.circle({face.x - .2f, face.y}, .09f), withAlpha(kBlue, .7f));
    cv.fill(cv.circle({face.x, face.y + .2f}, .09f), withAlpha(kGold, .7f));
    // Start, between them.
    cv.fill(cv.roundRect(.08f, .38f, .3f, .46f, .04f), kWhite);
    cv.fill(cv.roundRect(-.3f, .38f, -.08f, .46f, .04f), withAlpha(kWhite, .45f));
    return cv.image;
}

Image fingerDrag() {
    Canvas cv(2.6f, 2.2f);
    // The floating joystick where the finger went down, and the drag that moves its knob.
    const Vec2 base{-.45f, -.25f}, knob{.35f, .25f};
    cv.fill(cv.ring(base, .75f, .06f), withAlpha(kCyan, .55f));
    cv.fill(cv.line(base, knob, .05f), withAlpha(kCyan, .35f));
    cv.halo(cv.circle(knob, .3f), .08f, withAlpha(kCyan, .6f));
    cv.fill(cv.circle(knob, .3f), withAlpha(kCyan, .55f));
    // An arrow head pointing the way of the drag.
    cv.fill(cv.polygon({{.95f, .62f}, {.62f, .62f}, {.95f, .29f}}), kIce);
    cv.fill(cv.line({.62f, .3f}, {.93f, .6f}, .06f), kIce);
    // The fingertip on the knob: a rounded finger coming up from below.
    Mask finger = cv.roundRect(.2f, -1.05f, .56f, .35f, .18f);
    cv.fill(finger, hexRgb(0xf2c9a8));
    cv.fill(cv.roundRect(.27f, .05f, .49f, .3f, .09f), hexRgb(0xfbe3d0));
    cv.fill(Mask::roundRectOutline(cv.box(.2f, -1.05f, .56f, .35f), px(.18f), px(.03f)), hexRgb(0x8a5a3c));
    return cv.image;
}

Image controlsButton() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    // A small pad in the face.
    Mask body = cv.roundRect(-.24f, -.04f, .24f, .12f, .07f);
    body.unite(cv.circle({-.17f, -.07f}, .09f));
    body.unite(cv.circle({.17f, -.07f}, .09f));
    cv.fill(body, kIconColour);
    cv.fill(cv.roundRect(-.2f, .02f, -.1f, .06f, .01f), hexRgb(0x0c1230));
    cv.fill(cv.roundRect(-.17f, -.01f, -.13f, .09f, .01f), hexRgb(0x0c1230));
    cv.fill(cv.circle({.15f, .06f}, .025f), hexRgb(0x0c1230));
    cv.fill(cv.circle({.2f, .01f}, .025f), hexRgb(0x0c1230));
    return cv.image;
}

// ---- Everything, by name -----------------------------------------------------------------------------

Image appIcon(int size, float shipShare) {
    size = std::max(1, size);
    Image out = starfield(Backdrop::Menu).scaled(size, size);
    Image ship = playerShip();
    // A soft light behind the ship, so that it stands out on a launcher of any colour.
    ship.glow(ship.width() * .08f, hexRgb(0x38f4ff, 150), 1.2f);
    int side = std::max(1, int(size * shipShare + .5f));
    float k = float(side) / float(std::max(ship.width(), ship.height()));
    Image s =
        ship.scaled(std::max(1, int(ship.width() * k + .5f)), std::max(1, int(ship.height() * k + .5f)));
    out.draw(s, (size - s.width()) / 2, (size - s.height()) / 2);
    return out;
}

Image quarterTurn(const Image& img, bool clockwise) {
    Image out(img.height(), img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            int nx = clockwise ? img.height() - 1 - y : y;
            int ny = clockwise ? x : img.width() - 1 - x;
            out.setPixel(nx, ny, img.pixel(x, y));
        }
    return out;
}

namespace {
std::vector<Image> turned(std::vector<Image> frames, bool clockwise) {
    for (Image& f : frames) f = quarterTurn(f, clockwise);
    return frames;
}
}  // namespace

PixelDensity::PixelDensity(float pixelsPerUnit) : previous_(density) {
    density = pixelsPerUnit > 0.f ? pixelsPerUnit : kPixelsPerUnit;
}
PixelDensity::~PixelDensity() {
    density = previous_;
}
float pixelDensity() {
    return density;
}

std::vector<SpriteSet> catalogue(float worldPixelsPerUnit, const std::function<bool(const char*)>& wanted) {
    std::vector<SpriteSet> all;
    std::optional<PixelDensity> scope;
    scope.emplace(worldPixelsPerUnit);
    // Each set is painted only when it is wanted.
    auto one = [&](const char* name, const auto& paint) {
        if (!wanted || wanted(name)) all.push_back({name, {paint()}, false, density});
    };
    auto many = [&](const char* name, const auto& paint) {
        if (!wanted || wanted(name)) all.push_back({name, paint(), false, density});
    };
    one("playerShip", [] { return playerShip(); });
    many("engineFlameIdle", [] { return engineFlameIdle(); });
    many("engineFlameMoving", [] { return engineFlameMoving(); });
    // The flame is lit turned by 90 degrees, the main gun's bullets fly turned by 90 and enemy
    // shots by -90: their pictures lie on their side.
    many("engineFlameIdleAcross", [] { return turned(engineFlameIdle(), true); });
    many("engineFlameMovingAcross", [] { return turned(engineFlameMoving(), true); });
    one("playerBulletAcross", [] { return quarterTurn(playerBullet(), true); });
    one("enemyShotAcross", [] { return quarterTurn(enemyShot(), false); });
    one("sideDrone", [] { return sideDrone(); });
    one("followDrone", [] { return followDrone(); });
    one("playerBullet", [] { return playerBullet(); });
    many("playerBulletHit", [] { return playerBulletHit(); });
    one("droneShot", [] { return droneShot(); });
    one("homingShot", [] { return homingShot(); });
    one("enemyShot", [] { return enemyShot(); });
    many("enemyShotHit", [] { return enemyShotHit(); });
    many("enemyShip", [] {
        std::vector<Image> enemies;
        for (int i = 0; i < kEnemyShipVariants; ++i) enemies.push_back(enemyShip(i));
        return enemies;
    });
    many("asteroid", [] {
        std::vector<Image> rocks;
        for (int i = 0; i < kAsteroidVariants; ++i) rocks.push_back(asteroid(i));
        return rocks;
    });
    one("bonusObject", [] { return bonusObject(); });
    one("bonusSparkle", [] { return bonusSparkle(); });
    one("healPickup", [] { return healPickup(); });
    one("healEffect", [] { return healEffect(); });
    many("explosion", [] { return explosion(); });
    one("spark", [] { return spark(); });
    many("debris", [] { return debris(); });
    one("blastGlow", [] { return blastGlow(); });
    many("laserStart", [] { return laserStart(); });
    one("laserMiddle", [] { return laserMiddle(); });
    many("laserEnd", [] { return laserEnd(); });
    one("joystickBase", [] { return joystickBase(); });
    one("joystickKnob", [] { return joystickKnob(); });
    // The interface from here on.
    scope.reset();
    scope.emplace(kPixelsPerUnit);
    for (const StarfieldSet& field : kStarfields)
        if (!wanted || wanted(field.name))
            all.push_back({field.name, {starfield(field.kind)}, true, kPixelsPerUnit});
    one("barFrame", [] { return barFrame(); });
    one("barFill", [] { return barFill(); });
    one("chargeFill", [] { return chargeFill(); });
    one("specialButton", [] { return specialButton(); });
    one("pauseButtonPlaying", [] { return pauseButtonPlaying(); });
    one("pauseButtonPaused", [] { return pauseButtonPaused(); });
    one("soundOn", [] { return soundOn(); });
    one("soundOff", [] { return soundOff(); });
    one("fxOn", [] { return fxOn(); });
    one("fxOff", [] { return fxOff(); });
    one("shakeOn", [] { return shakeOn(); });
    one("shakeOff", [] { return shakeOff(); });
    one("buttonBackground", [] { return buttonBackground(); });
    one("achievementPlate", [] { return achievementPlate(); });
    one("achievementNotice", [] { return achievementNotice(); });
    one("iconLock", [] { return iconLock(); });
    one("iconBronze", [] { return iconBronze(); });
    one("iconPrata", [] { return iconPrata(); });
    one("iconOuro", [] { return iconOuro(); });
    one("iconPlatina", [] { return iconPlatina(); });
    one("shopCircle", [] { return shopCircle(); });
    one("dialogPanel", [] { return dialogPanel(); });
    one("upgradeHp", [] { return upgradeHp(); });
    one("upgradeDano", [] { return upgradeDano(); });
    one("buyButton", [] { return buyButton(); });
    one("watchAdButton", [] { return watchAdButton(); });
    one("keyCap", [] { return keyCap(); });
    one("keyCapWide", [] { return keyCapWide(); });
    one("gamepadOutline", [] { return gamepadOutline(); });
    one("fingerDrag", [] { return fingerDrag(); });
    one("controlsButton", [] { return controlsButton(); });
    return all;
}

}  // namespace aw::art
