/*
 * Fills one table of SDL2_ttf function pointers per process and hands it to callers of
 * loadTtfLibrary. The browser build takes the addresses of linked functions; elsewhere each is
 * looked up by name in the shared library.
 */
#include "platform/render/text_library.h"

#include <SDL.h>

#include "platform/core/loaded_library.h"

namespace platform::text {

namespace {

#ifdef __EMSCRIPTEN__
LoadedCalls<TtfLibrary> load() {
    LoadedCalls<TtfLibrary> l;
    // Values go to the fields by position, so this order must match TtfLibrary's. TTF_WasInit and
    // TTF_Init have the same type: swapped, they would still compile.
    l.calls = {TTF_WasInit,
               TTF_Init,
               TTF_Quit,
               TTF_OpenFontRW,
               TTF_CloseFont,
               TTF_SetFontSize,
               TTF_SizeUTF8,
               TTF_SetFontWrappedAlign,
               TTF_RenderUTF8_Blended,
               TTF_RenderUTF8_Blended_Wrapped,
               TTF_GlyphMetrics32,
               TTF_FontAscent};
    // Set by hand, since no lookup can fail here.
    l.complete = true;
    return l;
}
#else
constexpr const char* kLibrary = "libSDL2_ttf-2.0.so.0";

LoadedCalls<TtfLibrary> load() {
    return loadCalls<TtfLibrary>(kLibrary, [](void* library, TtfLibrary& c, std::string& f) {
        bool all = findCall(library, kLibrary, "TTF_WasInit", c.wasInit, f);
        // The lookup stands before `&& all` so that it runs even after an earlier one failed; the
        // other way round, the first missing name would skip the rest.
        all = findCall(library, kLibrary, "TTF_Init", c.init, f) && all;
        all = findCall(library, kLibrary, "TTF_Quit", c.quit, f) && all;
        all = findCall(library, kLibrary, "TTF_OpenFontRW", c.openFontRW, f) && all;
        all = findCall(library, kLibrary, "TTF_CloseFont", c.closeFont, f) && all;
        all = findCall(library, kLibrary, "TTF_SetFontSize", c.setFontSize, f) && all;
        all = findCall(library, kLibrary, "TTF_SizeUTF8", c.sizeUTF8, f) && all;
        all = findCall(library, kLibrary, "TTF_SetFontWrappedAlign", c.setFontWrappedAlign, f) && all;
        all = findCall(library, kLibrary, "TTF_RenderUTF8_Blended", c.renderUTF8Blended, f) && all;
        all = findCall(library, kLibrary, "TTF_RenderUTF8_Blended_Wrapped", c.renderUTF8BlendedWrapped, f) &&
              all;
        all = findCall(library, kLibrary, "TTF_GlyphMetrics32", c.glyphMetrics32, f) && all;
        return findCall(library, kLibrary, "TTF_FontAscent", c.fontAscent, f) && all;
    });
}
#endif

}  // namespace

const TtfLibrary* loadTtfLibrary(std::string& failure) {
    // The static runs load() once, even with threads racing here. A failed result is kept too, so
    // later calls don't try again.
    static const LoadedCalls<TtfLibrary> loaded = load();
    return loaded.get(failure);
}

}  // namespace platform::text
