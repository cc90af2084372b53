// The page's own starfield painter: a small WebAssembly module of the game's starfield code alone
// (no SDL, no game) that the phone page fetches before the program and runs while the program
// downloads. It paints the first scene's tile, the loading screen shows it behind itself, and
// the program takes it for its first draw (web.cpp takePagePicture) instead of painting it again.
// The pixels are the game's own: the same code, and a test compares the two byte for byte.
//
// Built as a standalone module (cmake/Web.cmake astrowing_web_painter_target): the page calls
//   _initialize()                 once, first
//   paint_starfield(kind)         0 the menu's, 1 the game's: the address of its kStarfieldTile
//                                 squared RGBA pixels in the module's memory, row by row from
//                                 the top; valid until that kind is painted again (each kind
//                                 keeps its own). 0 for another kind.
#include <emscripten.h>

#include <optional>

#include "art/art.h"

namespace {
std::optional<platform::Image> painted[2];  // by kind
}

extern "C" EMSCRIPTEN_KEEPALIVE const void* paint_starfield(int kind) {
    if (kind != 0 && kind != 1) return nullptr;
    painted[kind].emplace(aw::art::starfield(kind == 1 ? aw::art::Backdrop::Game : aw::art::Backdrop::Menu));
    return painted[kind]->data();
}
