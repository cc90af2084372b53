// Paints the phone page's own pictures with the game's art, at build time: the app icons the web
// app manifest names (the sizes phones ask for, plus a maskable one with the ship inside the safe
// circle), and the pieces of the loading screen (the ship, the menu's title, the bar frame and fill;
// its starfield is painted by the page itself: tools/web/starfield_painter.cpp).
//
//   page_art OUT_DIR BOLD_FONT.ttf     writes OUT_DIR/icon-{180,192,512}.png, icon-maskable-{192,512}.png,
//                                      ship.png, title.png, bar-frame.png, bar-fill.png;
//                                      BOLD_FONT is DejaVuSans-Bold.ttf, in the
//                                      folder of both faces
//
// Built for the web build and run under node (cmake/Web.cmake), so it needs nothing beyond the
// libraries the page links; any SDL2_image build can run it natively too.
#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "../picture_file.h"
#include "art/art.h"
#include "platform/render/text.h"
#include "scenes/scene_kit.h"

using aw::tools::savePicture;
using platform::Image;

namespace {

// A sprite at `scale` of its painted size (the page shows it at about its size on a phone).
Image sized(const Image& img, float scale) {
    return img.scaled(std::max(1, int(img.width() * scale + .5f)),
                      std::max(1, int(img.height() * scale + .5f)));
}

// The menu's title as the menu draws it (the scene kit's title, by the game's own text drawing),
// at twice its size for sharp screens: the page shows it at half its pixels, where the menu
// draws its own.
bool saveTitle(const std::string& fontPath, const std::string& path) {
    platform::text::setFontFolder(std::filesystem::path(fontPath).parent_path().string());
    platform::text::Style style;
    style.pixelSize = static_cast<int>(2.f * aw::kit::kTitleSize);
    style.bold = true;
    style.color = aw::kit::kTitleColor;
    bool ok = false;
    if (SDL_Surface* text = platform::text::renderSurface("ASTROWING", style)) {
        ok = IMG_SavePNG(text, path.c_str()) == 0;
        if (!ok) std::fprintf(stderr, "page_art: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        SDL_FreeSurface(text);
    } else {
        std::fprintf(stderr, "page_art: cannot draw the title with %s\n", fontPath.c_str());
    }
    platform::text::shutdown();
    return ok;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: page_art OUT_DIR BOLD_FONT.ttf\n");
        return 2;
    }
    std::string dir = argv[1];
    bool ok = true;
    ok = savePicture(aw::art::appIcon(180, .78f), dir + "/icon-180.png") && ok;
    ok = savePicture(aw::art::appIcon(192, .78f), dir + "/icon-192.png") && ok;
    ok = savePicture(aw::art::appIcon(512, .78f), dir + "/icon-512.png") && ok;
    // Maskable: the launcher may cut the icon to a circle of 80 % of its side. The 192-pixel one is
    // what a phone's launcher asks for; the 512-pixel one is for a splash screen.
    ok = savePicture(aw::art::appIcon(192, .5f), dir + "/icon-maskable-192.png") && ok;
    ok = savePicture(aw::art::appIcon(512, .5f), dir + "/icon-maskable-512.png") && ok;
    ok = savePicture(sized(aw::art::playerShip(), .8f), dir + "/ship.png") && ok;
    ok = saveTitle(argv[2], dir + "/title.png") && ok;
    ok = savePicture(sized(aw::art::barFrame(), .6f), dir + "/bar-frame.png") && ok;
    ok = savePicture(sized(aw::art::chargeFill(), .6f), dir + "/bar-fill.png") && ok;
    return ok ? 0 : 1;
}
