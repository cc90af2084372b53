// The atlas block painted when the game was built (tools/paint_atlas), kept in the program's
// read-only data. The browser build has it in two parts that the page downloads one after the
// other: it hands each over into the program's memory once it is in (nothing goes through the file
// system). Builds without one paint the sprites at start-up instead.
#include "art/atlas.h"
#include "platform/core/embedded_file.h"

#if !defined(ASTROWING_ATLAS_FILE) && defined(ASTROWING_ATLAS_BLOCK)
#include <emscripten.h>

#include <memory>
#endif

#ifdef ASTROWING_ATLAS_FILE
AW_EMBED_FILE(astrowing_atlas, ASTROWING_ATLAS_FILE);
#endif

namespace aw::art {

#if !defined(ASTROWING_ATLAS_FILE) && defined(ASTROWING_ATLAS_BLOCK)
namespace {

// A block of the page's data, taken into the program once: kept for the program's life, as the
// registered sprites point into it.
struct PageBlock {
    std::unique_ptr<uint8_t[]> bytes;
    size_t size = 0;
    bool in = false;  // taken, or the page has none
};

// Takes the page's block `name` once it is in: the page copies it straight into memory allocated
// here and left unfilled (filling 4 MB first costs a slow phone a hundredth of a second). False
// while it is on its way; a page without the block (or no page: the tools and tests under node)
// gives an empty one.
bool take(PageBlock& block, const char* name) {
    if (block.in) return true;
    // clang-format off
    const int size = EM_ASM_INT({
        return Module.pageBlockSize ? Module.pageBlockSize(UTF8ToString($0)) : -2;
    }, name);
    // clang-format on
    if (size == -1) return false;  // on its way
    block.in = true;
    if (size <= 0) return true;
    block.bytes.reset(new uint8_t[static_cast<size_t>(size)]);
    // clang-format off
    EM_ASM({ Module.pageTakeBlock(UTF8ToString($0), $1); }, name, block.bytes.get());
    // clang-format on
    block.size = static_cast<size_t>(size);
    return true;
}

}  // namespace
#endif

std::span<const uint8_t> embeddedAtlas() {
#if defined(ASTROWING_ATLAS_FILE)
    return AW_EMBEDDED_SPAN(astrowing_atlas);
#elif defined(ASTROWING_ATLAS_BLOCK)
    static PageBlock first;
    take(first, ASTROWING_ATLAS_BLOCK);
    return {first.bytes.get(), first.size};
#else
    return {};
#endif
}

std::optional<std::span<const uint8_t>> laterAtlas() {
#if !defined(ASTROWING_ATLAS_FILE) && defined(ASTROWING_LATER_ATLAS_BLOCK)
    static PageBlock later;
    if (!take(later, ASTROWING_LATER_ATLAS_BLOCK)) return std::nullopt;
    return std::span<const uint8_t>(later.bytes.get(), later.size);
#else
    return std::span<const uint8_t>();
#endif
}

bool atlasComesLater() {
#if !defined(ASTROWING_ATLAS_FILE) && defined(ASTROWING_LATER_ATLAS_BLOCK)
    // clang-format off
    return EM_ASM_INT({
        return Module.pageBlockSize && Module.pageBlockSize(UTF8ToString($0)) !== -2 ? 1 : 0;
    }, ASTROWING_LATER_ATLAS_BLOCK) != 0;
    // clang-format on
#else
    return false;
#endif
}

}  // namespace aw::art
