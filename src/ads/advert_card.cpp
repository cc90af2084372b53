/*
 * Builds the game's own advert card and draws its picture. advertCard() hands the platform the two
 * placement names, the title and drawShip as the drawing routine; drawShip keeps no state and
 * works each frame out afresh from the time `t` it is given.
 */
#include "ads/advert_card.h"

#include <cmath>

#include "state/vocabulary.h"

namespace aw {

namespace {

using platform::CardPainter;

SDL_Color rgba(uint32_t rgb, int a = 255) {
    return platform::cardColor(rgb, a);
}

// The ship, bobbing over three rings that widen and fade; `s` is the ship's half size.
void drawShip(CardPainter& p, SDL_FPoint centre, float s, float t) {
    SDL_FPoint ship{centre.x, centre.y + std::sin(t * 2.2f) * s * (0.02f / 0.13f)};
    for (int i = 0; i < 3; ++i) {
        // The three rings run a third of a cycle apart. At t = 0 the phases are 0, .33 and .67;
        // phase 0 gives radius 1.1 s, width 5 and alpha 170, and towards phase 1 these near 3 s, 2
        // and 0, so a ring has faded out when it jumps back to the start.
        float phase = std::fmod(t * 0.7f + static_cast<float>(i) / 3.f, 1.f);
        float r = s * (1.1f + phase * 1.9f);
        p.ring(ship, r, r + 2.f + 3.f * (1.f - phase), rgba(0x39E6FF, static_cast<int>((1.f - phase) * 170)));
    }
    p.disc(ship, s * 1.05f, rgba(0x7A4DFF, 90), rgba(0x7A4DFF, 0));
    auto at = [&](float x, float y) { return SDL_FPoint{ship.x + x * s, ship.y + y * s}; };
    // The flame's length stays between .2 and .9 of `s`, so it never turns inside out.
    float flame = 0.55f + 0.25f * std::sin(t * 23.f) + 0.1f * std::sin(t * 37.f);
    p.tri(at(-0.22f, 0.62f), at(0.22f, 0.62f), at(0.f, 0.62f + flame), rgba(0xFFD34D), rgba(0xFFD34D),
          rgba(0xFF4A1C, 0));
    p.tri(at(-0.12f, 0.62f), at(0.12f, 0.62f), at(0.f, 0.62f + flame * 0.6f), rgba(0xFFFFFF), rgba(0xFFFFFF),
          rgba(0xFFD34D, 0));
    // Wings, then the hull and the cockpit.
    p.tri(at(0.f, -0.2f), at(-1.0f, 0.55f), at(-0.25f, 0.62f), rgba(0x9AA8C8), rgba(0x3C4770),
          rgba(0x5D6A93));
    p.tri(at(0.f, -0.2f), at(1.0f, 0.55f), at(0.25f, 0.62f), rgba(0x9AA8C8), rgba(0x3C4770), rgba(0x5D6A93));
    p.tri(at(-1.0f, 0.55f), at(-0.9f, 0.2f), at(-0.6f, 0.45f), rgba(0xFF3FA4), rgba(0xFF3FA4),
          rgba(0xFF3FA4));
    p.tri(at(1.0f, 0.55f), at(0.9f, 0.2f), at(0.6f, 0.45f), rgba(0xFF3FA4), rgba(0xFF3FA4), rgba(0xFF3FA4));
    p.quad(at(0.f, -1.15f), at(0.3f, 0.5f), at(0.f, 0.7f), at(-0.3f, 0.5f), rgba(0xF2F6FF), rgba(0xB8C4E0),
           rgba(0x7D89AD), rgba(0xB8C4E0));
    p.quad(at(0.f, -0.55f), at(0.13f, -0.1f), at(0.f, 0.08f), at(-0.13f, -0.1f), rgba(0xB9FBFF),
           rgba(0x39E6FF), rgba(0x1678A8), rgba(0x39E6FF));
}

}  // namespace

platform::AdvertCard advertCard() {
    return {{placement::kVideo, placement::kRewardedVideo}, "ASTROWING", drawShip};
}

}  // namespace aw
