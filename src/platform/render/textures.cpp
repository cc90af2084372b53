// The texture registry: the game's pictures by key, kept on the CPU side, copied in or painted
// the first time they are used, and uploaded to each renderer the first time it draws them.
#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <future>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "platform/render/drawing_internal.h"
#include "platform/render/picture_prep.h"

namespace platform {

using drawing::logOnce;

namespace {

// A picture's pixels where they lie: row-major, row 0 at the top.
struct PixelView {
    const Rgba* data = nullptr;
    int width = 0, height = 0;
    bool empty() const { return !data || width <= 0 || height <= 0; }
};

struct TextureEntry {
    Image image;
    const Rgba* borrowed = nullptr;  // pixels not copied in (see Textures::addBorrowed)
    std::function<Image()> paint;    // pixels not painted yet (see Textures::addPainted)
    int width = 0, height = 0;
    float pixelsPerUnit = 100.f;
    uint64_t version = 0;
    int opaque = -1;                     // every pixel has full alpha (1), not (0), not looked at yet (-1)
    bool edgesBled = false;              // borrowed pixels whose clear edges are bled already
    std::vector<PixelView> sizedCopies;  // borrowed copies resampled ahead (see addSizedCopy)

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
    // The pixels to draw: borrowed ones are read where they lie (uploading and resampling copy
    // them anyway), the others are painted first if they are not yet.
    PixelView view(const std::string& key) {
        if (borrowed) return {borrowed, width, height};
        const Image& px = pixels(key);
        return {px.data(), px.width(), px.height()};
    }
    bool isOpaque(const std::string& key) {
        if (opaque < 0) {
            const PixelView px = view(key);
            const Rgba* p = px.data;
            const size_t n = px.empty() ? 0 : size_t(px.width) * size_t(px.height);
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

// The pixels go up with their clear edges bled (see bleedEdges) unless `bled` says they are.
SDL_Texture* upload(SDL_Renderer* renderer, const std::string& key, const PixelView& image, bool bled) {
    SDL_Texture* tex = SDL_CreateTexture(renderer, SDL_PIXELFORMAT_RGBA32, SDL_TEXTUREACCESS_STATIC,
                                         image.width, image.height);
    if (!tex) {
        sdlFailed("SDL_CreateTexture for \"" + key + "\"");
        return nullptr;
    }
    // A picture without clear pixels (a backdrop) goes up as it is, without a copy.
    std::vector<Rgba> edges;
    const Rgba* px = image.data;
    if (!bled && hasClearPixels(image.data, image.width, image.height))
        px = (edges = bleedEdges(image.data, image.width, image.height)).data();
    if (SDL_UpdateTexture(tex, nullptr, px, image.width * 4) != 0) {
        sdlFailed("SDL_UpdateTexture for \"" + key + "\"");
        SDL_DestroyTexture(tex);
        return nullptr;
    }
    if (SDL_SetTextureBlendMode(tex, SDL_BLENDMODE_BLEND) != 0) sdlFailed("SDL_SetTextureBlendMode");
    if (SDL_SetTextureScaleMode(tex, SDL_ScaleModeLinear) != 0) sdlFailed("SDL_SetTextureScaleMode");
    return tex;
}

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
    e.edgesBled = false;
    e.sizedCopies.clear();
    return e;
}
}  // namespace

Sprite Textures::add(const std::string& key, Image image, float pixelsPerUnit) {
    freshEntry(key, image.width(), image.height(), pixelsPerUnit).image = std::move(image);
    return sprite(key);
}

Sprite Textures::addBorrowed(const std::string& key, int width, int height, const Rgba* pixels,
                             float pixelsPerUnit, MadeAhead made) {
    if (width <= 0 || height <= 0 || !pixels) throw std::invalid_argument("a borrowed picture needs pixels");
    TextureEntry& e = freshEntry(key, width, height, pixelsPerUnit);
    e.borrowed = pixels;
    e.edgesBled = made.edgesBled;
    if (made.opaque) e.opaque = 1;
    return sprite(key);
}

void Textures::addSizedCopy(const std::string& key, int width, int height, const Rgba* pixels) {
    auto it = entries().find(key);
    if (it == entries().end()) throw MissingReferenceError("no texture \"" + key + "\"");
    if (width <= 0 || height <= 0 || !pixels) throw std::invalid_argument("a sized copy needs pixels");
    it->second.sizedCopies.push_back({pixels, width, height});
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
    const PixelView px = e.view(key);
    if (px.empty()) return nullptr;
    Upload& u = uploads()[renderer][key];
    if (u.texture && u.version == e.version) return u.texture;
    if (u.texture) SDL_DestroyTexture(u.texture);
    u.texture = upload(renderer, key, px, e.edgesBled);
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
}  // namespace

// The picture of `key` resampled once to w x h pixels and uploaded, for pictures drawn at one size
// every frame (the backdrop) by the software renderer: each frame is then a plain copy. One size is
// kept per picture and renderer; the resampled one follows the picture when it is replaced. A
// graphics processor draws the picture as it is (no resampling before the first frame). Resampled,
// the picture itself is not uploaded.
SDL_Texture* drawing::textureAtSize(SDL_Renderer* renderer, const std::string& key, int w, int h) {
    auto it = entries().find(key);
    if (!renderer || it == entries().end()) return Textures::texture(renderer, key);
    TextureEntry& e = it->second;
    const PixelView image = e.view(key);
    if (image.empty() || (image.width == w && image.height == h) || w <= 0 || h <= 0 || w > 8192 ||
        h > 8192 || !drawsInSoftware(renderer))
        return Textures::texture(renderer, key);
    Upload& u = resampledUploads()[renderer][key];
    int tw = 0, th = 0;
    if (u.texture && u.version == e.version && SDL_QueryTexture(u.texture, nullptr, nullptr, &tw, &th) == 0 &&
        tw == w && th == h)
        return u.texture;
    if (u.texture) SDL_DestroyTexture(u.texture);
    u.texture = nullptr;
    u.version = e.version;
    // A copy resampled when the game was built goes up as it is.
    const PixelView* ahead = nullptr;
    for (const PixelView& copy : e.sizedCopies)
        if (copy.width == w && copy.height == h) ahead = &copy;
    Image resampled;
    if (!ahead) resampled = resampledLinear(image.data, image.width, image.height, w, h);
    const Rgba* px = ahead ? ahead->data : resampled.data();
    // Converted once to the renderer's own format, so that each frame's copy is a plain one.
    SDL_Surface* surface = px ? SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(px), w, h, 32, w * 4,
                                                                   SDL_PIXELFORMAT_RGBA32)
                              : nullptr;
    if (surface) {
        u.texture = SDL_CreateTextureFromSurface(renderer, surface);
        SDL_FreeSurface(surface);
    }
    if (u.texture) {
        SDL_SetTextureBlendMode(u.texture, SDL_BLENDMODE_BLEND);
        SDL_SetTextureScaleMode(u.texture, SDL_ScaleModeLinear);
    }
    if (!u.texture) sdlFailed("resampling \"" + key + "\"");
    return u.texture ? u.texture : Textures::texture(renderer, key);
}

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
    std::function<Textures::Painting(float, size_t)> paint;
    size_t pieces = 1;
    float scale = 1.f;        // the pixel scale the registered pictures are painted for
    float wantedScale = 1.f;  // the target's pixel scale now
    // A painting on a worker, whole.
    std::future<Textures::Painting> pending;
    // A painting on the frames' thread, a part a frame: the next part, or none under way.
    std::optional<size_t> nextPiece;
    float pendingScale = 0.f;
#ifdef __EMSCRIPTEN__
    bool withoutThreads = true;  // the page has none
#else
    bool withoutThreads = false;
#endif
};
PainterState& painter() {
    static PainterState p;
    return p;
}

float pendingDensity(const PainterState& p) {
    return p.baseDensity * p.pendingScale;
}

// The pictures stay as they were painted, for the scale they were painted for: the next request
// paints them again.
void paintingFailed(const std::exception& e) {
    logOnce(std::string("painting the pictures again: ") + e.what());
}

void takePainting(PainterState& p) {
    Textures::Painting pictures;
    try {
        pictures = p.pending.get();
    } catch (const std::exception& e) {
        paintingFailed(e);
        return;
    }
    for (auto& [key, image] : pictures) Textures::add(key, std::move(image), pendingDensity(p));
    p.scale = p.pendingScale;
}

// Paints the next part of a painting on the frames' thread; the last one completes the scale.
void paintNextPiece(PainterState& p) {
    const size_t piece = *p.nextPiece;
    Textures::Painting pictures;
    try {
        pictures = p.paint(pendingDensity(p), piece);
    } catch (const std::exception& e) {
        p.nextPiece.reset();
        paintingFailed(e);
        return;
    }
    for (auto& [key, image] : pictures) Textures::add(key, std::move(image), pendingDensity(p));
    if (piece + 1 < p.pieces) {
        p.nextPiece = piece + 1;
        return;
    }
    p.nextPiece.reset();
    p.scale = p.pendingScale;
}

// A small change of scale (a window resized by a pixel) is not worth painting everything again.
bool sameScale(float a, float b) {
    return std::fabs(a - b) <= 0.02f * std::max(a, b);
}
}  // namespace

void Textures::setPainter(float baseDensity, std::function<Painting(float)> paint) {
    if (!paint) return setPainter(baseDensity, 1, nullptr);
    setPainter(baseDensity, 1, [paint = std::move(paint)](float density, size_t) { return paint(density); });
}

void Textures::setPainter(float baseDensity, size_t pieces, std::function<Painting(float, size_t)> paint) {
    finishPainting();
    PainterState& p = painter();
    p.baseDensity = baseDensity;
    p.paint = std::move(paint);
    p.pieces = std::max<size_t>(pieces, 1);
    p.scale = 1.f;
    if (!sameScale(p.wantedScale, 1.f)) setPixelScale(p.wantedScale);
}

void Textures::paintWithoutThreads(bool without) {
    finishPainting();
#ifndef __EMSCRIPTEN__
    painter().withoutThreads = without;
#else
    (void)without;
#endif
}

void Textures::setPixelScale(float scale) {
    if (!(scale > 0.f) || !std::isfinite(scale)) return;
    PainterState& p = painter();
    p.wantedScale = scale;
    if (p.pending.valid()) {
        // A painting on a worker is taken once it is done.
        if (p.pending.wait_for(std::chrono::seconds(0)) == std::future_status::timeout) return;
        takePainting(p);
    }
    if (p.nextPiece) {
        // A part a frame, while the scale it is painted for still holds.
        if (sameScale(p.pendingScale, scale)) return paintNextPiece(p);
        p.nextPiece.reset();
    }
    if (!p.paint || sameScale(p.scale, scale)) return;
    p.pendingScale = scale;
    // Begun at the next frame: the frame that asks is drawn with the pictures it has.
    if (p.withoutThreads) {
        p.nextPiece = 0;
        return;
    }
    auto paint = p.paint;
    const size_t pieces = p.pieces;
    const float density = pendingDensity(p);
    try {
        p.pending = std::async(std::launch::async, [paint, pieces, density] {
            Painting all;
            for (size_t piece = 0; piece < pieces; ++piece)
                for (auto& picture : paint(density, piece)) all.push_back(std::move(picture));
            return all;
        });
    } catch (const std::system_error&) {
        p.nextPiece = 0;  // no thread to be had: painted on the frames' thread, a part a frame
    }
}

float Textures::pixelScale() {
    return painter().wantedScale;
}

void Textures::finishPainting() {
    PainterState& p = painter();
    if (p.pending.valid()) {
        p.pending.wait();
        takePainting(p);
    }
    while (p.nextPiece) paintNextPiece(p);
}

void Textures::clear() {
    finishPainting();
    painter() = PainterState{};
    while (!uploads().empty()) releaseUploads(uploads().begin()->first);
    entries().clear();
}

}  // namespace platform
