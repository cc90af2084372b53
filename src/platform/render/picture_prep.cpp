/*
 * Works on straight-alpha RGBA pixels: spreads the colour of visible pixels into the clear ones
 * beside them, finds out whether a picture has clear pixels, and resamples a picture with linear
 * filtering. The functions share no state, read w * h tightly packed row-major pixels and leave
 * the caller's buffer unchanged.
 */
#include "platform/render/picture_prep.h"

#include <SDL.h>

#include <algorithm>
#include <cstring>

namespace platform {

// Plain pointers in the loops over every pixel: the phone build, compiled for size, would
// otherwise call a vector's operator[] per lookup.
std::vector<Rgba> bleedEdges(const Rgba* pixels, int w, int h) {
    std::vector<Rgba> out(pixels, pixels + size_t(w) * size_t(h));
    std::vector<uint8_t> knownPixels(out.size());
    Rgba* px = out.data();
    uint8_t* known = knownPixels.data();
    for (size_t i = 0; i < out.size(); ++i) known[i] = px[i].a > 0;
    // Each pass reaches one pixel further, so colour spreads two pixels out. Linear filtering
    // mixes in the colour of clear neighbours, which would otherwise tint the edges.
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<size_t> filled;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                size_t i = size_t(y) * size_t(w) + size_t(x);
                if (known[i]) continue;
                int r = 0, g = 0, b = 0, n = 0;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        int nx = x + dx, ny = y + dy;
                        if ((dx == 0 && dy == 0) || nx < 0 || ny < 0 || nx >= w || ny >= h) continue;
                        size_t j = size_t(ny) * size_t(w) + size_t(nx);
                        if (!known[j]) continue;
                        r += px[j].r, g += px[j].g, b += px[j].b, ++n;
                    }
                if (n == 0) continue;
                // Alpha stays 0, so the pixel remains invisible; red values 200 and 101 average to
                // 150.
                px[i] = {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 0};
                filled.push_back(i);
            }
        if (filled.empty()) break;
        // Marked only after the full scan, so that a pass never builds on its own results and scan
        // order doesn't matter.
        for (size_t i : filled) known[i] = 1;
    }
    return out;
}

bool hasClearPixels(const Rgba* pixels, int w, int h) {
    return std::any_of(pixels, pixels + size_t(w) * size_t(h), [](const Rgba& c) { return c.a == 0; });
}

// Both surfaces borrow their pixels, so SDL writes straight into `out` and freeing them leaves the
// pixels alone. Any failure gives an empty Image.
Image resampledLinear(const Rgba* pixels, int w, int h, int toW, int toH) {
    Image out(toW, toH);
    SDL_Surface* src = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(pixels), w, h, 32, w * 4,
                                                          SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* dst =
        SDL_CreateRGBSurfaceWithFormatFrom(out.data(), toW, toH, 32, toW * 4, SDL_PIXELFORMAT_RGBA32);
    bool ok = src && dst && SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0;
    if (src) SDL_FreeSurface(src);
    if (dst) SDL_FreeSurface(dst);
    return ok ? out : Image();
}

}  // namespace platform
