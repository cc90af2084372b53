#pragma once
// Writes a painted picture to a PNG file, or to a JPEG one when the name ends in ".jpg", for the
// build-time painters of the game's icons and pictures. Says why on stderr when it cannot.
#include <SDL.h>
#include <SDL_image.h>

#include <cstdio>
#include <string>

#include "platform/render/paint.h"

namespace aw::tools {

inline bool savePicture(const platform::Image& img, const std::string& path) {
    SDL_Surface* surf =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<platform::Rgba*>(img.data()), img.width(), img.height(),
                                           32, img.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    // SDL2_image's JPEG writer has three qualities; the middle one (below 66) halves a starfield.
    int rc = jpeg ? IMG_SaveJPG(surf, path.c_str(), 60) : IMG_SavePNG(surf, path.c_str());
    SDL_FreeSurface(surf);
    if (rc != 0) {
        std::fprintf(stderr, "cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

}  // namespace aw::tools
