// The atlas block painted when the game was built (tools/paint_atlas), kept in the program's
// read-only data. Builds without one (the browser build) paint the sprites at start-up instead.
#include "art/atlas.h"

#ifdef ASTROWING_ATLAS_FILE
// The assembler copies the file in as it stands.
asm(".section .rodata\n"
    ".balign 16\n"
    ".globl astrowing_atlas_begin\n"
    ".hidden astrowing_atlas_begin\n"
    ".globl astrowing_atlas_end\n"
    ".hidden astrowing_atlas_end\n"
    "astrowing_atlas_begin:\n"
    ".incbin \"" ASTROWING_ATLAS_FILE
    "\"\n"
    "astrowing_atlas_end:\n"
    ".previous\n");
extern "C" __attribute__((visibility("hidden"))) const uint8_t astrowing_atlas_begin[];
extern "C" __attribute__((visibility("hidden"))) const uint8_t astrowing_atlas_end[];
#endif

namespace aw::art {

std::span<const uint8_t> embeddedAtlas() {
#ifdef ASTROWING_ATLAS_FILE
    return {astrowing_atlas_begin, static_cast<size_t>(astrowing_atlas_end - astrowing_atlas_begin)};
#else
    return {};
#endif
}

}  // namespace aw::art
