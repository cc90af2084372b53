// Paints the phone page's own pictures with the game's art, at build time: the app icons the web
// app manifest names (the sizes phones ask for, plus a maskable one with the ship inside the safe
// circle), and the pieces of the loading screen (the menu's and the game's starfield tiles behind the page,
// the ship, the menu's title, the bar frame and fill).
//
//   page_art OUT_DIR BOLD_FONT.ttf     writes OUT_DIR/icon-{180,192,512}.png, icon-maskable-512.png,
//                                      backdrop-{menu,game}.jpg, ship.png, title.png, bar-frame.png,
//                                      bar-fill.png
//
// Built for the web build and run under node (cmake/Web.cmake), so it needs nothing beyond the
// libraries the page links; any SDL2_image build can run it natively too.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "art/art.h"

using platform::Image;
using platform::Rgba;

namespace {

bool save(const Image& img, const std::string& path) {
    SDL_Surface* surf =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(img.data()), img.width(), img.height(), 32,
                                           img.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        std::fprintf(stderr, "page_art: %s: %s\n", path.c_str(), SDL_GetError());
        return false;
    }
    bool jpeg = path.size() > 4 && path.compare(path.size() - 4, 4, ".jpg") == 0;
    // SDL2_image's JPEG writer has three qualities; the middle one (below 66) halves the backdrop.
    int rc = jpeg ? IMG_SaveJPG(surf, path.c_str(), 60) : IMG_SavePNG(surf, path.c_str());
    SDL_FreeSurface(surf);
    if (rc != 0) {
        std::fprintf(stderr, "page_art: cannot write %s: %s\n", path.c_str(), IMG_GetError());
        return false;
    }
    return true;
}

// The ship on the menu's starfield, the ship taking `shipShare` of the icon's side.
Image icon(int size, float shipShare) {
    Image sky = aw::art::starfield(aw::art::Backdrop::Menu);
    Image out = sky.scaled(size, size);
    Image ship = aw::art::playerShip();
    // A soft light behind the ship, so that it stands out on a launcher of any colour.
    ship.glow(ship.width() * .08f, platform::hexRgb(0x38f4ff, 150), 1.2f);
    int side = std::max(1, int(size * shipShare + .5f));
    float k = float(side) / float(std::max(ship.width(), ship.height()));
    Image s =
        ship.scaled(std::max(1, int(ship.width() * k + .5f)), std::max(1, int(ship.height() * k + .5f)));
    out.draw(s, (size - s.width()) / 2, (size - s.height()) / 2);
    return out;
}

// A sprite at `scale` of its painted size (the page shows it at about its size on a phone).
Image sized(const Image& img, float scale) {
    return img.scaled(std::max(1, int(img.width() * scale + .5f)),
                      std::max(1, int(img.height() * scale + .5f)));
}

// The menu's title as the menu draws it (bold, light cyan), at twice its size for sharp screens.
bool saveTitle(const std::string& fontPath, const std::string& path) {
    if (TTF_Init() != 0) {
        std::fprintf(stderr, "page_art: SDL2_ttf: %s\n", TTF_GetError());
        return false;
    }
    bool ok = false;
    if (TTF_Font* font = TTF_OpenFont(fontPath.c_str(), 112)) {
        if (SDL_Surface* text = TTF_RenderUTF8_Blended(font, "ASTROWING", SDL_Color{140, 230, 255, 255})) {
            ok = IMG_SavePNG(text, path.c_str()) == 0;
            if (!ok) std::fprintf(stderr, "page_art: cannot write %s: %s\n", path.c_str(), IMG_GetError());
            SDL_FreeSurface(text);
        }
        TTF_CloseFont(font);
    } else {
        std::fprintf(stderr, "page_art: cannot open %s: %s\n", fontPath.c_str(), TTF_GetError());
    }
    TTF_Quit();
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
    ok = save(icon(180, .78f), dir + "/icon-180.png") && ok;
    ok = save(icon(192, .78f), dir + "/icon-192.png") && ok;
    ok = save(icon(512, .78f), dir + "/icon-512.png") && ok;
    // Maskable: the launcher may cut the icon to a circle of 80 % of its side.
    ok = save(icon(512, .5f), dir + "/icon-maskable-512.png") && ok;
    ok = save(aw::art::starfield(aw::art::Backdrop::Menu), dir + "/backdrop-menu.jpg") && ok;
    ok = save(aw::art::starfield(aw::art::Backdrop::Game), dir + "/backdrop-game.jpg") && ok;
    ok = save(sized(aw::art::playerShip(), .8f), dir + "/ship.png") && ok;
    ok = saveTitle(argv[2], dir + "/title.png") && ok;
    ok = save(sized(aw::art::barFrame(), .6f), dir + "/bar-frame.png") && ok;
    ok = save(sized(aw::art::chargeFill(), .6f), dir + "/bar-fill.png") && ok;
    return ok ? 0 : 1;
}
