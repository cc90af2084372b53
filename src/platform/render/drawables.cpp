// What the camera draws: sprites and the scrolling background quad.
#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/core/drawn_pose.h"
#include "platform/input/input.h"
#include "platform/render/drawing_internal.h"

namespace platform {

using drawing::channel;
using drawing::PixelBox;
using drawing::textureAtSize;
using drawing::toPixels;

namespace {
uint64_t nextDrawableSerial = 1;
}  // namespace

std::vector<Drawable*>& drawing::drawables() {
    static std::vector<Drawable*> all;  // in creation order
    return all;
}

SDL_FPoint drawing::toPixels(const Camera& camera, Vec2 world, const Drawable& d) {
    Vec3 c = camera.transform().position();
    if (!d.steady) world = world + camera.drawOffset;
    float ppu = camera.pixelsPerUnit();
    return {(world.x - c.x) * ppu + Screen::width() * .5f, Screen::height() * .5f - (world.y - c.y) * ppu};
}

Drawable::Drawable() : serial_(nextDrawableSerial++) {
    drawing::drawables().push_back(this);
}

Drawable::~Drawable() {
    auto& all = drawing::drawables();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Bounds SpriteRenderer::bounds() const {
    const Transform& t = transform();
    Vec3 p = t.position();
    if (!sprite) return {p.xy(), {}};
    Vec3 s = t.lossyScale();
    float hx = sprite.size.x * std::fabs(s.x) * .5f, hy = sprite.size.y * std::fabs(s.y) * .5f;
    float r = t.rotation() * kDegToRad, c = std::fabs(std::cos(r)), sn = std::fabs(std::sin(r));
    return {p.xy(), {c * hx + sn * hy, sn * hx + c * hy}};
}

void SpriteRenderer::render(SDL_Renderer* target, const Camera& camera) const {
    if (channel(color.a) == 0) return;  // clear: nothing to draw
    SDL_Texture* tex = Textures::texture(target, sprite.key);
    if (!tex) return;
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    float ppu = camera.pixelsPerUnit();
    float w = sprite.size.x * std::fabs(s.x) * ppu, h = sprite.size.y * std::fabs(s.y) * ppu;
    if (!(w > 0.f && h > 0.f)) return;
    // A sprite painted at the size it is drawn at is copied pixel for pixel: rounding errors of
    // the size must not turn that into a (slower, blurring) stretch.
    auto snap = [](float v) {
        float r = std::round(v);
        return std::fabs(v - r) < 1e-3f ? r : v;
    };
    w = snap(w), h = snap(h);
    // Between physics steps moving things are drawn along their motion (drawn_pose.h).
    SDL_FPoint centre = toPixels(camera, DrawnPose::position(t).xy(), *this);
    SDL_FRect dst{centre.x - w * .5f, centre.y - h * .5f, w, h};
    int flip = SDL_FLIP_NONE;
    if (flipX != (s.x < 0.f)) flip |= SDL_FLIP_HORIZONTAL;
    if (flipY != (s.y < 0.f)) flip |= SDL_FLIP_VERTICAL;
    if (SDL_SetTextureColorMod(tex, channel(color.r), channel(color.g), channel(color.b)) != 0 ||
        SDL_SetTextureAlphaMod(tex, channel(color.a)) != 0)
        sdlFailed("tinting \"" + sprite.key + "\"");
    // SDL turns clockwise on its y-down surface; the world's angles turn counter-clockwise.
    if (SDL_RenderCopyExF(target, tex, nullptr, &dst, -static_cast<double>(DrawnPose::rotation(t)), nullptr,
                          static_cast<SDL_RendererFlip>(flip)) != 0)
        sdlFailed("SDL_RenderCopyExF");
}

constexpr int kMostCells = 64;  // copies of a background's picture drawn per axis

Bounds BackgroundQuad::bounds() const {
    const Transform& t = transform();
    Vec3 s = t.lossyScale();
    return {t.position().xy(), {size.x * std::fabs(s.x) * .5f, size.y * std::fabs(s.y) * .5f}};
}

bool BackgroundQuad::covers(const Rect& view) const {
    Bounds b = bounds();
    Vec2 lo = b.min(), hi = b.max();
    return hasContent() && tiling.x > 0.f && tiling.y > 0.f && tiling.x <= kMostCells &&
           tiling.y <= kMostCells && channel(color.a) == 255 && lo.x <= view.x && lo.y <= view.y &&
           hi.x >= view.x + view.w && hi.y >= view.y + view.h && Textures::opaque(texture);
}

// Draws the repeats of the quad's picture that meet `region`, clipped to it, each a whole copy:
// plain copies cost what the pixels on screen cost, in every renderer. The texture coordinates
// run from the offset (wrapped into [0, 1)) at the quad's left and bottom edges, and go on past
// them. `origin`: where the logical screen's top-left corner lies on the surface.
void drawing::drawCells(SDL_Renderer* target, const Camera& camera, const BackgroundQuad& q,
                        SDL_FPoint origin, PixelBox region, bool clip) {
    Bounds b = q.bounds();
    if (!(b.extents.x > 0.f && b.extents.y > 0.f && q.tiling.x > 0.f && q.tiling.y > 0.f)) return;
    SDL_FPoint lo = toPixels(camera, b.min(), q), hi = toPixels(camera, b.max(), q);  // hi is the top
    lo.x += origin.x, lo.y += origin.y, hi.x += origin.x, hi.y += origin.y;
    float width = hi.x - lo.x, height = lo.y - hi.y;
    // The picture at the size a cell is drawn at on the target's pixels, so that every copy is
    // pixel for pixel.
    float scale = Textures::pixelScale();
    SDL_Texture* tex =
        textureAtSize(target, q.texture, static_cast<int>(std::lround(width / q.tiling.x * scale)),
                      static_cast<int>(std::lround(height / q.tiling.y * scale)));
    if (!tex) return;
    const Color color = q.color;
    if (SDL_SetTextureColorMod(tex, channel(color.r), channel(color.g), channel(color.b)) != 0 ||
        SDL_SetTextureAlphaMod(tex, channel(color.a)) != 0)
        sdlFailed("tinting \"" + q.texture + "\"");
    // An opaque picture drawn without transparency covers what is under it: copied without
    // blending, the same pixels cost no read of the target.
    const bool cover = channel(color.a) == 255 && Textures::opaque(q.texture);
    if (cover && SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE) != 0) sdlFailed("SDL_SetTextureBlendMode");

    float cellW = width / q.tiling.x, cellH = height / q.tiling.y;
    float u0 = q.textureOffset.x - std::floor(q.textureOffset.x);
    float v0 = q.textureOffset.y - std::floor(q.textureOffset.y);
    if (clip) {
        SDL_Rect box{static_cast<int>(std::floor(region.left)), static_cast<int>(std::floor(region.top)),
                     static_cast<int>(std::ceil(region.right) - std::floor(region.left)),
                     static_cast<int>(std::ceil(region.bottom) - std::floor(region.top))};
        if (SDL_RenderSetClipRect(target, &box) != 0) sdlFailed("SDL_RenderSetClipRect");
    }
    // Cell j spans x from lo.x + (j - u0) cellW; cell k (v grows up the screen, the picture's
    // bottom row at v = k) spans y up from lo.y - (k - v0) cellH.
    const int firstJ = static_cast<int>(std::floor((region.left - lo.x) / cellW + u0));
    const int firstK = static_cast<int>(std::floor((lo.y - region.bottom) / cellH + v0));
    for (int j = firstJ;
         j < firstJ + kMostCells && lo.x + (static_cast<float>(j) - u0) * cellW < region.right; ++j) {
        float x = lo.x + (static_cast<float>(j) - u0) * cellW;
        for (int k = firstK;
             k < firstK + kMostCells && lo.y - (static_cast<float>(k) - v0) * cellH > region.top; ++k) {
            // Edges on whole pixels, so that neighbouring copies neither overlap nor leave a seam.
            float bottom = std::round(lo.y - (static_cast<float>(k) - v0) * cellH);
            float top = std::round(lo.y - (static_cast<float>(k + 1) - v0) * cellH);
            float left = std::round(x), right = std::round(x + cellW);
            SDL_FRect dst{left, top, right - left, bottom - top};
            if (SDL_RenderCopyF(target, tex, nullptr, &dst) != 0) sdlFailed("SDL_RenderCopyF");
        }
    }
    if (clip && SDL_RenderSetClipRect(target, nullptr) != 0) sdlFailed("SDL_RenderSetClipRect");
    if (cover && SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND) != 0) sdlFailed("SDL_SetTextureBlendMode");
}

void BackgroundQuad::render(SDL_Renderer* target, const Camera& camera) const {
    if (channel(color.a) == 0) return;  // clear: nothing to draw
    // The quad's own rectangle on the logical screen; clipped when it does not cover the screen.
    Bounds b = bounds();
    SDL_FPoint lo = toPixels(camera, b.min(), *this), hi = toPixels(camera, b.max(), *this);
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    bool clip =
        std::floor(lo.x) > 0.f || std::floor(hi.y) > 0.f || std::ceil(hi.x) < sw || std::ceil(lo.y) < sh;
    PixelBox region{std::max(lo.x, 0.f), std::max(hi.y, 0.f), std::min(hi.x, sw), std::min(lo.y, sh)};
    drawing::drawCells(target, camera, *this, {0.f, 0.f}, region, clip);
}

}  // namespace platform
