// The atlas block painted when the game was built (tools/paint_atlas), kept in the program's
// read-only data; the browser build finds it in the page's data file, read once. Builds without
// one paint the sprites at start-up instead.
#include "art/atlas.h"
#include "platform/core/embedded_file.h"

#ifdef ASTROWING_ATLAS_PATH
#include <cstdio>
#include <fstream>
#include <memory>
#endif

#ifdef ASTROWING_ATLAS_FILE
AW_EMBED_FILE(astrowing_atlas, ASTROWING_ATLAS_FILE);
#endif

namespace aw::art {

std::span<const uint8_t> embeddedAtlas() {
#if defined(ASTROWING_ATLAS_FILE)
    return AW_EMBEDDED_SPAN(astrowing_atlas);
#elif defined(ASTROWING_ATLAS_PATH)
    // Read into the program once (into memory left unfilled: filling 5 MB first costs a slow phone
    // a tenth of a second); the file's copy is then removed, as nothing else reads it.
    struct Block {
        std::unique_ptr<uint8_t[]> bytes;
        size_t size = 0;
    };
    static const Block block = [] {
        Block b;
        std::ifstream in(ASTROWING_ATLAS_PATH, std::ios::binary | std::ios::ate);
        if (!in) return b;
        const std::streamoff size = in.tellg();
        in.seekg(0);
        if (size <= 0) return b;
        b.bytes.reset(new uint8_t[static_cast<size_t>(size)]);
        if (in.read(reinterpret_cast<char*>(b.bytes.get()), static_cast<std::streamsize>(size)))
            b.size = static_cast<size_t>(size);  // else unread: the sprites are painted instead
        in.close();
        std::remove(ASTROWING_ATLAS_PATH);
        return b;
    }();
    return {block.bytes.get(), block.size};
#else
    return {};
#endif
}

}  // namespace aw::art
