// Paints the desktop's pictures of the game at build time, with the game's own art:
//
//   desktop_art icons DIR                 DIR/NxN.png, the app icon at every size a desktop's icon
//                                         theme looks for (48, 64, 128, 256 and 512 pixels)
//   desktop_art shrink IN.png OUT WIDTH   a screenshot the game wrote, scaled to WIDTH pixels across
//                                         and written as OUT (JPEG when OUT ends in .jpg), for the
//                                         README and the software centre's listing
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "art/art.h"
#include "picture_file.h"

namespace {

constexpr int kIconSizes[] = {48, 64, 128, 256, 512};

int icons(const std::string& dir) {
    bool ok = true;
    for (int size : kIconSizes) {
        std::string side = std::to_string(size);
        ok = aw::tools::savePicture(aw::art::appIcon(size), dir + "/" + side + "x" + side + ".png") && ok;
    }
    return ok ? 0 : 1;
}

int shrink(const std::string& in, const std::string& out, const char* widthText) {
    char* end = nullptr;
    long width = std::strtol(widthText, &end, 10);
    if (*widthText == '\0' || *end != '\0' || width < 1 || width > 8192) {
        std::fprintf(stderr, "desktop_art: bad width %s\n", widthText);
        return 2;
    }
    SDL_Surface* loaded = IMG_Load(in.c_str());
    if (!loaded) {
        std::fprintf(stderr, "desktop_art: cannot read %s: %s\n", in.c_str(), IMG_GetError());
        return 1;
    }
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) {
        std::fprintf(stderr, "desktop_art: %s: %s\n", in.c_str(), SDL_GetError());
        return 1;
    }
    platform::Image picture(rgba->w, rgba->h);
    for (int y = 0; y < rgba->h; ++y)
        std::memcpy(picture.data() + size_t(y) * size_t(rgba->w),
                    static_cast<const uint8_t*>(rgba->pixels) + size_t(y) * size_t(rgba->pitch),
                    size_t(rgba->w) * 4);
    SDL_FreeSurface(rgba);
    int height = std::max(1, int(picture.height() * double(width) / picture.width() + .5));
    return aw::tools::savePicture(picture.scaled(int(width), height), out) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "icons") == 0) return icons(argv[2]);
    if (argc == 5 && std::strcmp(argv[1], "shrink") == 0) return shrink(argv[2], argv[3], argv[4]);
    std::fprintf(stderr, "usage: desktop_art icons DIR | desktop_art shrink IN.png OUT WIDTH\n");
    return 2;
}
