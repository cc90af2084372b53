// Paints every sprite of the game and synthesises every sound effect, and writes them as an atlas
// block (art/atlas.h) and an effects block (audio/effects.h), which the build then puts inside the
// program: paint_atlas ATLAS_FILE EFFECTS_FILE [--leave NAME...]. The sprite sets named after
// --leave stay out of the atlas (the program paints them when it starts).
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/atlas.h"
#include "audio/effects.h"

namespace {

bool writeBlock(const char* path, const std::vector<uint8_t>& block) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) std::fprintf(stderr, "paint_atlas: cannot write %s\n", path);
    return static_cast<bool>(out);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3 || (argc > 3 && std::strcmp(argv[3], "--leave") != 0)) {
        std::fprintf(stderr, "usage: paint_atlas ATLAS_FILE EFFECTS_FILE [--leave NAME...]\n");
        return 2;
    }
    std::set<std::string> left;
    for (int i = 4; i < argc; ++i) left.insert(argv[i]);
    std::vector<uint8_t> atlas =
        aw::art::packAtlas(aw::art::catalogue(aw::art::kScreenPixelsPerUnit,
                                              [&](const char* name) { return left.count(name) == 0; }),
                           aw::art::kScreenPixelsPerUnit);
    std::vector<platform::Pcm> effects;
    for (const aw::sounds::EffectRecipe& recipe : aw::sounds::effectRecipes())
        effects.push_back(recipe.make());
    return writeBlock(argv[1], atlas) && writeBlock(argv[2], aw::sounds::packEffects(effects)) ? 0 : 1;
}
