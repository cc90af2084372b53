#pragma once
// What the files of the world's drawing share among themselves (not for the game): the one-line
// error log, the list of drawables, the resampled backdrop pictures, the backdrop's cells, the bars
// round a letterboxed screen and the PNG writer.
#include <SDL.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/render/render.h"

namespace platform::drawing {

// Each distinct error line is logged once; a bounded set, so a flood cannot grow without end.
void logOnce(const std::string& line);

inline Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// Every drawable, in creation order (drawables.cpp).
std::vector<Drawable*>& drawables();

// World point to the drawing surface's pixels (origin top-left, y down), moved by the camera's
// drawOffset unless the drawable is steady.
SDL_FPoint toPixels(const Camera& camera, Vec2 world, const Drawable& d);

// The picture of `key` resampled once to w x h pixels (textures.cpp).
SDL_Texture* textureAtSize(SDL_Renderer* renderer, const std::string& key, int w, int h);

// Pixels of the drawing surface: origin top-left, y down.
struct PixelBox {
    float left, top, right, bottom;
};

// The repeats of a background quad's picture that meet `region` (drawables.cpp).
void drawCells(SDL_Renderer* target, const Camera& camera, const BackgroundQuad& q, SDL_FPoint origin,
               PixelBox region, bool clip);

// The bars round a letterboxed screen show the scene's backdrop (letterbox.cpp).
void fillBars(SDL_Renderer* target, const Camera& camera, const BackgroundQuad& backdrop);

// Writes `surface` as a PNG; false (and an error logged) on failure (screenshots.cpp).
bool savePng(SDL_Surface* surface, const std::string& path);

}  // namespace platform::drawing
