// Paints every sprite of the game and writes them as one atlas block (art/atlas.h), which the build
// then puts inside the program: paint_atlas FILE [--leave NAME...]. The sets named after --leave
// stay out of the block (the program paints them when it starts).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>

#include "art/art.h"
#include "art/atlas.h"

int main(int argc, char** argv) {
    if (argc < 2 || (argc > 2 && std::strcmp(argv[2], "--leave") != 0)) {
        std::fprintf(stderr, "usage: paint_atlas FILE [--leave NAME...]\n");
        return 2;
    }
    std::set<std::string> left;
    for (int i = 3; i < argc; ++i) left.insert(argv[i]);
    std::vector<uint8_t> block =
        aw::art::packAtlas(aw::art::catalogue(aw::art::kScreenPixelsPerUnit,
                                              [&](const char* name) { return left.count(name) == 0; }),
                           aw::art::kScreenPixelsPerUnit);
    std::ofstream out(argv[1], std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "paint_atlas: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
