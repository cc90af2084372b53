// Paints every sprite of the game and writes them onto one contact sheet PNG, so a person can look at
// them: each sprite set with its name, the backgrounds tiled 2 x 2 (a seam would show), and a portrait
// phone-screen mock-up with the sprites at play size.
//
//   artsheet [out.png] [font.ttf]
//
// Build: g++ -std=c++20 -O2 -Isrc tools/artsheet.cpp src/art/art.cpp src/platform/paint.cpp
//        src/platform/random.cpp $(pkg-config --cflags --libs sdl2 SDL2_image SDL2_ttf)
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_ttf.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "art/art.h"

using platform::Image;
using platform::Rgba;

namespace {

struct Label {
    int x, y;
    std::string text;
};

constexpr int kSheetWidth = 2200;
constexpr int kGap = 14;
constexpr int kLabelHeight = 22;

// The mock-up shows the sprites as a 1080 x 1920 phone would at half size: 20 units of height.
constexpr int kMockW = 540, kMockH = 960;
constexpr float kMockPpu = kMockH / 20.f;

Image checker(int w, int h) {
    Image img(w, h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            img.setPixel(x, y, ((x / 12 + y / 12) % 2) ? Rgba{22, 24, 38, 255} : Rgba{30, 32, 50, 255});
    return img;
}

Image tiled2x2(const Image& tile) {
    Image half = tile.scaled(tile.width() / 2, tile.height() / 2);
    Image out(half.width() * 2, half.height() * 2);
    for (int j = 0; j < 2; ++j)
        for (int i = 0; i < 2; ++i) out.draw(half, i * half.width(), j * half.height());
    return out;
}

// The picture stretched by (sx, sy), as a scale on its object draws it.
Image widened(const Image& img, float sx, float sy) {
    return img.scaled(int(float(img.width()) * sx + .5f), int(float(img.height()) * sy + .5f));
}

// Draws `sprite` centred on the world point (x, y) of the mock-up screen, scaled to its ppu.
void place(Image& screen, const Image& sprite, float x, float y, float opacity = 1.f) {
    float k = kMockPpu / aw::art::kPixelsPerUnit;
    Image s = sprite.scaled(std::max(1, int(sprite.width() * k + .5f)),
                            std::max(1, int(sprite.height() * k + .5f)));
    float left = kMockW * .5f + x * kMockPpu - sprite.width() * k * .5f;
    float top = kMockH * .5f - y * kMockPpu - sprite.height() * k * .5f;
    screen.draw(s, int(std::lround(left)), int(std::lround(top)), opacity);
}

// Draws `sprite` with its top edge at world height `top`.
void placeTop(Image& screen, const Image& sprite, float x, float top) {
    float h = sprite.height() / aw::art::kPixelsPerUnit;
    place(screen, sprite, x, top - h * .5f);
}

Image mockup(const std::vector<aw::art::SpriteSet>& all) {
    auto find = [&](const char* name) -> const std::vector<Image>& {
        for (const auto& s : all)
            if (std::string(s.name) == name) return s.frames;
        std::fprintf(stderr, "no sprite %s\n", name);
        std::exit(1);
    };
    Image screen(kMockW, kMockH);
    const Image& bg = find("starfieldGame")[0];
    Image bgs = bg.scaled(int(bg.width() * kMockPpu / 100.f), int(bg.height() * kMockPpu / 100.f));
    for (int y = 0; y < kMockH; y += bgs.height())
        for (int x = 0; x < kMockW; x += bgs.width()) screen.draw(bgs, x, y);

    // A laser of full reach from a ship's nose: the middle's picture repeated up the beam, the flare
    // and the splash over its two ends, widened as the beam draws them.
    const float shipY = -6.4f, nose = shipY + .5f;
    for (float y = nose + .5f; y < nose + 14.f; y += 1.f) place(screen, find("laserMiddle")[0], 3.2f, y);
    place(screen, widened(find("laserStart")[0], 1.5f, 1.5f), 3.2f, nose);
    place(screen, widened(find("laserEnd")[0], 1.5f, 2.f), 3.2f, nose + 14.f);

    placeTop(screen, find("engineFlameMoving")[0], 0.f, shipY - .47f);
    place(screen, find("playerShip")[0], 0.f, shipY);
    place(screen, find("healEffect")[0], 0.f, shipY);
    place(screen, find("sideDrone")[0], -1.f, shipY - .1f);
    place(screen, find("sideDrone")[0], 1.f, shipY - .1f);
    place(screen, find("followDrone")[0], -.7f, shipY - 1.f);
    place(screen, find("followDrone")[0], .7f, shipY - 1.f);
    for (float y : {-4.6f, -3.f, -1.4f}) place(screen, find("playerBullet")[0], 0.f, y);
    for (float y : {-4.8f, -3.6f}) {
        place(screen, find("droneShot")[0], -1.f, y);
        place(screen, find("droneShot")[0], 1.f, y);
    }
    place(screen, find("homingShot")[0], -1.6f, -3.f);
    place(screen, find("playerBulletHit")[1], 0.f, 1.1f);

    place(screen, find("enemyShip")[0], 0.f, 1.6f);
    place(screen, find("enemyShip")[1], -3.2f, 4.5f);
    place(screen, find("enemyShip")[2], 2.f, 6.2f);
    place(screen, find("enemyShot")[0], -3.2f, 3.2f);
    place(screen, find("enemyShot")[0], -3.2f, 1.9f);
    place(screen, find("enemyShotHit")[1], -2.f, -1.f);
    place(screen, find("asteroid")[0], -2.6f, 0.f);
    place(screen, find("asteroid")[1], 3.6f, 2.5f);
    place(screen, find("explosion")[2], -1.f, 7.f);
    place(screen, find("bonusObject")[0], 1.2f, 3.6f);
    place(screen, find("bonusSparkle")[0], 1.6f, 4.0f);
    place(screen, find("healPickup")[0], -4.f, -3.f);

    place(screen, find("joystickBase")[0], -2.f, -8.f);
    place(screen, find("joystickKnob")[0], -1.6f, -7.8f);
    place(screen, find("barFrame")[0], -2.8f, 9.3f);
    place(screen, find("barFill")[0], -2.8f, 9.3f);
    place(screen, find("barFrame")[0], -2.8f, 8.7f);
    place(screen, find("chargeFill")[0], -2.8f, 8.7f);
    place(screen, find("pauseButtonPlaying")[0], 4.8f, 9.2f);
    place(screen, find("specialButton")[0], 4.2f, -8.3f);
    return screen;
}

}  // namespace

int main(int argc, char** argv) {
    std::string out = argc > 1 ? argv[1] : "/tmp/artsheet.png";
    std::string fontPath = argc > 2 ? argv[2] : "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";

    // Time the painting alone: best of a few runs.
    double best = 1e9;
    std::vector<aw::art::SpriteSet> all;
    for (int run = 0; run < 5; ++run) {
        auto t0 = std::chrono::steady_clock::now();
        all = aw::art::catalogue();
        double ms = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
        best = std::min(best, ms);
    }
    size_t frames = 0, pixelCount = 0;
    for (const auto& s : all) {
        frames += s.frames.size();
        for (const auto& f : s.frames) pixelCount += size_t(f.width()) * size_t(f.height());
    }
    std::printf("painted %zu sets, %zu images, %.1f Mpx in %.1f ms (best of 5)\n", all.size(), frames,
                pixelCount / 1e6, best);

    // Lay the sets out in rows.
    struct Slot {
        int x, y;
        const Image* img;
    };
    std::vector<Slot> slots;
    std::vector<Label> labels;
    std::vector<Image> extra;  // tiled backgrounds
    extra.reserve(all.size());
    int x = kGap, y = kGap, rowH = 0;
    auto put = [&](const char* name, const std::vector<const Image*>& imgs) {
        int w = 0, h = 0;
        for (const Image* i : imgs) w += i->width() + 6, h = std::max(h, i->height());
        w = std::max(w - 6, 120);
        if (x + w > kSheetWidth - kGap) x = kGap, y += rowH + kGap + kLabelHeight, rowH = 0;
        labels.push_back({x, y, name});
        int cx = x;
        for (const Image* i : imgs) slots.push_back({cx, y + kLabelHeight, i}), cx += i->width() + 6;
        x += w + kGap * 2;
        rowH = std::max(rowH, h);
    };
    for (const auto& s : all) {
        std::vector<const Image*> imgs;
        if (s.opaque) {
            extra.push_back(tiled2x2(s.frames[0]));
            imgs.push_back(&extra.back());
        } else {
            for (const auto& f : s.frames) imgs.push_back(&f);
        }
        put(s.name, imgs);
    }
    // The beam as it is drawn: the middle's picture repeated, the flare and the splash widened over its
    // two ends. The joins between the repeats must not show.
    auto framesOf = [&](const char* name) -> const Image& {
        for (const auto& s : all)
            if (std::string(s.name) == name) return s.frames[0];
        std::exit(1);
    };
    const Image &start = framesOf("laserStart"), &middle = framesOf("laserMiddle"),
                &end = framesOf("laserEnd");
    const Image flare = widened(start, 1.5f, 1.5f), splash = widened(end, 1.5f, 2.f);
    const int top = splash.height() / 2, bottom = top + middle.height() * 3;
    Image beam(flare.width(), bottom + flare.height() / 2);
    for (int k = 0; k < 3; ++k)
        beam.draw(middle, (beam.width() - middle.width()) / 2, top + k * middle.height());
    beam.draw(splash, (beam.width() - splash.width()) / 2, 0);
    beam.draw(flare, (beam.width() - flare.width()) / 2, bottom - flare.height() / 2);
    put("laser assembled", {&beam});
    Image mock = mockup(all);
    put("phone mock-up (half of 1080x1920)", {&mock});
    int sheetH = y + rowH + kLabelHeight + kGap;

    Image sheet = checker(kSheetWidth, sheetH);
    for (const Slot& s : slots) sheet.draw(*s.img, s.x, s.y);

    SDL_Surface* surf =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(sheet.data()), sheet.width(), sheet.height(), 32,
                                           sheet.width() * 4, SDL_PIXELFORMAT_RGBA32);
    if (!surf) {
        std::fprintf(stderr, "surface: %s\n", SDL_GetError());
        return 1;
    }
    if (TTF_Init() == 0) {
        if (TTF_Font* font = TTF_OpenFont(fontPath.c_str(), 14)) {
            for (const Label& l : labels) {
                SDL_Surface* t = TTF_RenderUTF8_Blended(font, l.text.c_str(), SDL_Color{220, 230, 255, 255});
                if (!t) continue;
                SDL_Rect dst{l.x, l.y + 2, t->w, t->h};
                SDL_BlitSurface(t, nullptr, surf, &dst);
                SDL_FreeSurface(t);
            }
            TTF_CloseFont(font);
        }
        TTF_Quit();
    }
    if (IMG_SavePNG(surf, out.c_str()) != 0) {
        std::fprintf(stderr, "save: %s\n", IMG_GetError());
        return 1;
    }
    SDL_FreeSurface(surf);
    std::printf("wrote %s (%dx%d)\n", out.c_str(), sheet.width(), sheet.height());
    return 0;
}
