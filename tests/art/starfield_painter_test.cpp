// The phone page's starfield painter (tools/web/starfield_painter.cpp, a module of its own) paints
// the game's starfields: the page shows its tile and the program draws it as its own, so every
// byte must be the game's. Run under node, beside the painter the web build makes.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "art/art.h"

// The painter, instantiated once with the imports the page gives it, paints `kind` (0 the menu's,
// 1 the game's): the address of its tile in the painter's memory, 0 when it paints none.
// clang-format off
EM_JS(int, paintWithThePagesPainter, (const char* path, int kind), {
    if (!Module.testPainter) {
        var bytes = require("fs").readFileSync(UTF8ToString(path));
        var imports = {wasi_snapshot_preview1: {proc_exit: function(code) { throw new Error("stopped " + code); }}};
        Module.testPainter = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports).exports;
        Module.testPainter._initialize();
    }
    return Module.testPainter.paint_starfield(kind);
});
// `size` bytes of the painter's memory from `at`, into `out`.
EM_JS(void, copyFromThePagesPainter, (int at, uint8_t* out, size_t size), {
    HEAPU8.set(new Uint8Array(Module.testPainter.memory.buffer, at, size), out);
});
// clang-format on

namespace {

// Both kinds painted, then each read: a tile stays as painted while the other kind is painted
// (the pixels the page hands to the program stay good whatever it paints next).
TEST(StarfieldPainterTest, ThePagesPainterPaintsTheGamesStarfieldsByteForByte) {
    const size_t bytes = size_t(aw::art::kStarfieldTile) * aw::art::kStarfieldTile * 4;
    const int menuAt = paintWithThePagesPainter(ASTROWING_STARFIELD_PAINTER, 0);
    const int gameAt = paintWithThePagesPainter(ASTROWING_STARFIELD_PAINTER, 1);
    ASSERT_NE(menuAt, 0);
    ASSERT_NE(gameAt, 0);
    for (auto [at, backdrop] :
         {std::pair{menuAt, aw::art::Backdrop::Menu}, std::pair{gameAt, aw::art::Backdrop::Game}}) {
        SCOPED_TRACE(int(backdrop));
        std::vector<uint8_t> tile(bytes);
        copyFromThePagesPainter(at, tile.data(), tile.size());
        platform::Image game = aw::art::starfield(backdrop);
        ASSERT_EQ(size_t(game.width()) * game.height() * 4, bytes);
        const auto* expected = reinterpret_cast<const uint8_t*>(game.data());
        size_t differing = 0;
        for (size_t i = 0; i < bytes; ++i) differing += tile[i] != expected[i];
        EXPECT_EQ(differing, 0u);
    }
    EXPECT_EQ(paintWithThePagesPainter(ASTROWING_STARFIELD_PAINTER, 2), 0);  // no third kind
}

}  // namespace
#endif
