// The bars round the logical screen when the target has another shape: filled with the scene's
// backdrop, or covered by what dims the whole screen.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/render/drawing_internal.h"

namespace platform {

using drawing::channel;
using drawing::drawCells;

namespace {

// Where SDL's logical size puts the screen on the target, when bars are left round it (a window of
// another shape than the logical screen: a desktop's full screen, a phone's page): scaled by the
// smaller ratio, its size rounded down, centred on whole pixels, as SDL places it.
struct Letterbox {
    int logicalW, logicalH, outW, outH;
    float scale;
    int barX, barY, screenW, screenH;
};
std::optional<Letterbox> letterbox(SDL_Renderer* target) {
    Letterbox b{};
    SDL_RenderGetLogicalSize(target, &b.logicalW, &b.logicalH);
    if (b.logicalW <= 0 || b.logicalH <= 0 || SDL_GetRendererOutputSize(target, &b.outW, &b.outH) != 0)
        return std::nullopt;
    float scaleY = 1.f;
    SDL_RenderGetScale(target, &b.scale, &scaleY);
    if (!(b.scale > 0.f)) return std::nullopt;
    b.screenW = std::min(b.outW, static_cast<int>(std::floor(static_cast<double>(b.logicalW) * b.scale)));
    b.screenH = std::min(b.outH, static_cast<int>(std::floor(static_cast<double>(b.logicalH) * b.scale)));
    b.barX = (b.outW - b.screenW) / 2, b.barY = (b.outH - b.screenH) / 2;
    if (b.barX <= 0 && b.barY <= 0) return std::nullopt;
    return b;
}

// Draws over the whole target, the bars included, in logical pixels from the target's corner
// (the screen's corner lies at `origin`), then puts the letterboxed screen back exactly as it was.
template <class Draw>
void acrossTheBars(SDL_Renderer* target, const Letterbox& b, Draw draw) {
    if (SDL_RenderSetViewport(target, nullptr) != 0) return (void)sdlFailed("SDL_RenderSetViewport");
    draw(SDL_FPoint{static_cast<float>(b.barX) / b.scale, static_cast<float>(b.barY) / b.scale},
         static_cast<float>(b.outW) / b.scale, static_cast<float>(b.outH) / b.scale);
    if (SDL_RenderSetLogicalSize(target, b.logicalW, b.logicalH) != 0) sdlFailed("SDL_RenderSetLogicalSize");
}

}  // namespace

// The bars show the scene's backdrop going on past the screen's edges: one picture with the
// screen, scrolling with it. Each bar overlaps the screen's edge a little (the screen is drawn
// over it next).
void drawing::fillBars(SDL_Renderer* target, const Camera& camera, const BackgroundQuad& backdrop) {
    std::optional<Letterbox> box = letterbox(target);
    if (!box) return;
    acrossTheBars(target, *box, [&](SDL_FPoint origin, float w, float h) {
        const float farX = static_cast<float>(box->barX + box->screenW) / box->scale - 1.f;
        const float farY = static_cast<float>(box->barY + box->screenH) / box->scale - 1.f;
        if (box->barX > 0) {
            drawCells(target, camera, backdrop, origin, {0.f, 0.f, origin.x + 1.f, h}, true);
            drawCells(target, camera, backdrop, origin, {farX, 0.f, w, h}, true);
        }
        if (box->barY > 0) {
            drawCells(target, camera, backdrop, origin, {0.f, 0.f, w, origin.y + 1.f}, true);
            drawCells(target, camera, backdrop, origin, {0.f, farY, w, h}, true);
        }
    });
}

void fillWholeTarget(SDL_Renderer* target, Color color) {
    if (!target || channel(color.a) == 0) return;
    if (SDL_SetRenderDrawColor(target, channel(color.r), channel(color.g), channel(color.b),
                               channel(color.a)) != 0)
        sdlFailed("SDL_SetRenderDrawColor");
    std::optional<Letterbox> box = letterbox(target);
    if (!box) {
        if (SDL_RenderFillRect(target, nullptr) != 0) sdlFailed("SDL_RenderFillRect");
        return;
    }
    acrossTheBars(target, *box, [&](SDL_FPoint, float w, float h) {
        SDL_FRect all{0.f, 0.f, w, h};
        if (SDL_RenderFillRectF(target, &all) != 0) sdlFailed("SDL_RenderFillRectF");
    });
}

}  // namespace platform
