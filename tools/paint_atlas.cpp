// Paints every sprite of the game and writes them as one atlas block (art/atlas.h), which the build
// then puts inside the program: paint_atlas FILE.
#include <cstdio>
#include <fstream>

#include "art/art.h"
#include "art/atlas.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: paint_atlas FILE\n");
        return 2;
    }
    std::vector<uint8_t> block =
        aw::art::packAtlas(aw::art::catalogue(aw::art::kScreenPixelsPerUnit), aw::art::kScreenPixelsPerUnit);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "paint_atlas: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
