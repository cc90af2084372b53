// The tiling starfields behind the scenes.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "art/art.h"
#include "art/canvas.h"

namespace aw::art {

namespace {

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

}  // namespace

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

}  // namespace aw::art
