// Paints every sprite of the game and synthesises every sound effect, and writes them as an atlas
// block (art/atlas.h) and an effects block (audio/effects.h), which the build then puts inside the
// program: paint_atlas ATLAS_FILE EFFECTS_FILE [--as-painted] [--split LATER_FILE] [--leave NAME...].
// The sprite sets named after --leave stay out of the atlas (the program paints them when it
// starts). With --split the atlas comes in two blocks: ATLAS_FILE holds the sets the menu draws
// (scenes/menu_sprites.h), LATER_FILE the others (the phone page downloads the first before the
// menu's first frame and the other after it). The sprites
// go in ready to upload: their clear edges bled, the starfields also resampled to the size they
// are drawn at; with --as-painted they go in as painted (the phone page, which downloads the
// atlas: bled edges compress less well, and its uploads bleed only the pictures drawn).
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <set>
#include <string>
#include <vector>

#include "art/art.h"
#include "art/atlas.h"
#include "audio/effects.h"
#include "platform/render/picture_prep.h"
#include "scenes/menu_sprites.h"

namespace {

bool writeBlock(const char* path, const std::vector<uint8_t>& block) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(block.size()));
    out.close();
    if (!out) std::fprintf(stderr, "paint_atlas: cannot write %s\n", path);
    return static_cast<bool>(out);
}

// What each upload would do at the start, done here once: the sprites' clear edges bled, and the
// starfields resampled to the size a software renderer draws them at on a screen of pixel scale 1.
std::vector<aw::art::SetExtras> prepareForUpload(std::vector<aw::art::SpriteSet>& sets) {
    std::vector<aw::art::SetExtras> extras(sets.size());
    for (size_t i = 0; i < sets.size(); ++i) {
        aw::art::SpriteSet& set = sets[i];
        if (!set.opaque) {
            for (platform::Image& frame : set.frames) {
                std::vector<platform::Rgba> bled =
                    platform::bleedEdges(frame.data(), frame.width(), frame.height());
                std::copy(bled.begin(), bled.end(), frame.data());
            }
            extras[i].edgesBled = true;
        }
        for (const aw::art::StarfieldSet& field : aw::art::kStarfields) {
            if (std::strcmp(field.name, set.name) != 0) continue;
            const platform::Image& tile = set.frames.front();
            const int side = aw::art::kStarfieldDrawnTile;
            platform::Image copy =
                platform::resampledLinear(tile.data(), tile.width(), tile.height(), side, side);
            if (!copy.empty()) extras[i].sizedCopies.push_back(std::move(copy));
        }
    }
    return extras;
}

}  // namespace

int main(int argc, char** argv) {
    int at = 3;
    const bool asPainted = argc > at && std::strcmp(argv[at], "--as-painted") == 0;
    if (asPainted) ++at;
    const char* laterFile = nullptr;
    if (argc > at + 1 && std::strcmp(argv[at], "--split") == 0) {
        laterFile = argv[at + 1];
        at += 2;
    }
    if (argc < 3 || (argc > at && std::strcmp(argv[at], "--leave") != 0)) {
        std::fprintf(stderr,
                     "usage: paint_atlas ATLAS_FILE EFFECTS_FILE [--as-painted] [--split LATER_FILE] "
                     "[--leave NAME...]\n");
        return 2;
    }
    std::set<std::string> left;
    for (int i = at + 1; i < argc; ++i) left.insert(argv[i]);
    const std::set<std::string> menu(std::begin(aw::kMenuSpriteSets), std::end(aw::kMenuSpriteSets));
    // The sets of one block: all of them, or with --split the menu's (first) or the others.
    auto block = [&](bool first) {
        std::vector<aw::art::SpriteSet> sets =
            aw::art::catalogue(aw::art::kScreenPixelsPerUnit, [&](const char* name) {
                return left.count(name) == 0 && (!laterFile || (menu.count(name) != 0) == first);
            });
        std::vector<aw::art::SetExtras> extras =
            asPainted ? std::vector<aw::art::SetExtras>() : prepareForUpload(sets);
        return aw::art::packAtlas(sets, aw::art::kScreenPixelsPerUnit, extras);
    };
    std::vector<platform::Pcm> effects;
    for (const aw::sounds::EffectRecipe& recipe : aw::sounds::effectRecipes())
        effects.push_back(recipe.make());
    return writeBlock(argv[1], block(true)) && (!laterFile || writeBlock(laterFile, block(false))) &&
                   writeBlock(argv[2], aw::sounds::packEffects(effects))
               ? 0
               : 1;
}
