#include "platform/render/render.h"

#include <SDL.h>
#ifdef __EMSCRIPTEN__
#include <SDL_image.h>
#else
#include <png.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <set>
#include <unordered_map>

#include "platform/core/drawn_pose.h"
#include "platform/input/input.h"
#include "platform/io/log.h"

namespace platform {

namespace {

// Each distinct error line is logged once; a bounded set, so a flood cannot grow without end.
void logOnce(const std::string& line) {
    static std::set<std::string> seen;
    if (seen.size() < 500 && seen.insert(line).second) log::error(line);
}

Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

std::vector<Camera*>& cameras() {
    static std::vector<Camera*> all;
    return all;
}

std::vector<Drawable*>& drawables() {
    static std::vector<Drawable*> all;  // in creation order
    return all;
}
uint64_t nextDrawableSerial = 1;

Renderer* currentRenderer = nullptr;

// Destroyed (or on an object that is destroyed) this frame: freed at the end of the frame and not
// drawn any more.
bool goingAway(const Component& c) {
    if (c.destroyed()) return true;
    for (const GameObject* o = &c.gameObject(); o; o = o->transform().parent())
        if (o->destroyRequested()) return true;
    return false;
}

bool overlaps(const Bounds& b, const Rect& view) {
    Vec2 lo = b.min(), hi = b.max();
    return hi.x >= view.x && lo.x <= view.x + view.w && hi.y >= view.y && lo.y <= view.y + view.h;
}

bool seenBy(const Drawable& d, const Rect& view) {
    return d.isActiveAndEnabled() && !goingAway(d) && d.hasContent() && overlaps(d.bounds(), view);
}

// World point to the drawing surface's pixels (origin top-left, y down), moved by the camera's
// drawOffset unless the drawable is steady.
SDL_FPoint toPixels(const Camera& camera, Vec2 world, const Drawable& d) {
    Vec3 c = camera.transform().position();
    if (!d.steady) world = world + camera.drawOffset;
    float ppu = camera.pixelsPerUnit();
    return {(world.x - c.x) * ppu + Screen::width() * .5f, Screen::height() * .5f - (world.y - c.y) * ppu};
}

// ---- textures ----------------------------------------------------------------------------

struct TextureEntry {
    Image image;
    const Rgba* borrowed = nullptr;  // pixels not copied in yet (see Textures::addBorrowed)
    std::function<Image()> paint;    // pixels not painted yet (see Textures::addPainted)
    int width = 0, height = 0;
    float pixelsPerUnit = 100.f;
    uint64_t version = 0;
    int opaque = -1;  // every pixel has full alpha (1), not (0), not looked at yet (-1)

    const Image& pixels(const std::string& key) {
        if (borrowed) {
            image = Image(width, height);
            std::memcpy(image.data(), borrowed, size_t(width) * size_t(height) * sizeof(Rgba));
            borrowed = nullptr;
        }
        if (paint) {
            std::function<Image()> painter = std::move(paint);
            paint = nullptr;
            image = painter();
            if (image.width() != width || image.height() != height) {
                logOnce("the picture \"" + key + "\" was painted at " + std::to_string(image.width()) +
                        " x " + std::to_string(image.height()) + " pixels, not the " + std::to_string(width) +
                        " x " + std::to_string(height) + " it was registered with");
                image = Image();
            }
        }
        return image;
    }
    bool isOpaque(const std::string& key) {
        if (opaque < 0) {
            const Image& px = pixels(key);
            const Rgba* p = px.data();
            const size_t n = size_t(px.width()) * size_t(px.height());
            opaque = n > 0 && std::all_of(p, p + n, [](const Rgba& c) { return c.a == 255; });
        }
        return opaque == 1;
    }
};
struct Upload {
    SDL_Texture* texture = nullptr;
    uint64_t version = 0;
};

std::unordered_map<std::string, TextureEntry>& entries() {
    static std::unordered_map<std::string, TextureEntry> all;
    return all;
}
std::unordered_map<SDL_Renderer*, std::unordered_map<std::string, Upload>>& uploads() {
    static std::unordered_map<SDL_Renderer*, std::unordered_map<std::string, Upload>> all;
    return all;
}
// Pictures resampled to the one size they are drawn at (see textureAtSize).
std::unordered_map<SDL_Renderer*, std::unordered_map<std::string, Upload>>& resampledUploads() {
    static std::unordered_map<SDL_Renderer*, std::unordered_map<std::string, Upload>> all;
    return all;
}
uint64_t nextTextureVersion = 1;

// The pixels to upload: fully transparent pixels next to visible ones take their neighbours'
// colour (alpha stays 0), so that filtering at a sprite's edge blends towards the edge's own colour
// rather than towards black. Plain pointers in the loops over every pixel: the phone build,
// compiled for size, would otherwise call a vector's operator[] per lookup.
std::vector<Rgba> bleedEdges(const Image& image) {
    int w = image.width(), h = image.height();
    std::vector<Rgba> out(image.data(), image.data() + size_t(w) * size_t(h));
    std::vector<uint8_t> knownPixels(out.size());
    Rgba* px = out.data();
    uint8_t* known = knownPixels.data();
    for (size_t i = 0; i < out.size(); ++i) known[i] = px[i].a > 0;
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
                px[i] = {uint8_t(r / n), uint8_t(g / n), uint8_t(b / n), 0};
                filled.push_back(i);
            }
        if (filled.empty()) break;
        for (size_t i : filled) known[i] = 1;
    }
    return out;
}

// Whether any pixel is fully transparent (only those take a neighbour's colour).
bool hasClearPixels(const Image& image) {
    const Rgba* p = image.data();
    const size_t n = size_t(image.width()) * size_t(image.height());
    return std::any_of(p, p + n, [](const Rgba& c) { return c.a == 0; });
}

SDL_Texture* upload(SDL_Renderer* renderer, const std::string& key, const Image& image) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         image.width(), image.height());
    if (!tex) {
        sdlFailed("SDL_CreateTexture for \"" + key + "\"");
        return nullptr;
    }
    // A picture without clear pixels (a backdrop) goes up as it is, without a copy.
    std::vector<Rgba> bled;
    const Rgba* px = image.data();
    if (hasClearPixels(image)) px = (bled = bleedEdges(image)).data();
    if (SDL_UpdateTexture(tex, nullptr, px, image.width() * 4) != 0) {
        sdlFailed("SDL_UpdateTexture for \"" + key + "\"");
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    if (SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND) != 0) sdlFailed("SDL_SetTextureBlendMode");
    if (SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear) != 0) sdlFailed("SDL_SetTextureScaleMode");
    return tex;
}

// ---- the statistics' digits ----------------------------------------------------------------

// A 3 x 5 pixel font for the F3 overlay: each glyph is five rows of three bits, high bit on the left.
const uint8_t* glyph(char c) {
    static const uint8_t digits[10][5] = {{7, 5, 5, 5, 7}, {2, 6, 2, 2, 7}, {7, 1, 7, 4, 7}, {7, 1, 7, 1, 7},
                                          {5, 5, 7, 1, 1}, {7, 4, 7, 1, 7}, {7, 4, 7, 5, 7}, {7, 1, 1, 1, 1},
                                          {7, 5, 7, 5, 7}, {7, 5, 7, 1, 7}};
    static const uint8_t dot[5] = {0, 0, 0, 0, 2};
    static const uint8_t F[5] = {7, 4, 6, 4, 4}, P[5] = {6, 5, 6, 4, 4}, S[5] = {3, 4, 2, 1, 6},
                         M[5] = {5, 7, 7, 5, 5}, O[5] = {2, 5, 5, 5, 2}, B[5] = {6, 5, 6, 5, 6},
                         J[5] = {1, 1, 1, 5, 2}, I[5] = {7, 2, 2, 2, 7}, E[5] = {7, 4, 6, 4, 7},
                         D[5] = {6, 5, 5, 5, 6};
    if (c >= '0' && c <= '9') return digits[c - '0'];
    switch (c) {
        case '.':
            return dot;
        case 'F':
            return F;
        case 'P':
            return P;
        case 'S':
            return S;
        case 'M':
            return M;
        case 'O':
            return O;
        case 'B':
            return B;
        case 'J':
            return J;
        case 'I':
            return I;
        case 'E':
            return E;
        case 'D':
            return D;
        default:
            return nullptr;
    }
}

void drawText(SDL_Renderer* r, const std::string& text, float x, float y, float px) {
    std::vector<SDL_FRect> rects;
    for (char c : text) {
        if (const uint8_t* g = glyph(c))
            for (int row = 0; row < 5; ++row)
                for (int col = 0; col < 3; ++col)
                    if (g[row] & (4 >> col)) rects.push_back({x + col * px, y + row * px, px, px});
        x += 4 * px;
    }
    if (!rects.empty() && SDL_RenderFillRectsF(r, rects.data(), static_cast<int>(rects.size())) != 0)
        sdlFailed("SDL_RenderFillRectsF");
}

bool savePng(SDL_Surface* surface, const std::string& path) {
#ifdef __EMSCRIPTEN__
    if (IMG_SavePNG(surface, path.c_str()) != 0) {
        log::error("screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    return true;
#else
    // libpng alone, so that the game does not load a picture library for every kind of picture.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(surface, SDL_PIXELFORMAT_RGBA32, 0);
    if (!rgba) {
        log::error("screenshot " + path + ": " + SDL_GetError());
        return false;
    }
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(rgba->w);
    image.height = static_cast<png_uint_32>(rgba->h);
    image.format = PNG_FORMAT_RGBA;
    const bool ok = SDL_LockSurface(rgba) == 0 &&
                    png_image_write_to_file(&image, path.c_str(), 0, rgba->pixels, rgba->pitch, nullptr) != 0;
    SDL_UnlockSurface(rgba);
    SDL_FreeSurface(rgba);
    if (!ok) log::error("screenshot " + path + ": " + (image.message[0] ? image.message : SDL_GetError()));
    png_image_free(&image);
    return ok;
#endif
}

}  // namespace

bool sdlFailed(const std::string& what) {
    logOnce(what + ": " + SDL_GetError());
    return false;
}

// ---- Textures --------------------------------------------------------------------------------

namespace {
// The entry of `key`, emptied for a new picture of width x height pixels (a new version).
TextureEntry& freshEntry(const std::string& key, int width, int height, float pixelsPerUnit) {
    if (key.empty()) throw std::invalid_argument("a texture needs a key");
    if (!(pixelsPerUnit > 0.f)) throw std::invalid_argument("pixels per unit must be above 0");
    TextureEntry& e = entries()[key];
    e.image = Image();
    e.borrowed = nullptr;
    e.paint = nullptr;
    e.width = width;
    e.height = height;
    e.pixelsPerUnit = pixelsPerUnit;
    e.version = nextTextureVersion++;
    e.opaque = -1;
    return e;
}
}  // namespace

Sprite Textures::add(const std::string& key, Image image, float pixelsPerUnit) {
    freshEntry(key, image.width(), image.height(), pixelsPerUnit).image = std::move(image);
    return sprite(key);
}

Sprite Textures::addBorrowed(const std::string& key, int width, int height, const Rgba* pixels,
                             float pixelsPerUnit) {
    if (width <= 0 || height <= 0 || !pixels) throw std::invalid_argument("a borrowed picture needs pixels");
    freshEntry(key, width, height, pixelsPerUnit).borrowed = pixels;
    return sprite(key);
}

Sprite Textures::addPainted(const std::string& key, int width, int height, std::function<Image()> paint,
                            float pixelsPerUnit) {
    if (width <= 0 || height <= 0 || !paint) throw std::invalid_argument("a painted picture needs a painter");
    freshEntry(key, width, height, pixelsPerUnit).paint = std::move(paint);
    return sprite(key);
}

bool Textures::has(const std::string& key) {
    return entries().count(key) != 0;
}

Sprite Textures::sprite(const std::string& key) {
    auto it = entries().find(key);
    if (it == entries().end()) throw MissingReferenceError("no texture \"" + key + "\"");
    const TextureEntry& e = it->second;
    Sprite s;
    s.key = key;
    s.pixelWidth = e.width;
    s.pixelHeight = e.height;
    s.pixelsPerUnit = e.pixelsPerUnit;
    s.size = {s.pixelWidth / e.pixelsPerUnit, s.pixelHeight / e.pixelsPerUnit};
    return s;
}

const Image* Textures::image(const std::string& key) {
    auto it = entries().find(key);
    return it == entries().end() ? nullptr : &it->second.pixels(key);
}

bool Textures::opaque(const std::string& key) {
    auto it = entries().find(key);
    return it != entries().end() && it->second.isOpaque(key);
}

SDL_Texture* Textures::texture(SDL_Renderer* renderer, const std::string& key) {
    if (!renderer) return nullptr;
    auto it = entries().find(key);
    if (it == entries().end()) {
        logOnce("no texture \"" + key + "\"");
        return nullptr;
    }
    TextureEntry& e = it->second;
    if (e.pixels(key).empty()) return nullptr;
    Upload& u = uploads()[renderer][key];
    if (u.texture && u.version == e.version) return u.texture;
    if (u.texture) SDL_DestroyTexture(u.texture);
    u.texture = upload(renderer, key, e.image);
    u.version = e.version;
    return u.texture;
}

namespace {
// Whether `renderer` draws in software, where a copy scaled on the fly costs a filtered read of
// every pixel, every frame. A graphics processor scales a copy for nothing, with the same
// bilinear filter.
bool drawsInSoftware(SDL_Renderer* renderer) {
    SDL_RendererInfo info{};
    return SDL_GetRendererInfo(renderer, &info) != 0 || (info.flags & SDL_RENDERER_SOFTWARE) != 0;
}

// The picture of `key` resampled once to w x h pixels and uploaded, for pictures drawn at one size
// every frame (the backdrop) by the software renderer: each frame is then a plain copy. One size is
// kept per picture and renderer; the resampled one follows the picture when it is replaced. A
// graphics processor draws the picture as it is (no resampling before the first frame).
SDL_Texture* textureAtSize(SDL_Renderer* renderer, const std::string& key, int w, int h) {
    SDL_Texture* full = Textures::texture(renderer, key);
    const Image* image = Textures::image(key);
    if (!full || !image || (image->width() == w && image->height() == h) || w <= 0 || h <= 0 || w > 8192 ||
        h > 8192 || !drawsInSoftware(renderer))
        return full;
    const TextureEntry& e = entries().at(key);
    Upload& u = resampledUploads()[renderer][key];
    int tw = 0, th = 0;
    if (u.texture && u.version == e.version && SDL_QueryTexture(u.texture, nullptr, nullptr, &tw, &th) == 0 &&
        tw == w && th == h)
        return u.texture;
    if (u.texture) SDL_DestroyTexture(u.texture);
    u.texture = nullptr;
    u.version = e.version;
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(image->data()), image->width(), image->height(),
                                           32, image->width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (src && dst && SDL_SoftStretchLinear(src, nullptr, dst, nullptr) == 0) {
        u.texture = SDL_CreateTextureFromSurface(renderer, dst);
        if (u.texture) {
            SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
            SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
        }
    }
    if (!u.texture) sdlFailed("resampling \"" + key + "\"");
    if (src) SDL_FreeSurface(src);
    if (dst) SDL_FreeSurface(dst);
    return u.texture ? u.texture : full;
}
}  // namespace

void Textures::releaseUploads(SDL_Renderer* renderer) {
    if (auto r = resampledUploads().find(renderer); r != resampledUploads().end()) {
        for (auto& [key, u] : r->second)
            if (u.texture) SDL_DestroyTexture(u.texture);
        resampledUploads().erase(r);
    }
    auto it = uploads().find(renderer);
    if (it == uploads().end()) return;
    for (auto& [key, u] : it->second)
        if (u.texture) SDL_DestroyTexture(u.texture);
    uploads().erase(it);
}

namespace {
struct PainterState {
    float baseDensity = 0.f;
    std::function<Textures::Painting(float)> paint;
    float scale = 1.f;        // the pixel scale the registered pictures are painted for
    float wantedScale = 1.f;  // the target's pixel scale now
    std::future<Textures::Painting> pending;
    float pendingScale = 0.f;
};
PainterState& painter() {
    static PainterState p;
    return p;
}

void takePainting(PainterState& p) {
    Textures::Painting pictures;
    try {
        pictures = p.pending.get();
    } catch (const std::exception& e) {
        // The pictures stay as they were painted, for the scale they were painted for: the next
        // change of scale paints them again.
        logOnce(std::string("painting the pictures again: ") + e.what());
        return;
    }
    float density = p.baseDensity * p.pendingScale;
    for (auto& [key, image] : pictures) Textures::add(key, std::move(image), density);
    p.scale = p.pendingScale;
}

// A small change of scale (a window resized by a pixel) is not worth painting everything again.
bool sameScale(float a, float b) {
    return std::fabs(a - b) <= 0.02f * std::max(a, b);
}
}  // namespace

void Textures::setPainter(float baseDensity, std::function<Painting(float)> paint) {
    finishPainting();
    PainterState& p = painter();
    p.baseDensity = baseDensity;
    p.paint = std::move(paint);
    p.scale = 1.f;
    if (!sameScale(p.wantedScale, 1.f)) setPixelScale(p.wantedScale);
}

void Textures::setPixelScale(float scale) {
    if (!(scale > 0.f) || !std::isfinite(scale)) return;
    PainterState& p = painter();
    p.wantedScale = scale;
    if (p.pending.valid()) {
        if (p.pending.wait_for(std::chrono::seconds(0)) != std::future_status::ready) return;
        takePainting(p);
    }
    if (!p.paint || sameScale(p.scale, scale)) return;
    auto paint = p.paint;
    float density = p.baseDensity * scale;
#ifdef __EMSCRIPTEN__
    auto policy = std::launch::deferred;  // no threads in the page: painted at the next frame
#else
    auto policy = std::launch::async;
#endif
    p.pending = std::async(policy, [paint, density] { return paint(density); });
    p.pendingScale = scale;
}

float Textures::pixelScale() {
    return painter().wantedScale;
}

void Textures::finishPainting() {
    PainterState& p = painter();
    if (!p.pending.valid()) return;
    p.pending.wait();
    takePainting(p);
}

void Textures::clear() {
    finishPainting();
    painter() = PainterState{};
    while (!uploads().empty()) releaseUploads(uploads().begin()->first);
    entries().clear();
}

// ---- Camera ----------------------------------------------------------------------------------

Camera::Camera() {
    cameras().push_back(this);
}

Camera::~Camera() {
    auto& all = cameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

Camera* Camera::main() {
    // Asked several times a frame: a walk over the cameras, allocating nothing.
    auto usable = [](const Camera* c) { return c->isActiveAndEnabled() && !c->destroyed(); };
    for (Camera* c : cameras())
        if (usable(c) && c->gameObject().compareTag("MainCamera")) return c;
    for (Camera* c : cameras())
        if (usable(c)) return c;
    return nullptr;
}

float Camera::pixelsPerUnit() const {
    return static_cast<float>(Screen::height()) / (2.f * std::max(orthographicSize, 1e-6f));
}

Vec3 Camera::screenToWorld(Vec3 s) const {
    Vec3 c = transform().position();
    float ppu = pixelsPerUnit();
    return {c.x + (s.x - Screen::width() * .5f) / ppu, c.y + (s.y - Screen::height() * .5f) / ppu, c.z + s.z};
}

Vec3 Camera::worldToScreen(Vec3 w) const {
    Vec3 c = transform().position();
    float ppu = pixelsPerUnit();
    return {(w.x - c.x) * ppu + Screen::width() * .5f, (w.y - c.y) * ppu + Screen::height() * .5f, w.z - c.z};
}

Rect Camera::viewRect() const {
    Vec3 c = transform().position();
    float halfH = orthographicSize;
    float halfW = halfH * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    return {c.x - halfW, c.y - halfH, 2.f * halfW, 2.f * halfH};
}

// ---- drawables ---------------------------------------------------------------------------------

Drawable::Drawable() : serial_(nextDrawableSerial++) {
    drawables().push_back(this);
}

Drawable::~Drawable() {
    auto& all = drawables();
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

namespace {

// Pixels of the drawing surface: origin top-left, y down.
struct PixelBox {
    float left, top, right, bottom;
};

// Draws the repeats of the quad's picture that meet `region`, clipped to it, each a whole copy:
// plain copies cost what the pixels on screen cost, in every renderer. The texture coordinates
// run from the offset (wrapped into [0, 1)) at the quad's left and bottom edges, and go on past
// them. `origin`: where the logical screen's top-left corner lies on the surface.
void drawCells(SDL_Renderer* target, const Camera& camera, const BackgroundQuad& q, SDL_FPoint origin,
               PixelBox region, bool clip) {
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

// The bars show the scene's backdrop going on past the screen's edges: one picture with the
// screen, scrolling with it. Each bar overlaps the screen's edge a little (the screen is drawn
// over it next).
void fillBars(SDL_Renderer* target, const Camera& camera, const BackgroundQuad& backdrop) {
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

}  // namespace

void BackgroundQuad::render(SDL_Renderer* target, const Camera& camera) const {
    if (channel(color.a) == 0) return;  // clear: nothing to draw
    // The quad's own rectangle on the logical screen; clipped when it does not cover the screen.
    Bounds b = bounds();
    SDL_FPoint lo = toPixels(camera, b.min(), *this), hi = toPixels(camera, b.max(), *this);
    const float sw = static_cast<float>(Screen::width()), sh = static_cast<float>(Screen::height());
    bool clip =
        std::floor(lo.x) > 0.f || std::floor(hi.y) > 0.f || std::ceil(hi.x) < sw || std::ceil(lo.y) < sh;
    PixelBox region{std::max(lo.x, 0.f), std::max(hi.y, 0.f), std::min(hi.x, sw), std::min(lo.y, sh)};
    drawCells(target, camera, *this, {0.f, 0.f}, region, clip);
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

// ---- Renderer --------------------------------------------------------------------------------

Renderer::Renderer(Engine& engine) : engine_(engine) {
    engine_.addSubsystem(this);
    currentRenderer = this;
}

Renderer::~Renderer() {
    engine_.removeSubsystem(this);
    if (currentRenderer == this) currentRenderer = nullptr;
}

Renderer* Renderer::current() {
    return currentRenderer;
}

void Renderer::setTarget(SDL_Renderer* target, SDL_Surface* frame) {
    target_ = target;
    frame_ = target ? frame : nullptr;
}

void Renderer::captureNextFrame(const std::string& pngPath) {
    captures_.push_back(pngPath);
}

int Renderer::addOverlayDrawer(std::function<void(SDL_Renderer*)> draw) {
    overlays_.push_back({nextOverlayId_, std::move(draw)});
    return nextOverlayId_++;
}

void Renderer::removeOverlayDrawer(int id) {
    overlays_.erase(
        std::remove_if(overlays_.begin(), overlays_.end(), [&](const Overlay& o) { return o.id == id; }),
        overlays_.end());
}

void Renderer::draw() {
    if (frameTimes_.size() < 60) {
        frameTimes_.push_back(engine_.time().unscaledDeltaTime());
    } else {
        frameTimes_[frameTimeCursor_] = engine_.time().unscaledDeltaTime();
        frameTimeCursor_ = (frameTimeCursor_ + 1) % frameTimes_.size();
    }
    updateVisibility();
    Textures::setPixelScale(pixelScale());

    drew_ = false;
    bool due = everyFrame_ || requested_ || !captures_.empty();
    requested_ = false;
    if (!due) return;
    if (!target_) {
        for (auto& path : captures_) log::error("screenshot " + path + ": nothing is drawn in this run");
        failedCaptures_ += captures_.size();
        captures_.clear();
        return;
    }
    if (!captures_.empty()) {
        std::vector<std::string> paths = std::move(captures_);
        captures_.clear();
        if (!renderAndCapture(paths)) ++failedCaptures_;
    } else {
        renderFrame();
    }
    drew_ = true;
    ++framesDrawn_;
}

float Renderer::pixelScale() const {
    if (!target_ || frame_) return 1.f;
    int outW = 0, outH = 0, logicalW = 0, logicalH = 0;
    if (SDL_GetRendererOutputSize(target_, &outW, &outH) != 0) return 1.f;
    SDL_RenderGetLogicalSize(target_, &logicalW, &logicalH);
    if (logicalW <= 0 || logicalH <= 0) logicalW = Screen::width(), logicalH = Screen::height();
    if (logicalW <= 0 || logicalH <= 0 || outW <= 0 || outH <= 0) return 1.f;
    // Letterboxed: the logical screen is scaled by the smaller of the two ratios.
    return std::min(static_cast<float>(outW) / static_cast<float>(logicalW),
                    static_cast<float>(outH) / static_cast<float>(logicalH));
}

void Renderer::updateVisibility() {
    Camera* camera = Camera::main();
    if (!camera) return;  // without a camera nothing changes: a scene being swapped sees no exits
    Rect view = camera->viewRect();
    std::vector<Ref<GameObject>> left;
    for (Drawable* d : drawables()) {
        if (!d->isActiveAndEnabled() && !d->visible_) continue;  // never attached, or long hidden
        bool gone = goingAway(*d);
        bool now = !gone && seenBy(*d, view);
        if (d->visible_ && !now && !gone) left.emplace_back(&d->gameObject());
        d->visible_ = now;
    }
    // The hooks run after the pass: they may move, spawn or destroy things.
    for (auto& ref : left) {
        GameObject* obj = ref.get();
        if (!obj) continue;
        for (Behaviour* b : obj->getAll<Behaviour>())
            if (b->isActiveAndEnabled() && !b->destroyed())
                engine_.guard(b, "onBecameInvisible", [&] { b->onBecameInvisible(); });
    }
}

void Renderer::renderFrame() {
    if (!target_) return;
    Camera* camera = Camera::main();
    std::vector<const Drawable*>& shown = shown_;
    shown.clear();
    if (camera) {
        Rect view = camera->viewRect();
        // The lists keep their room from frame to frame: drawing allocates nothing once warm.
        for (const Drawable* d : drawables())
            if (seenBy(*d, view)) shown.push_back(d);
        // Creation serials are unique, so the order is total and a plain sort keeps it stable.
        std::sort(shown.begin(), shown.end(), [](const Drawable* a, const Drawable* b) {
            return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                      : a->serial_ < b->serial_;
        });
    }
    // Under a backdrop that paints the whole view, the camera's background would not show.
    const bool covered = camera && !shown.empty() && shown.front()->covers(camera->viewRect());
    const auto* backdrop = covered ? dynamic_cast<const BackgroundQuad*>(shown.front()) : nullptr;
    Color bg = camera ? camera->backgroundColor : Color{0.f, 0.f, 0.f, 1.f};
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(target_, &logicalW, &logicalH);
    if (logicalW > 0) {
        // Clear bars round the letterboxed screen, the camera's background inside it, which is
        // opaque: filled without blending. Under a backdrop, the bars show it as the screen does;
        // otherwise they stay clear (black in a window; in the phone page the page's backdrop
        // shows through them).
        if (SDL_SetRenderDrawColor(target_, 0, 0, 0, 0) != 0 || SDL_RenderClear(target_) != 0 ||
            (!covered &&
             (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE) != 0 ||
              SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255) != 0 ||
              SDL_RenderFillRect(target_, nullptr) != 0)))
            sdlFailed("clearing the frame");
    } else if (SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255) != 0 ||
               SDL_RenderClear(target_) != 0) {
        sdlFailed("clearing the frame");
    }
    if (backdrop) fillBars(target_, *camera, *backdrop);
    if (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND) != 0)
        sdlFailed("SDL_SetRenderDrawBlendMode");
    if (camera)
        for (const Drawable* d : shown) d->render(target_, *camera);

    drawingOverlays_ = overlays_;  // a drawer may add or remove drawers
    for (auto& o : drawingOverlays_) engine_.guard(nullptr, "overlay drawer", [&] { o.draw(target_); });
    if (stats_) drawStats();
}

void Renderer::drawStats() {
    double sum = 0.0;
    for (double t : frameTimes_) sum += t;
    double mean = frameTimes_.empty() ? 0.0 : sum / static_cast<double>(frameTimes_.size());
    char line[96];
    std::snprintf(line, sizeof line, "%.1f FPS  %.1f MS  %zu OBJ", mean > 0.0 ? 1.0 / mean : 0.0,
                  mean * 1000.0, engine_.objectCount());
    std::vector<std::string> lines{line};
    if (missedFrames_) {
        std::snprintf(line, sizeof line, "%llu MISSED", static_cast<unsigned long long>(*missedFrames_));
        lines.emplace_back(line);
    }
    const float px = 3.f;
    size_t longest = 0;
    for (const auto& l : lines) longest = std::max(longest, l.size());
    float lineHeight = 7.f * px;
    SDL_FRect box{4.f, 4.f, (static_cast<float>(longest) * 4.f + 1.f) * px + 4.f,
                  lineHeight * static_cast<float>(lines.size()) + 4.f};
    if (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND) != 0 ||
        SDL_SetRenderDrawColor(target_, 0, 0, 0, 170) != 0 || SDL_RenderFillRectF(target_, &box) != 0 ||
        SDL_SetRenderDrawColor(target_, 120, 255, 120, 255) != 0)
        sdlFailed("drawing the statistics");
    for (size_t i = 0; i < lines.size(); ++i)
        drawText(target_, lines[i], box.x + 2.f + px, box.y + 2.f + px + lineHeight * static_cast<float>(i),
                 px);
}

bool Renderer::renderAndCapture(const std::vector<std::string>& paths) {
    if (frame_) {
        // Headless: the software renderer draws straight onto the frame surface.
        renderFrame();
        bool ok = true;
        for (auto& path : paths) ok = savePng(frame_, path) && ok;
        return ok;
    }
    // A window: the frame is drawn at the logical size into a texture, read back, then shown.
    int w = Screen::width(), h = Screen::height();
    SDL_Texture* tex = SDL_CreateTexture(target_, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_TARGET, w, h);
    if (!tex || SDL_SetRenderTarget(target_, tex) != 0) {
        sdlFailed("screenshot render target");
        if (tex) SDL_DestroyTexture(tex);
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
        ok = sdlFailed("SDL_RenderReadPixels");
    }
    if (SDL_SetRenderTarget(target_, nullptr) != 0) sdlFailed("SDL_SetRenderTarget");
    if (SDL_SetRenderDrawColor(target_, 0, 0, 0, 255) != 0 || SDL_RenderClear(target_) != 0 ||
        SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_NONE) != 0 ||
        SDL_RenderCopy(target_, tex, nullptr, nullptr) != 0)
        sdlFailed("showing the captured frame");
    if (ok)
        for (auto& path : paths) ok = savePng(shot, path) && ok;
    SDL_FreeSurface(shot);
    SDL_DestroyTexture(tex);
    return ok;
}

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
