// Screenshots: the drawn frame written as a PNG.
#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <png.h>
#endif

#include "platform/core/loaded_library.h"
#include "platform/input/input.h"
#include "platform/io/log.h"
#include "platform/render/drawing_internal.h"

namespace platform {

using drawing::savePng;

#ifndef __EMSCRIPTEN__
namespace {
// libpng's two calls a screenshot makes. The library is loaded at the first screenshot, not when
// the program starts: most runs take none.
struct PngLibrary {
    decltype(&png_image_write_to_file) writeToFile = nullptr;
    decltype(&png_image_free) free = nullptr;
};

constexpr const char* kPngLibrary = "libpng16.so.16";

// The function-local static runs the load on the first call only; later calls get the stored
// result, whether or not the lookups succeeded.
const LoadedCalls<PngLibrary>& pngLibrary() {
    static const LoadedCalls<PngLibrary> loaded =
        loadCalls<PngLibrary>(kPngLibrary, [](void* library, PngLibrary& c, std::string& f) {
            bool all = findCall(library, kPngLibrary, "png_image_write_to_file", c.writeToFile, f);
            // The second lookup stands to the left of `&& all`, so it runs even when the first one
            // failed.
            return findCall(library, kPngLibrary, "png_image_free", c.free, f) && all;
        });
    return loaded;
}
}  // namespace
#endif

// Writes one surface to one path and logs its own failures, so callers only combine the returned
// flags.
bool drawing::savePng(SDL_Surface* surface, const std::string& path) {
#ifdef __EMSCRIPTEN__
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        log::error("screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    return true;
#else
    // libpng alone, so that the game does not load a picture library for every kind of picture.
    std::string failure;
    const PngLibrary* png = pngLibrary().get(failure);
    if (!png) {
        log::error("screenshot " + path + ": cannot load libpng: " + failure);
        return false;
    }
    // PNG_FORMAT_RGBA wants the bytes in memory as R, G, B, A, which RGBA32 means on either byte
    // order. The conversion makes a new surface, so the caller's is left as it was.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        log::error("screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    // libpng requires this struct zeroed and its version set before the first call on it.
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_RGBA;
    // libpng returns nonzero for success, SDL zero. The pitch is passed as the row stride, so
    // padded rows are written correctly.
    const bool ok = SDL_LockSurface(rgba) == 0 &&
                    png->writeToFile(&image, path.c_str(), 0, rgba->pixels, rgba->pitch, nullptr) != 0;
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    // libpng's message stays empty when the lock failed and the write was never tried; SDL's error
    // is reported then.
    if (!ok) log::error("screenshot " + path + ": " + (image.message[0] ? image.message : SDL_GetError()));
    png->free(&image);
    return ok;
#endif
}

// Only queues the path. The next draw() takes the whole queue, which also makes that frame due,
// and writes one frame to every queued path.
void Renderer::captureNextFrame(const std::string& pngPath) {
    captures_.push_back(pngPath);
}

bool Renderer::renderAndCapture(const std::vector<std::string>& paths) {
    if (frame_) {
        // Headless: the software renderer draws straight onto the frame surface.
        renderFrame();
        bool ok = true;
        // savePng comes first in the expression, so one path failing does not keep the later ones
        // from being written.
        for (auto& path : paths) ok = savePng(frame_, path) && ok;
        return ok;
    }
    // A window: the frame is drawn at the logical size into a texture, read back, then shown.
    int w = Screen::width(), h = Screen::height();
    // Sized by the logical screen, not the window: a 900 x 1600 window over a 450 x 800 screen
    // still gives a 450 x 800 picture.
    SDL_Texture* tex = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex || SDL_SetRenderTarget(target_, tex) != 0) {
        sdlFailed("screenshot render target");
        if (tex) SDL_DestroyTexture(tex);
        // The frame still has to reach the window, so it is drawn there directly, without a
        // picture.
        renderFrame();
        return false;
    }
    renderFrame();
    bool ok = true;
    SDL_Surface* shot = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888);
    if (!shot) {
        ok = sdlFailed("SDL_CreateRGBSurfaceWithFormat");
    } else if (SDL_RenderReadPixels(target_, nullptr, SDL_PIXELFORMAT_ARGB8888, shot->pixels, shot->pitch) !=
               0) {
        // A failed read only skips the writing below; the frame is still shown.
        ok = sdlFailed("SDL_RenderReadPixels");
    }
    // The pixels must be read before this, while the texture is the current target, and the copy
    // below needs the window back as target.
    if (SDL_SetRenderTarget(target_, nullptr) != 0) sdlFailed("SDL_SetRenderTarget");
    if (SDL_SetRenderDrawColor(target_, 0, 0, 0, 255) != 0 || SDL_RenderClear(target_) != 0 ||
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE) != 0 ||
        SDL_RenderCopy(target_, tex, nullptr, nullptr) != 0)
        sdlFailed("showing the captured frame");
    // `shot` is not null here, since a failed creation has cleared `ok`.
    if (ok)
        for (auto& path : paths) ok = savePng(shot, path) && ok;
    SDL_FreeSurface(shot);
    SDL_DestroyTexture(tex);
    return ok;
}

// Draws at once, without the visibility pass and without counting in framesDrawn_.
bool Renderer::captureNow(const std::string& pngPath) {
    if (!target_) {
        log::error("screenshot " + pngPath + ": nothing is drawn in this run");
        ++failedCaptures_;
        return false;
    }
    bool ok = renderAndCapture({pngPath});
    if (!ok) ++failedCaptures_;
    return ok;
}

}  // namespace platform
