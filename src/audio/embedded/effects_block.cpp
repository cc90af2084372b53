// The effects block synthesised when the game was built (tools/paint_atlas), kept in the program's
// read-only data. Builds without one (the browser build) synthesise the effects when first played.
#include "audio/effects.h"
#include "platform/core/embedded_file.h"

#ifdef ASTROWING_EFFECTS_FILE
AW_EMBED_FILE(astrowing_effects, ASTROWING_EFFECTS_FILE);
#endif

namespace aw::sounds {

std::span<const uint8_t> embeddedEffects() {
#ifdef ASTROWING_EFFECTS_FILE
    return AW_EMBEDDED_SPAN(astrowing_effects);
#else
    return {};
#endif
}

}  // namespace aw::sounds
