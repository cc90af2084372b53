// The atlas block painted when the game was built (tools/paint_atlas), kept in the program's
// read-only data; the browser build finds it in the page's data file, read once. Builds without
// one paint the sprites at start-up instead.
#include "art/atlas.h"
#include "platform/core/embedded_file.h"

#ifdef ASTROWING_ATLAS_PATH
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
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
    // Read with plain read() calls straight into the block: a buffered stream would copy its
    // 3.5 MB twice.
    static const Block block = [] {
        Block b;
        const int fd = ::open(ASTROWING_ATLAS_PATH, O_RDONLY);
        if (fd < 0) return b;
        struct stat st {};
        if (::fstat(fd, &st) == 0 && st.st_size > 0) {
            const auto size = static_cast<size_t>(st.st_size);
            b.bytes.reset(new uint8_t[size]);
            size_t got = 0;
            while (got < size) {
                const ssize_t n = ::read(fd, b.bytes.get() + got, size - got);
                if (n <= 0) break;
                got += static_cast<size_t>(n);
            }
            if (got == size) b.size = size;  // else unread: the sprites are painted instead
        }
        ::close(fd);
        std::remove(ASTROWING_ATLAS_PATH);
        return b;
    }();
    return {block.bytes.get(), block.size};
#else
    return {};
#endif
}

}  // namespace aw::art
