#pragma once
// SDL2_ttf's calls the text module makes. On the desktop the library is loaded by the worker that
// opens the fonts while the game starts (or at the first text, where there is no worker), not when
// the program starts: with FreeType, HarfBuzz, GLib, PCRE2, Graphite2, Brotli, libpng and zlib it
// is ten libraries that would otherwise be mapped and linked before the program's first line
// runs. The browser build links it.
#include <SDL_ttf.h>

#include <string>

namespace platform::text {

struct TtfLibrary {
    decltype(&TTF_WasInit) wasInit = nullptr;
    decltype(&TTF_Init) init = nullptr;
    decltype(&TTF_Quit) quit = nullptr;
    decltype(&TTF_OpenFontRW) openFontRW = nullptr;
    decltype(&TTF_CloseFont) closeFont = nullptr;
    decltype(&TTF_SetFontSize) setFontSize = nullptr;
    decltype(&TTF_SizeUTF8) sizeUTF8 = nullptr;
    decltype(&TTF_SetFontWrappedAlign) setFontWrappedAlign = nullptr;
    decltype(&TTF_RenderUTF8_Blended) renderUTF8Blended = nullptr;
    decltype(&TTF_RenderUTF8_Blended_Wrapped) renderUTF8BlendedWrapped = nullptr;
    decltype(&TTF_GlyphMetrics32) glyphMetrics32 = nullptr;
    decltype(&TTF_FontAscent) fontAscent = nullptr;
};

// The library, loaded on the first call (from any thread; later calls wait for the first). Null
// when it cannot be loaded, with what failed in `failure`.
const TtfLibrary* loadTtfLibrary(std::string& failure);

}  // namespace platform::text
