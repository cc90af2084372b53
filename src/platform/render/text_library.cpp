#include "platform/render/text_library.h"

#include <SDL.h>

#include "platform/core/loaded_library.h"

namespace platform::text {

namespace {

struct Loaded {
    TtfLibrary calls;
    std::string failure;
};

#ifdef __EMSCRIPTEN__
Loaded load() {
    Loaded l;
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
    return l;
}
#else
constexpr const char* kLibrary = "libSDL2_ttf-2.0.so.0";

Loaded load() {
    Loaded l;
    void* library = SDL_LoadObject(kLibrary);  // kept for the life of the process
    if (!library) {
        l.failure = SDL_GetError();
        return l;
    }
    TtfLibrary& c = l.calls;
    std::string& f = l.failure;
    bool all = findCall(library, kLibrary, "TTF_WasInit", c.wasInit, f);
    all = findCall(library, kLibrary, "TTF_Init", c.init, f) && all;
    all = findCall(library, kLibrary, "TTF_Quit", c.quit, f) && all;
    all = findCall(library, kLibrary, "TTF_OpenFontRW", c.openFontRW, f) && all;
    all = findCall(library, kLibrary, "TTF_CloseFont", c.closeFont, f) && all;
    all = findCall(library, kLibrary, "TTF_SetFontSize", c.setFontSize, f) && all;
    all = findCall(library, kLibrary, "TTF_SizeUTF8", c.sizeUTF8, f) && all;
    all = findCall(library, kLibrary, "TTF_SetFontWrappedAlign", c.setFontWrappedAlign, f) && all;
    all = findCall(library, kLibrary, "TTF_RenderUTF8_Blended", c.renderUTF8Blended, f) && all;
    all = findCall(library, kLibrary, "TTF_RenderUTF8_Blended_Wrapped", c.renderUTF8BlendedWrapped, f) && all;
    all = findCall(library, kLibrary, "TTF_GlyphMetrics32", c.glyphMetrics32, f) && all;
    all = findCall(library, kLibrary, "TTF_FontAscent", c.fontAscent, f) && all;
    if (!all) c = TtfLibrary{};
    return l;
}
#endif

const Loaded& loaded() {
    static const Loaded l = load();
    return l;
}

}  // namespace

const TtfLibrary* loadTtfLibrary(std::string& failure) {
    const Loaded& l = loaded();
    if (!l.calls.init) {
        failure = l.failure;
        return nullptr;
    }
    return &l.calls;
}

}  // namespace platform::text
