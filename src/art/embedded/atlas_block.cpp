// The atlas block painted when the game was built (tools/paint_atlas), kept in the program's
// read-only data. Builds without one (the browser build) paint the sprites at start-up instead.
#include "art/atlas.h"
#include "platform/core/embedded_file.h"

#ifdef ASTROWING_ATLAS_FILE
AW_EMBED_FILE(astrowing_atlas, ASTROWING_ATLAS_FILE);
#endif

namespace aw::art {

std::span<const uint8_t> embeddedAtlas() {
#ifdef ASTROWING_ATLAS_FILE
    return AW_EMBEDDED_SPAN(astrowing_atlas);
#else
    return {};
#endif
}

}  // namespace aw::art
