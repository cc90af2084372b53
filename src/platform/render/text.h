#pragma once
// Font loading and text rendering for the interface, on SDL2_ttf. Text is drawn in DejaVu Sans
// (regular or bold); rendered lines are kept as textures per (string, size, colour, style) so
// that a text that does not change costs one texture copy per frame.
//
// Ownership: fonts and textures live until shutdown(). Textures belong to the SDL_Renderer
// they were made for: call releaseTextures(renderer) before that renderer is destroyed.
#include <SDL_render.h>
#include <SDL_ttf.h>

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/math.h"

namespace platform::text {

enum class Align { Left, Center, Right };

struct Style {
    int pixelSize = 24;  // font size in screen pixels
    bool bold = false;
    Color color{};              // straight (not premultiplied) colour, alpha included
    int wrapWidth = 0;          // > 0: break lines to fit this many pixels
    Align align = Align::Left;  // alignment of wrapped lines among themselves
};

// The folder holding DejaVuSans.ttf and DejaVuSans-Bold.ttf (default: the system's
// /usr/share/fonts/truetype/dejavu). Changing it drops the fonts already opened.
void setFontFolder(const std::string& folder);
const std::string& fontFolder();

// The font of that style set to that pixel size, opened on first use; nullptr when the file cannot
// be opened (reported once in the log). Every size of a style is the same font, set to the size
// last asked for: use it before asking for another size.
TTF_Font* font(int pixelSize, bool bold);

// Starts opening both fonts on a worker thread (where there are threads), so that the first text
// drawn does not wait for it; every call here waits for it to end first.
void openFontsAhead();

// Starts rendering, on a worker, those of `lines` (texts about to be drawn on `renderer`, with
// their styles) that have no texture yet, when they are a screen's worth (a new screen's first
// frame): drawing them then only uploads them. The fonts are the worker's until it ends; every
// call here waits for it first. Where there is no thread, nothing is done ahead.
void renderAhead(SDL_Renderer* renderer, const std::vector<std::pair<std::string, Style>>& lines);

// Renders `s` to a new ARGB surface (caller frees it with SDL_FreeSurface); nullptr for an
// empty string or a missing font.
SDL_Surface* renderSurface(const std::string& s, const Style& style);

// A rendered text ready to copy to the screen.
struct Rendered {
    SDL_Texture* texture = nullptr;
    int w = 0, h = 0;
};

// The texture for `s` in `style` on `renderer`, made on first use and cached; texture is
// nullptr for an empty string or a missing font. The pointer stays valid until the entry is
// trimmed (see endFrame) or the textures of the renderer are released.
Rendered rendered(SDL_Renderer* renderer, const std::string& s, const Style& style);

// Draws one line of `s` in `style` with the top of its capitals at y, its left edge, centre or right
// edge at x as `anchor` says, in the renderer's logical pixels, placed on whole pixels so that the
// glyphs stay as sharp as they were rendered. Returns the rendered line (texture nullptr when
// nothing was drawn).
Rendered drawLine(SDL_Renderer* renderer, const std::string& s, const Style& style, float x, float capTop,
                  Align anchor = Align::Left);
// Pixels from the top of a rendered line to the top of its capitals, and the capitals' height
// (0 for a missing font).
int capTopOffset(const Style& style);
int capHeight(const Style& style);

// Ends a drawing frame: cached texts that were not drawn for a while are dropped, so that a
// changing text (a score) does not fill memory with textures of its old values.
void endFrame();
// Number of cached textures, for diagnostics and tests.
size_t cachedCount();
// Number of lines rendered ahead and not drawn yet (after waiting for the worker), for tests.
size_t renderedAheadCount();

// Frees every cached texture made for `renderer` (all of them when renderer is nullptr).
void releaseTextures(SDL_Renderer* renderer = nullptr);
// Frees textures and fonts and closes SDL2_ttf (if this module opened it).
void shutdown();

}  // namespace platform::text
