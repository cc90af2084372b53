// The player's ship and its escorts, every shot, the enemies, the asteroids and the pickups.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "art/art.h"
#include "art/canvas.h"

namespace aw::art {

namespace {

// ---- Flames and shots -------------------------------------------------------------------------------

// Right-and-left outline of a flame hanging from `top`: flat where it leaves the nozzle, pointed at the
// far end, its sides rippling with `phase`.
std::vector<Vec2> flamePath(float top, float halfWidth, float length, float phase) {
    // `right` holds the right side from the nozzle to the tip, and `pts` the closed outline: down
    // the right side, then back up the left. The flat top is the closing edge between the last
    // point and the first.
    std::vector<Vec2> right, pts;
    constexpr int kSteps = 14;
    for (int i = 0; i <= kSteps; ++i) {
        float t = float(i) / kSteps;
        // The ripple is scaled by t, so it is nothing at the nozzle and at most 12% near the tip.
        // The top therefore keeps its exact width whatever the phase.
        float ripple = 1.f + .12f * std::sin(t * 9.f + phase) * t;
        // The width falls slowly at first and then sharply: halfway down it is still .5 to the
        // power .65, about 64%. At t = 1 it is exactly zero, which gives the point.
        right.push_back({halfWidth * std::pow(1.f - t, .65f) * ripple, top - length * t});
    }
    for (Vec2 p : right) pts.push_back(p);
    // The left side mirrors the right in reverse order, which keeps the outline from crossing
    // itself. The tip has x = 0 and is skipped, as mirroring it would only repeat the same point.
    for (auto it = right.rbegin(); it != right.rend(); ++it)
        if (it->x > 0.f) pts.push_back({-it->x, it->y});
    return pts;
}

Image flameFrame(float halfWidth, float length, float phase) {
    Canvas cv(halfWidth * 2.f + .16f, length + .08f);
    // The root is .02 below the canvas's top edge for any length, and the rest of the spare height
    // lies under the tip.
    float top = length * .5f + .02f;
    auto outer = flamePath(top, halfWidth, length, phase);
    // The inner flames hang from the same root but are narrower and shorter, and their phases are
    // shifted so that the three layers do not ripple in step.
    auto mid = flamePath(top, halfWidth * .62f, length * .78f, phase + 1.3f);
    auto core = flamePath(top, halfWidth * .32f, length * .5f, phase + 2.1f);
    Mask outerMask = cv.polygon(outer);
    cv.halo(outerMask, .07f, withAlpha(kBlue, .8f));
    float bottom = top - length;
    // Each layer fades to zero alpha exactly at its own tip, so neither the outer flame nor the
    // shorter ones inside it end in a hard point.
    cv.fill(
        outerMask,
        cv.linear({0, top}, {0, bottom},
                  {{0, withAlpha(kCyan, .95f)}, {.45f, withAlpha(kBlue, .85f)}, {1, withAlpha(kViolet, 0)}}));
    cv.fill(cv.polygon(mid),
            cv.linear({0, top}, {0, top - length * .78f}, {{0, kIce}, {1, withAlpha(kCyan, 0)}}));
    cv.fill(cv.polygon(core),
            cv.linear({0, top}, {0, top - length * .5f}, {{0, kWhite}, {1, withAlpha(kWhite, 0)}}));
    return cv.image;
}

std::vector<Image> flameFrames(float halfWidth, float length) {
    // The frames differ in length as well as in ripple, which makes the flame flicker. Each canvas
    // is sized from the stretched length, so the heights differ too: a length of .75 gives .83,
    // .725 and .785. Lined up by their top edges, the frames keep the root still.
    const float stretch[3] = {1.f, .86f, .94f};
    std::vector<Image> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(flameFrame(halfWidth, length * stretch[i], float(i) * 2.1f));
    return frames;
}

// A glowing bolt between two points: halo, coloured body, white core.
Image bolt(float w, float h, float width, Rgba colour) {
    Canvas cv(w, h);
    // The line's ends add half its width, so that is taken off, along with .07 at each end for the
    // halo. With h = .64 and width = .12, half is .25 - .06 = .19: the bolt ends at .25 in a half
    // canvas of .32. `h` must be greater than width + .14, or the line would turn over.
    float half = (h - .14f) * .5f - width * .5f;
    Mask body = cv.line({0, -half}, {0, half}, width);
    cv.halo(body, .07f, withAlpha(colour, .9f));
    cv.fill(body, colour);
    cv.fill(cv.line({0, -half}, {0, half}, width * .42f), kWhite);
    return cv.image;
}

// Four frames of a small hit burst: a flash, a widening ring and sparks flying out.
std::vector<Image> hitBurst(Rgba colour, float turn) {
    std::vector<Image> frames;
    for (int f = 0; f < 4; ++f) {
        Canvas cv(.5f, .5f);
        // p takes the values .25, .5, .75 and 1, and fade goes from 1 through .775 and .55 to
        // .325. The last frame is still visible; the burst does not fade out by itself.
        float p = float(f + 1) / 4.f, fade = 1.f - (p - .25f) * .9f;
        // The ring grows from about .07 to .15 in radius while its line thins from about .03 to
        // .01.
        Mask ring = cv.ring({0, 0}, .04f + .11f * p, .01f + .025f * (1.f - p));
        Mask sparks;
        // The alternating offsets of .2 and -.1 radian break up the even spacing of 60 degrees, so
        // the sparks look scattered yet stay the same from frame to frame. `turn` rotates them
        // all.
        for (int i = 0; i < 6; ++i) {
            // Sparks fly ahead of the ring and shrink as they go.
            float a = turn + float(i) * kPi / 3.f + (i % 2 ? .2f : -.1f);
            // In the last frame a spark reaches from .22 to .235, close to the canvas edge at .25.
            // Faster sparks would need a larger canvas.
            float r0 = .06f + .16f * p, r1 = r0 + .015f + .06f * (1.f - p);
            sparks.unite(cv.line(polar(r0, a), polar(r1, a), .024f));
        }
        // Squaring makes the flash collapse quickly: its radius goes from about .076 to .045, .026
        // and then .02.
        Mask flash = cv.circle({0, 0}, .02f + .1f * (1.f - p) * (1.f - p));
        Mask all = ring;
        // One mask for all the parts gives a single glow; halos drawn part by part would add up
        // where they overlap. The parts stay separate for their own colours.
        all.unite(sparks).unite(flash);
        cv.halo(all, .06f, withAlpha(colour, fade));
        // The ring fades faster than the sparks, from about 88% to 16%.
        cv.fill(ring, withAlpha(colour, fade * (1.f - p * .5f)));
        cv.fill(sparks, withAlpha(shade(colour, .5f), fade));
        cv.fill(flash, withAlpha(kWhite, fade));
        frames.push_back(cv.image);
    }
    return frames;
}

// Multiplies the colour of every painted pixel by a noise texture (brightness `lo` to `hi`).
void texture(Image& img, uint32_t seed, float cell, float lo, float hi) {
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            Rgba c = img.pixel(x, y);
            // Fully clear pixels have no colour to see, so the noise is not worked out for them.
            if (c.a == 0) continue;
            // `cell` is measured in pixels, not in canvas units: a larger value gives broader
            // patches, and the grain's size relative to the picture depends on its resolution.
            float n = platform::fractalNoise(float(x) / cell, float(y) / cell, seed, 3);
            float k = lo + (hi - lo) * n;
            // The factor may be above 1, so the result is clamped before it is narrowed to a byte:
            // 230 * 1.2 = 276 becomes 255 and does not wrap round. Adding .5 rounds to the nearest
            // value. Alpha is passed on unchanged, which keeps soft edges soft.
            auto m = [k](uint8_t v) { return uint8_t(std::clamp(float(v) * k + .5f, 0.f, 255.f)); };
            img.setPixel(x, y, {m(c.r), m(c.g), m(c.b), c.a});
        }
    }
}

}  // namespace

// ---- Player ship and escorts ------------------------------------------------------------------------

Image playerShip() {
    Canvas cv(1.5f, 1.5f);
    // The right half from nose to tail, with both ends on the axis; mirrored supplies the left.
    // The .62 and -.5 given to neonHull are this outline's top and bottom and must follow it if it
    // changes.
    auto hull = mirrored({{0, .62},
                          {.07, .46},
                          {.12, .22},
                          {.15, .04},
                          {.40, -.13},
                          {.58, -.26},
                          {.60, -.40},
                          {.43, -.37},
                          {.20, -.31},
                          {.16, -.44},
                          {.09, -.50},
                          {0, -.50}});
    neonHull(cv, hull, kCyan, .62f, -.5f);
    for (float s : {-1.f, 1.f}) {
        // A dark panel on each wing, painted over the hull, with a bright line along its leading
        // edge.
        cv.fill(cv.polygon({{s * .2f, -.08f}, {s * .5f, -.26f}, {s * .5f, -.34f}, {s * .22f, -.27f}}),
                withAlpha(kHullDark, .85f));
        cv.fill(cv.line({s * .18f, -.1f}, {s * .5f, -.29f}, .025f), kCyan);
        // Only the centre is multiplied by s; the half width is added and taken away afterwards.
        // This keeps the left coordinate smaller than the right on both sides: for s = -1 the gun
        // spans -.558 to -.502.
        Mask gun = cv.roundRect(s * .53f - .028f, -.36f, s * .53f + .028f, -.1f, .028f);
        cv.halo(gun, .05f, kCyan);
        cv.fill(gun, cv.linear({0, -.1f}, {0, -.36f}, {{0, kIce}, {1, kCyan}}));
    }
    // A translucent ridge down the middle, painted before the canopy so that the canopy covers it.
    cv.fill(cv.polygon({{0, .52}, {.035, .3}, {.045, -.42}, {-.045, -.42}, {-.035, .3}}),
            withAlpha(shade(kHullLight, .25f), .5f));
    canopy(cv, {0, .18f}, {.068f, .16f}, kCyan);
    // The nozzle starts at -.45, inside the hull that ends at -.5, and sticks out .04 below it, so
    // no gap can show.
    Mask nozzle = cv.roundRect(-.1f, -.54f, .1f, -.45f, .035f);
    cv.halo(nozzle, .05f, kBlue);
    cv.fill(nozzle, cv.linear({0, -.45f}, {0, -.54f}, {{0, kBlue}, {1, kIce}}));
    return cv.image;
}

std::vector<Image> engineFlameIdle() {
    return flameFrames(.12f, .3f);
}

std::vector<Image> engineFlameMoving() {
    // Built like the idle flame but two and a half times as long and only slightly wider, so that
    // speed shows mostly in length.
    return flameFrames(.14f, .75f);
}

Image sideDrone() {
    Canvas cv(.62f, .62f);
    for (float s : {-1.f, 1.f}) {
        // Each fin is a closed shape of its own, so it is flipped with s and not passed through
        // mirrored, which is used here for hulls that meet on the axis.
        auto fin = std::vector<Vec2>{{s * .1f, .02f}, {s * .23f, -.08f}, {s * .22f, -.18f}, {s * .08f, -.1f}};
        neonHull(cv, fin, kCyan, .0f, -.18f, .022f);
    }
    // The barrel starts at .06 and the fins' inner corners also lie within .15 of the centre, so
    // the pod painted next hides all these roots.
    Mask barrel = cv.roundRect(-.026f, .06f, .026f, .25f, .02f);
    cv.halo(barrel, .05f, kCyan);
    cv.fill(barrel, kIce);
    Mask pod = cv.circle({0, 0}, .15f);
    Mask rim = cv.ring({0, 0}, .15f, .026f);
    cv.halo(rim, .08f, withAlpha(kCyan, .8f));
    cv.fill(pod, cv.linear({0, .15f}, {0, -.15f}, {{0, kHullLight}, {1, kHullDark}}));
    cv.fill(rim, kCyan);
    cv.fill(cv.circle({0, 0}, .06f), cv.radial({-.02f, .02f}, .08f, {{0, kWhite}, {.6f, kCyan}, {1, kBlue}}));
    return cv.image;
}

Image followDrone() {
    Canvas cv(.62f, .62f);
    // The last point, at -.17 on the axis, is higher than the wing tips at -.2, which notches the
    // tail.
    auto hull = mirrored({{0, .24}, {.07, .06}, {.22, -.14}, {.2, -.2}, {.07, -.12}, {0, -.17}});
    neonHull(cv, hull, kViolet, .24f, -.2f, .026f);
    cv.fill(cv.line({.07f, -.05f}, {.19f, -.15f}, .018f), kViolet);
    cv.fill(cv.line({-.07f, -.05f}, {-.19f, -.15f}, .018f), kViolet);
    Mask eye = cv.circle({0, .0f}, .045f);
    cv.halo(eye, .05f, kMagenta);
    cv.fill(eye, cv.radial({0, 0}, .05f, {{0, kWhite}, {1, kMagenta}}));
    return cv.image;
}

// ---- Shots ------------------------------------------------------------------------------------------

Image playerBullet() {
    // A width of .12 in a canvas .26 wide leaves .07 on each side, the same room for the halo that
    // bolt() keeps at the ends. droneShot() keeps the same margin with its own numbers.
    return bolt(.26f, .64f, .12f, kCyan);
}

std::vector<Image> playerBulletHit() {
    // Turned by 30 degrees, while enemyShotHit() uses no turn, so the two bursts differ in the lie
    // of their sparks as well as in colour.
    return hitBurst(kCyan, kPi / 6.f);
}

Image droneShot() {
    return bolt(.24f, .44f, .1f, kMint);
}

Image homingShot() {
    Canvas cv(.42f, .68f);
    // A violet dart with a hot white nose, trailing a tapering flame of magenta light.
    Mask trail = cv.polygon({{-.065f, -.03f}, {.065f, -.03f}, {0, -.32f}});
    cv.halo(trail, .05f, withAlpha(kViolet, .6f));
    // The flame is brightest where it leaves the dart and has faded to nothing at its point.
    cv.fill(
        trail,
        cv.linear({0, -.03f}, {0, -.32f},
                  {{0, withAlpha(kIce, .95f)}, {.3f, withAlpha(kViolet, .9f)}, {1, withAlpha(kMagenta, 0)}}));
    // The tail corners at -.09 hang below the middle at -.05, giving a notched dart. It is painted
    // over the trail, whose upper edge at -.03 it hides.
    auto head = mirrored({{0, .26f}, {.1f, .03f}, {.07f, -.09f}, {0, -.05f}});
    Mask body = cv.polygon(head);
    cv.halo(body, .09f, kViolet, 1.2f);
    cv.fill(body, cv.linear({0, .26f}, {0, -.09f}, {{0, kWhite}, {.45f, hexRgb(0xd9b8ff)}, {1, kViolet}}));
    cv.fill(cv.outline(head, .018f), withAlpha(kViolet, .9f));
    cv.fill(cv.ellipse({0, .1f}, {.028f, .08f}), withAlpha(kWhite, .95f));
    return cv.image;
}

Image enemyShot() {
    Canvas cv(.32f, .56f);
    // The tail tapers upwards and the round head is at the bottom, so the shot is drawn heading
    // down, opposite to homingShot().
    Mask tail = cv.polygon({{-.075f, -.12f}, {.075f, -.12f}, {.02f, .14f}, {0, .2f}, {-.02f, .14f}});
    Mask head = cv.circle({0, -.12f}, .085f);
    // Tail and head share one glow through this copy, and keep their own gradients.
    Mask all = tail;
    all.unite(head);
    cv.halo(all, .07f, kRed);
    cv.fill(tail, cv.linear({0, -.12f}, {0, .2f}, {{0, kOrange}, {1, withAlpha(kRed, .1f)}}));
    cv.fill(head, cv.radial({0, -.13f}, .09f, {{0, kWhite}, {.45f, kGold}, {1, kOrange}}));
    return cv.image;
}

std::vector<Image> enemyShotHit() {
    return hitBurst(kOrange, 0.f);
}

// ---- Enemies ----------------------------------------------------------------------------------------

namespace {

// A dart that dives nose first, magenta.
Image enemyDart() {
    Canvas cv(1.2f, 1.2f);
    // The outline runs from the back at the top to the nose at -.5. The .36 passed on as its top
    // is the height of the wing tips, not of the first point, which is at .30.
    auto hull =
        mirrored({{0, .30}, {.12, .34}, {.2, .18}, {.5, .36}, {.47, .14}, {.23, -.12}, {.1, -.36}, {0, -.5}});
    neonHull(cv, hull, kMagenta, .36f, -.5f);
    for (float s : {-1.f, 1.f}) {
        cv.fill(cv.line({s * .2f, .12f}, {s * .44f, .26f}, .022f), kMagenta);
        // The engines are near the upper edge because the ship flies downwards.
        Mask engine = cv.circle({s * .1f, .31f}, .045f);
        cv.halo(engine, .05f, kOrange);
        cv.fill(engine, cv.radial({s * .1f, .31f}, .05f, {{0, kWhite}, {1, kOrange}}));
    }
    canopy(cv, {0, -.16f}, {.06f, .13f}, kMagenta);
    return cv.image;
}

// A round hunter with two claws reaching forward, orange.
Image enemyCrab() {
    Canvas cv(1.2f, 1.2f);
    for (float s : {-1.f, 1.f}) {
        // The claw's two inner corners lie about .23 from the body's centre, inside its radius of
        // .3, so the body painted afterwards covers the joint.
        std::vector<Vec2> claw{{s * .18f, .16f}, {s * .46f, .1f},  {s * .5f, -.16f},
                               {s * .4f, -.44f}, {s * .34f, -.2f}, {s * .2f, -.1f}};
        neonHull(cv, claw, kOrange, .16f, -.44f);
    }
    Mask body = cv.circle({0, .02f}, .3f);
    Mask rim = cv.ring({0, .02f}, .3f, .03f);
    cv.halo(rim, .12f, withAlpha(kOrange, .85f));
    cv.fill(body, cv.linear({0, .32f}, {0, -.28f}, {{0, kHullLight}, {1, kHullDark}}));
    cv.fill(cv.ring({0, .02f}, .19f, .02f), withAlpha(kOrange, .6f));
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * kPi / 3.f + kPi / 6.f;
        // The spokes run from .2 to .27, filling the space between the inner ring at .19 and the
        // rim at .3.
        cv.fill(cv.line(Vec2{0, .02f} + polar(.2f, a), Vec2{0, .02f} + polar(.27f, a), .025f),
                withAlpha(kOrange, .8f));
    }
    // The rim waits until the body's details are done, so its line stays unbroken.
    cv.fill(rim, kOrange);
    Mask eye = cv.circle({0, -.04f}, .09f);
    cv.halo(eye, .06f, kRed);
    // The eye sits below the body's centre and its bright spot lower still, so the hunter seems to
    // look down, the way it flies.
    cv.fill(eye, cv.radial({0, -.06f}, .1f, {{0, kWhite}, {.4f, kGold}, {1, kRed}}));
    return cv.image;
}

// A broad gunship with twin prongs, red.
Image enemyHeavy() {
    Canvas cv(1.2f, 1.2f);
    auto hull = mirrored({{0, .40},
                          {.28, .40},
                          {.48, .2},
                          {.5, -.08},
                          {.32, -.28},
                          {.2, -.28},
                          {.17, -.48},
                          {.08, -.48},
                          {.06, -.26},
                          {0, -.26}});
    neonHull(cv, hull, kRed, .4f, -.48f);
    // A smaller outline inside the hull, filled dark and edged thinly, reads as a second layer of
    // armour.
    auto plate = mirrored({{0, .28}, {.18, .28}, {.3, .12}, {.3, -.06}, {.16, -.18}, {0, -.18}});
    cv.fill(cv.polygon(plate), withAlpha(kHullDark, .9f));
    cv.fill(cv.outline(plate, .018f), withAlpha(kRed, .75f));
    for (float s : {-1.f, 1.f}) {
        Mask light = cv.circle({s * .4f, .05f}, .04f);
        cv.halo(light, .05f, kOrange);
        cv.fill(light, kGold);
        // .125 is the middle of a prong, which spans .08 to .17; the line also stops short of the
        // prong's tip at -.48.
        cv.fill(cv.line({s * .125f, -.3f}, {s * .125f, -.44f}, .03f), kOrange);
    }
    canopy(cv, {0, .04f}, {.1f, .1f}, kRed);
    return cv.image;
}

}  // namespace

Image enemyShip(int variant) {
    // In C++ the remainder of a negative number is negative or zero, so the count is added and the
    // remainder taken again. With a count of 3, -1 stays -1, then becomes 2. Any result other than
    // 0 or 1 falls to the gunship.
    switch (((variant % kEnemyShipVariants) + kEnemyShipVariants) % kEnemyShipVariants) {
        case 0:
            return enemyDart();
        case 1:
            return enemyCrab();
        default:
            return enemyHeavy();
    }
}

Image asteroid(int variant) {
    // Comparing with zero makes this work for negative numbers too, since a remainder of -1 also
    // counts as the second look.
    bool second = variant % kAsteroidVariants != 0;
    // One seed drives the outline, the craters and the grain, so a new value changes all three
    // together.
    uint32_t seed = second ? 91u : 17u;
    Canvas cv(1.2f, 1.2f);
    Vec2 stretch = second ? Vec2{1.08f, .86f} : Vec2{1.f, 1.f};
    auto rock = lumpyCircle({}, .46f, .16f, seed, 40, 0.f, stretch);
    Mask body = cv.polygon(rock);
    Rgba lit = second ? hexRgb(0x8f93a8) : hexRgb(0x9a8a80);
    Rgba dark = second ? hexRgb(0x262838) : hexRgb(0x2e2428);
    cv.halo(body, .08f, withAlpha(kViolet, .45f));
    // The gradient's centre is at the upper left, the same side that the craters' lips and the rim
    // light take their light from.
    cv.fill(body, cv.radial({-.16f, .18f}, .75f, {{0, lit}, {.55f, mix(lit, dark, .5f)}, {1, dark}}));
    platform::Random rng(seed);
    for (int i = 0; i < 5; ++i) {
        // The draws happen in a fixed order: x, y, then the radius. An extra draw in between would
        // shift the numbers for all the craters after it and change the rock.
        Vec2 c{rng.floatRange(-.25f, .25f), rng.floatRange(-.25f, .25f)};
        float r = rng.floatRange(.05f, .11f);
        cv.fill(cv.circle(c, r), withAlpha(dark, .55f));
        // Light from the top left catches the far, lower-right wall of the crater.
        Mask lip = cv.ring(c, r, .02f);
        // Taking away the same circle moved .025 up and to the left leaves a thin crescent on the
        // lower right of the ring.
        lip.subtract(cv.circle(c + Vec2{-.025f, .025f}, r));
        cv.fill(lip, withAlpha(shade(lit, .3f), .8f));
    }
    // The grain is multiplied into everything painted so far, craters included. The rim light is
    // added afterwards and stays smooth.
    texture(cv.image, seed, 9.f, .75f, 1.2f);
    Mask rim = cv.outline(rock, .022f);
    // The rock is shrunk to 95% and moved towards the lower right, so it covers the outline there
    // and leaves it free at the upper left.
    rim.subtract(cv.polygon(scaledPath(rock, .95f, .95f, {.03f, -.03f})));  // rim light on the top-left
    cv.fill(rim, withAlpha(hexRgb(0xb9a6ff), .8f));
    return cv.image;
}

Image bonusObject() {
    Canvas cv(.9f, 1.1f);
    const std::vector<Vec2> outer{{0, .44f},  {.25f, .2f},   {.25f, -.2f},
                                  {0, -.44f}, {-.25f, -.2f}, {-.25f, .2f}};
    // The inner outline keeps the order and number of the outer points, which the facets rely on
    // when they pair the two by index.
    auto inner = scaledPath(outer, .42f, .5f);
    Mask gem = cv.polygon(outer);
    cv.halo(gem, .16f, kGold, 1.3f);
    // Facets between the outer and inner outline, shaded by the way they face (light from the top left).
    const float light[6] = {1.f, .55f, .25f, .35f, .7f, .95f};
    for (size_t i = 0; i < 6; ++i) {
        // The index wraps, so the last facet joins point 5 to point 0 and closes the gem.
        size_t j = (i + 1) % 6;
        // The light value picks a place between brown and pale gold: 1 gives the pale gold itself,
        // and the lower-right facet with .25 stays close to brown.
        Rgba c = mix(hexRgb(0x9a5a00), hexRgb(0xffe98a), light[i]);
        cv.fill(cv.polygon({outer[i], outer[j], inner[j], inner[i]}), c);
    }
    // The flat top is painted after the facets, and the outline after that, so the seams between
    // neighbouring facets end under clean lines.
    cv.fill(cv.polygon(inner), cv.linear({-.1f, .2f}, {.1f, -.2f}, {{0, kWhite}, {1, kGold}}));
    cv.fill(cv.outline(outer, .02f), hexRgb(0xfff3b0));
    cv.fill(cv.polygon(starPath({-.08f, .2f}, 4, .09f, .018f)), kWhite);
    return cv.image;
}

Image bonusSparkle() {
    Canvas cv(.44f, .44f);
    Mask star = cv.polygon(starPath({0, 0}, 4, .19f, .035f));
    cv.halo(star, .06f, kGold);
    cv.fill(star, cv.radial({0, 0}, .19f, {{0, kWhite}, {.4f, hexRgb(0xfff0a0)}, {1, kGold}}));
    // A smaller star turned by 45 degrees puts short points between the four long ones.
    cv.fill(cv.polygon(starPath({0, 0}, 4, .09f, .02f, kPi / 4.f)), withAlpha(kWhite, .8f));
    return cv.image;
}

Image healPickup() {
    Canvas cv(.9f, .9f);
    Mask orb = cv.circle({0, 0}, .3f);
    cv.halo(orb, .12f, kGreen, 1.2f);
    cv.fill(orb, cv.radial({-.1f, .1f}, .42f,
                           {{0, hexRgb(0xb8ffd6)}, {.45f, hexRgb(0x1fc25e)}, {1, hexRgb(0x064d24)}}));
    cv.fill(cv.ring({0, 0}, .29f, .025f), kGreen);
    // Both bars of the cross are .36 long and .11 thick, joined before the halo so that their
    // crossing has no glow of its own.
    Mask cross = cv.roundRect(-.055f, -.18f, .055f, .18f, .025f);
    cross.unite(cv.roundRect(-.18f, -.055f, .18f, .055f, .025f));
    // A dark green halo acts as a shadow here, to set the white cross off from the bright orb.
    cv.halo(cross, .04f, withAlpha(hexRgb(0x003a18), .9f));
    cv.fill(cross, kWhite);
    cv.fill(cv.ellipse({-.12f, .15f}, {.08f, .04f}, -.7f), withAlpha(kWhite, .5f));
    return cv.image;
}

Image healEffect() {
    Canvas cv(1.8f, 1.8f);
    Mask bubble = cv.circle({0, 0}, .78f);
    // The bubble is clear out to 55% of its radius, about .43, and only then turns green, so what
    // is inside it stays visible.
    cv.fill(bubble, cv.radial({0, 0}, .78f, {{.55f, withAlpha(kGreen, 0)}, {1, withAlpha(kGreen, .28f)}}));
    Mask ring = cv.ring({0, 0}, .76f, .05f);
    for (int i = 0; i < 6; ++i) {
        Vec2 c = polar(.76f, float(i) * kPi / 3.f + kPi / 2.f);
        // Small plus signs sit on the ring every 60 degrees, starting at the top. They are built
        // from upright rectangles around c, so they stay upright and do not turn with the angle.
        ring.unite(cv.roundRect(c.x - .022f, c.y - .07f, c.x + .022f, c.y + .07f, .02f));
        ring.unite(cv.roundRect(c.x - .07f, c.y - .022f, c.x + .07f, c.y + .022f, .02f));
    }
    cv.halo(ring, .08f, kGreen);
    // The gradient is measured from the centre of the picture, so on the ring, about 88% to 93% of
    // the way out, it runs from pale to full green. The white stop only tints the inner tips of
    // the plus signs.
    cv.fill(ring, cv.radial({0, 0}, .84f, {{0, kWhite}, {.85f, hexRgb(0xa8ffc8)}, {1, kGreen}}));
    return cv.image;
}

}  // namespace aw::art
