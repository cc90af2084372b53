// The phone page's starfield painter (tools/web/starfield_painter.cpp, a module of its own) paints
// the game's starfields: the page shows its tile and the program draws it as its own, so every
// byte must be the game's. Run under node, beside the painter the web build makes.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "art/art.h"

// The painter's tile of `kind` (0 the menu's, 1 the game's) into `out` (`size` bytes); 0 when it
// paints none. The painter is instantiated with the imports the page gives it.
// clang-format off
EM_JS(int, paintWithThePagesPainter, (const char* path, int kind, uint8_t* out, size_t size), {
    var bytes = require("fs").readFileSync(UTF8ToString(path));
    var imports = {wasi_snapshot_preview1: {proc_exit: function(code) { throw new Error("stopped " + code); }}};
    var painter = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports).exports;
    painter._initialize();
    var at = painter.paint_starfield(kind);
    if (!at) return 0;
    HEAPU8.set(new Uint8Array(painter.memory.buffer, at, size), out);
    return 1;
});
// clang-format on

namespace {

TEST(StarfieldPainterTest, ThePagesPainterPaintsTheGamesStarfieldsByteForByte) {
    const size_t bytes = size_t(aw::art::kStarfieldTile) * aw::art::kStarfieldTile * 4;
    for (auto [kind, backdrop] :
         {std::pair{0, aw::art::Backdrop::Menu}, std::pair{1, aw::art::Backdrop::Game}}) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> tile(bytes);
        ASSERT_TRUE(paintWithThePagesPainter(ASTROWING_STARFIELD_PAINTER, kind, tile.data(), tile.size()));
        platform::Image game = aw::art::starfield(backdrop);
        ASSERT_EQ(size_t(game.width()) * game.height() * 4, bytes);
        const auto* expected = reinterpret_cast<const uint8_t*>(game.data());
        size_t differing = 0;
        for (size_t i = 0; i < bytes; ++i) differing += tile[i] != expected[i];
        EXPECT_EQ(differing, 0u);
    }
    // No third kind.
    std::vector<uint8_t> none(bytes);
    EXPECT_FALSE(paintWithThePagesPainter(ASTROWING_STARFIELD_PAINTER, 2, none.data(), none.size()));
}

}  // namespace
#endif
