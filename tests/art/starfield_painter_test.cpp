// The phone page's starfield painter (tools/web/starfield_painter.cpp, a module of its own) paints
// the game's starfields: the page shows its tile and the program draws it as its own, so every
// byte must be the game's. Run under node, beside the painter the web build makes.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "art/art.h"

namespace {

// The painter's tile of `kind` (0 the menu's, 1 the game's) in `out`; false when it paints none.
// It is instantiated with the imports the page gives it.
bool paintWithThePagesPainter(int kind, std::vector<uint8_t>& out) {
    // clang-format off
    return EM_ASM_INT({
        var bytes = require('fs').readFileSync(UTF8ToString($0));
        var imports = { wasi_snapshot_preview1: { proc_exit: function (code) { throw new Error('stopped ' + code); } } };
        var painter = new WebAssembly.Instance(new WebAssembly.Module(bytes), imports).exports;
        painter._initialize();
        var at = painter.paint_starfield($1);
        if (!at) return 0;
        HEAPU8.set(new Uint8Array(painter.memory.buffer, at, $3), $2);
        return 1;
    }, ASTROWING_STARFIELD_PAINTER, kind, out.data(), out.size()) != 0;
    // clang-format on
}

TEST(StarfieldPainterTest, ThePagesPainterPaintsTheGamesStarfieldsByteForByte) {
    const size_t bytes = size_t(aw::art::kStarfieldTile) * aw::art::kStarfieldTile * 4;
    for (auto [kind, backdrop] : {std::pair{0, aw::art::Backdrop::Menu}, std::pair{1, aw::art::Backdrop::Game}}) {
        SCOPED_TRACE(kind);
        std::vector<uint8_t> tile(bytes);
        ASSERT_TRUE(paintWithThePagesPainter(kind, tile));
        platform::Image game = aw::art::starfield(backdrop);
        ASSERT_EQ(size_t(game.width()) * game.height() * 4, bytes);
        const auto* expected = reinterpret_cast<const uint8_t*>(game.data());
        size_t differing = 0;
        for (size_t i = 0; i < bytes; ++i) differing += tile[i] != expected[i];
        EXPECT_EQ(differing, 0u);
    }
    std::vector<uint8_t> none(bytes);
    EXPECT_FALSE(paintWithThePagesPainter(2, none));  // no third kind
}

}  // namespace
#endif
