#pragma once
// An offscreen RGBA surface with SDL's software renderer on it, cleared to black, for tests that
// draw and then read pixels back.
#include <SDL.h>

#include <array>
#include <cstring>

struct SoftwareSurface {
    explicit SoftwareSurface(int w = 450, int h = 800) {
        surface = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
        if (surface) renderer = SDL_CreateSoftwareRenderer(surface);
        clear(0, 0, 0);
    }
    ~SoftwareSurface() {
        if (renderer) SDL_DestroyRenderer(renderer);
        if (surface) SDL_FreeSurface(surface);
    }
    SoftwareSurface(const SoftwareSurface&) = delete;
    SoftwareSurface& operator=(const SoftwareSurface&) = delete;

    bool ready() const { return surface && renderer; }
    void clear(Uint8 r, Uint8 g, Uint8 b) {
        if (!renderer) return;
        SDL_SetRenderDrawColor(renderer, r, g, b, 255);
        SDL_RenderClear(renderer);
    }
    // Red, green and blue of the pixel at (x, y), counted from the top-left corner.
    std::array<int, 3> pixel(int x, int y) const {
        Uint8 c[4];
        std::memcpy(c, static_cast<const Uint8*>(surface->pixels) + y * surface->pitch + x * 4, 4);
        return {c[0], c[1], c[2]};
    }

    SDL_Surface* surface = nullptr;
    SDL_Renderer* renderer = nullptr;
};
