#include "platform/render/text.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <future>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <unordered_map>
#include <utility>

#include "platform/core/worker.h"
#include "platform/io/log.h"
#include "platform/render/text_library.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace platform::text {

namespace {

// Everything that changes the resulting texture must be a field here, or two different texts would
// share one entry. The font folder is not a field, which is why changing it empties the cache.
struct Key {
    SDL_Renderer* renderer;
    std::string s;
    int px;
    bool bold;
    uint32_t rgba;
    int wrap;
    Align align;
    bool operator==(const Key&) const = default;
};

struct KeyHash {
    size_t operator()(const Key& k) const {
        size_t h = std::hash<std::string>()(k.s);
        auto mix = [&h](size_t v) { h ^= v + 0x9e3779b97f4a7c15ull + (h << 6) + (h >> 2); };
        mix(std::hash<const void*>()(k.renderer));
        mix(static_cast<size_t>(k.px) * 2 + (k.bold ? 1 : 0));
        mix(k.rgba);
        // Align has three values, 0 to 2, so multiplying the width by 4 keeps the two from
        // overlapping: width 100 centred gives 401.
        mix(static_cast<size_t>(k.wrap) * 4 + static_cast<size_t>(k.align));
        return h;
    }
};

struct Entry {
    Rendered r;
    uint64_t lastUsed = 0;
};

// A font file's bytes, which the font reads from memory, not by a seek and a read of the file for
// every table and glyph. Mapped where the system can: only the tables and glyphs the text needs
// are ever brought in, and nothing is copied. Read whole elsewhere.
struct FontFile {
    void* bytes = nullptr;
    size_t size = 0;
    bool mapped = false;
};

// The file at `path`; no bytes, and the reason in `why`, when it cannot be had.
FontFile loadFontFile(const std::string& path, std::string& why) {
    FontFile file;
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    struct stat st {};
    if (fd < 0 || ::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (st.st_size <= 0) {
        why = "the file is empty";
    } else {
        void* at = ::mmap(nullptr, static_cast<size_t>(st.st_size), PROT_READ, MAP_PRIVATE, fd, 0);
        if (at == MAP_FAILED)
            why = std::strerror(errno);
        else
            file = {at, static_cast<size_t>(st.st_size), true};
    }
    if (fd >= 0) ::close(fd);
#else
    file.bytes = SDL_LoadFile(path.c_str(), &file.size);
    if (!file.bytes) why = SDL_GetError();
#endif
    return file;
}

void freeFontFile(FontFile& file) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    if (file.mapped) ::munmap(file.bytes, file.size);
#endif
    if (!file.mapped) SDL_free(file.bytes);
    file = {};
}

// Cached texts unused for this many frames are dropped.
constexpr uint64_t kKeepFrames = 120;

struct State {
    std::string folder = "/usr/share/fonts/truetype/dejavu";
    // One open font per style (regular, bold), set to the size asked for: the sizes share the
    // font file, its parsed tables and its shaping plans, opened and loaded once.
    std::map<bool, TTF_Font*> fonts;
    std::map<bool, int> sizes;  // the size each open font is set to
    // The font files the open fonts read, freed when the fonts are closed.
    std::map<bool, FontFile> files;
    // The worker's work: both fonts opened while the game starts (openFontsAhead), then lines
    // rendered ahead (renderAhead). The fonts above are the worker's until it is waited for.
    std::future<void> ahead;
    std::set<std::string> reported;  // font files that failed to open, logged once
    std::unordered_map<Key, Entry, KeyHash> cache;
    // Lines rendered ahead by the worker (renderAhead), not uploaded yet; the worker's until it is
    // waited for.
    std::unordered_map<Key, SDL_Surface*, KeyHash> renderedAhead;
    uint64_t frame = 0;
    const TtfLibrary* ttf = nullptr;  // SDL2_ttf's calls, once loaded
    bool openedTtf = false;
};

// Never destroyed: fonts and textures must be freed explicitly (shutdown, releaseTextures)
// while SDL and the renderer still exist, not by a static destructor after they are gone.
State& state() {
    static State* s = new State();
    return *s;
}

// Clamping comes first because a value outside 0 to 1 would not fit the byte. Rounding is to
// nearest: 0.5 gives 127.5, stored as 128.
uint8_t channel(float v) {
    return static_cast<uint8_t>(std::lround(std::clamp(v, 0.f, 1.f) * 255.f));
}

SDL_Color sdlColor(Color c) {
    return {channel(c.r), channel(c.g), channel(c.b), channel(c.a)};
}

uint32_t packed(Color c) {
    SDL_Color s = sdlColor(c);
    return (uint32_t(s.r) << 24) | (uint32_t(s.g) << 16) | (uint32_t(s.b) << 8) | uint32_t(s.a);
}

bool ensureTtf() {
    State& st = state();
    if (!st.ttf) {
        std::string failure;
        st.ttf = loadTtfLibrary(failure);
        if (!st.ttf) {
            if (st.reported.insert("SDL2_ttf").second) log::error("text: cannot load SDL2_ttf: " + failure);
            return false;
        }
    }
    if (st.ttf->wasInit()) return true;
    if (st.ttf->init() != 0) {
        log::error(std::string("text: cannot start SDL2_ttf: ") + TTF_GetError());
        return false;
    }
    state().openedTtf = true;
    return true;
}

// Waits for the fonts being opened ahead, if they are.
void settle() {
    State& st = state();
    if (!st.ahead.valid()) return;
    try {
        st.ahead.get();
    } catch (const std::exception& e) {
        log::error(std::string("text: opening the fonts ahead: ") + e.what());
    }
}

void dropRenderedAhead() {
    settle();
    for (auto& [key, surface] : state().renderedAhead) SDL_FreeSurface(surface);
    state().renderedAhead.clear();
}

void closeFonts() {
    dropRenderedAhead();
    for (auto& [key, f] : state().fonts)
        if (f) state().ttf->closeFont(f);
    state().fonts.clear();
    state().sizes.clear();
    for (auto& [key, file] : state().files) freeFontFile(file);
    state().files.clear();
}

}  // namespace

void setFontFolder(const std::string& folder) {
    settle();
    if (folder == state().folder) return;
    releaseTextures();
    closeFonts();
    state().folder = folder;
    state().reported.clear();
}

const std::string& fontFolder() {
    return state().folder;
}

namespace {
// font() without waiting for the fonts opened ahead: for the worker that opens them.
TTF_Font* fontNow(int pixelSize, bool bold) {
    pixelSize = std::clamp(pixelSize, 1, 512);
    State& st = state();
    TTF_Font* f = nullptr;
    if (auto it = st.fonts.find(bold); it != st.fonts.end()) {
        f = it->second;
    } else {
        if (ensureTtf()) {
            std::string path = st.folder + (bold ? "/DejaVuSans-Bold.ttf" : "/DejaVuSans.ttf");
            std::string why;
            FontFile file = loadFontFile(path, why);
            SDL_RWops* in =
                file.bytes ? SDL_RWFromConstMem(file.bytes, static_cast<int>(file.size)) : nullptr;
            f = in ? st.ttf->openFontRW(in, 1, pixelSize) : nullptr;
            if (f) {
                st.files[bold] = file;
            } else {
                if (st.reported.insert(path).second)
                    log::error("text: cannot open font " + path + ": " +
                               (!file.bytes ? why
                                : in        ? TTF_GetError()
                                            : SDL_GetError()));
                freeFontFile(file);
            }
            if (f) st.sizes[bold] = pixelSize;
        }
        st.fonts[bold] = f;  // a failure is remembered too: no retry every frame
    }
    if (f && st.sizes[bold] != pixelSize) {
        if (st.ttf->setFontSize(f, pixelSize) != 0) {
            std::string line = "text: cannot set the font to " + std::to_string(pixelSize) + " pixels: ";
            if (st.reported.insert(line).second) log::error(line + TTF_GetError());
            return nullptr;
        }
        st.sizes[bold] = pixelSize;
    }
    return f;
}
}  // namespace

TTF_Font* font(int pixelSize, bool bold) {
    settle();
    return fontNow(pixelSize, bold);
}

void openFontsAhead() {
#ifndef __EMSCRIPTEN__
    State& st = state();
    if (st.ahead.valid() || !st.fonts.empty()) return;
    // Loading SDL2_ttf and the libraries it brings, opening a face and shaping its first line (the
    // tables a line needs are read then) are most of what the first text costs; done beside the
    // window's opening and the first scene's building.
    // A run that ends before it draws (a bad option) waits for the worker before the process ends.
    static const bool waitAtExit = std::atexit(settle) == 0;
    (void)waitAtExit;
    try {
        st.ahead = startWorker([] {
            for (bool bold : {true, false})
                if (TTF_Font* f = fontNow(24, bold)) {
                    int w = 0, h = 0;
                    state().ttf->sizeUTF8(f, "ASTROWING 0123456789", &w, &h);
                }
        });
    } catch (const std::system_error&) {
        // No thread to be had: the fonts open at their first use, on the game's thread.
    }
#endif
}

namespace {
// renderSurface without waiting for the worker: for the worker itself.
SDL_Surface* renderSurfaceNow(const std::string& s, const Style& style) {
    if (s.empty()) return nullptr;
    TTF_Font* f = fontNow(style.pixelSize, style.bold);
    if (!f) return nullptr;
    SDL_Color c = sdlColor(style.color);
    const TtfLibrary& ttf = *state().ttf;
    if (style.wrapWidth > 0) {
        ttf.setFontWrappedAlign(f, style.align == Align::Center  ? TTF_WRAPPED_ALIGN_CENTER
                                   : style.align == Align::Right ? TTF_WRAPPED_ALIGN_RIGHT
                                                                 : TTF_WRAPPED_ALIGN_LEFT);
        return ttf.renderUTF8BlendedWrapped(f, s.c_str(), c, static_cast<Uint32>(style.wrapWidth));
    }
    return ttf.renderUTF8Blended(f, s.c_str(), c);
}

// What tells one cached line from another: styles that render alike share a key.
Key keyOf(SDL_Renderer* renderer, const std::string& s, const Style& style) {
    return {renderer,
            s,
            std::clamp(style.pixelSize, 1, 512),
            style.bold,
            packed(style.color),
            style.wrapWidth > 0 ? style.wrapWidth : 0,
            style.wrapWidth > 0 ? style.align : Align::Left};
}

// Fewer new lines than this are rendered where they are drawn: a worker for them costs more than
// it saves.
constexpr size_t kFewestAhead = 4;
}  // namespace

SDL_Surface* renderSurface(const std::string& s, const Style& style) {
    settle();
    return renderSurfaceNow(s, style);
}

void renderAhead(SDL_Renderer* renderer, const std::vector<std::pair<std::string, Style>>& lines) {
#ifndef __EMSCRIPTEN__
    State& st = state();
    if (!renderer) return;
    std::vector<std::pair<Key, Style>> wanted;
    for (const auto& [s, style] : lines) {
        if (s.empty()) continue;
        Key key = keyOf(renderer, s, style);
        if (st.cache.count(key)) continue;
        bool listed = false;
        for (const auto& w : wanted) listed = listed || w.first == key;
        if (!listed) wanted.emplace_back(std::move(key), style);
    }
    if (wanted.size() < kFewestAhead) return;
    // After the fonts being opened ahead, if they still are.
    auto before = std::make_shared<std::future<void>>(std::move(st.ahead));
    try {
        st.ahead = startWorker([before, wanted = std::move(wanted)] {
            if (before->valid()) before->get();
            State& s = state();
            for (const auto& [key, style] : wanted)
                if (!s.renderedAhead.count(key))
                    if (SDL_Surface* surface = renderSurfaceNow(key.s, style))
                        s.renderedAhead.emplace(key, surface);
        });
    } catch (const std::system_error&) {
        st.ahead = std::move(*before);  // no thread to be had: rendered where they are drawn
    }
#else
    (void)renderer, (void)lines;
#endif
}

Rendered rendered(SDL_Renderer* renderer, const std::string& s, const Style& style) {
    if (s.empty() || !renderer) return {};
    State& st = state();
    Key key = keyOf(renderer, s, style);
    if (auto it = st.cache.find(key); it != st.cache.end()) {
        it->second.lastUsed = st.frame;
        return it->second.r;
    }
    Entry e;
    e.lastUsed = st.frame;
    settle();
    SDL_Surface* surf = nullptr;
    if (auto it = st.renderedAhead.find(key); it != st.renderedAhead.end()) {
        surf = it->second;
        st.renderedAhead.erase(it);
    } else {
        surf = renderSurfaceNow(s, style);
    }
    if (surf) {
        e.r.texture = SDL_CreateTextureFromSurface(renderer, surf);
        e.r.w = surf->w;
        e.r.h = surf->h;
        SDL_FreeSurface(surf);
        if (e.r.texture) SDL_SetTextureBlendMode(e.r.texture, SDL_BLENDMODE_BLEND);
    }
    // A failed render is cached as empty, so that it is not retried every frame.
    st.cache.emplace(std::move(key), e);
    return e.r;
}

namespace {
// The top of the capitals above the baseline, and the font's ascent; nothing for a missing font.
std::optional<std::pair<int, int>> capitals(const Style& style) {
    TTF_Font* f = font(style.pixelSize, style.bold);
    int minx = 0, maxx = 0, miny = 0, maxy = 0, advance = 0;
    if (!f || state().ttf->glyphMetrics32(f, 'H', &minx, &maxx, &miny, &maxy, &advance) != 0)
        return std::nullopt;
    return std::make_pair(maxy, state().ttf->fontAscent(f));
}
}  // namespace

int capTopOffset(const Style& style) {
    auto c = capitals(style);
    return c ? std::max(0, c->second - c->first) : 0;
}

int capHeight(const Style& style) {
    auto c = capitals(style);
    return c ? std::max(0, c->first) : 0;
}

Rendered drawLine(SDL_Renderer* renderer, const std::string& s, const Style& style, float x, float capTop,
                  Align anchor) {
    Rendered r = rendered(renderer, s, style);
    if (!r.texture) return r;
    float left = anchor == Align::Center  ? x - static_cast<float>(r.w) * 0.5f
                 : anchor == Align::Right ? x - static_cast<float>(r.w)
                                          : x;
    SDL_Rect dst{static_cast<int>(std::lround(left)),
                 static_cast<int>(std::lround(capTop)) - capTopOffset(style), r.w, r.h};
    if (SDL_RenderCopy(renderer, r.texture, nullptr, &dst) != 0) {
        settle();  // the worker may be logging too
        std::string line = std::string("text: drawing a line: ");
        if (state().reported.insert(line).second) log::error(line + SDL_GetError());
    }
    return r;
}

void endFrame() {
    State& st = state();
    ++st.frame;
    // The sweep runs every 30 frames, so an unused text goes after 121 to 150 frames: last used at
    // frame 10, it is dropped at frame 150.
    if (st.frame % 30 != 0) return;
    for (auto it = st.cache.begin(); it != st.cache.end();) {
        if (st.frame - it->second.lastUsed > kKeepFrames) {
            if (it->second.r.texture) SDL_DestroyTexture(it->second.r.texture);
            it = st.cache.erase(it);
        } else {
            ++it;
        }
    }
}

size_t cachedCount() {
    return state().cache.size();
}

size_t renderedAheadCount() {
    settle();
    return state().renderedAhead.size();
}

void releaseTextures(SDL_Renderer* renderer) {
    State& st = state();
    dropRenderedAhead();
    for (auto it = st.cache.begin(); it != st.cache.end();) {
        if (!renderer || it->first.renderer == renderer) {
            if (it->second.r.texture) SDL_DestroyTexture(it->second.r.texture);
            it = st.cache.erase(it);
        } else {
            ++it;
        }
    }
}

void shutdown() {
    releaseTextures();
    closeFonts();
    State& st = state();
    if (st.openedTtf && st.ttf && st.ttf->wasInit()) st.ttf->quit();
    st.openedTtf = false;
}

}  // namespace platform::text
