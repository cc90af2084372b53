// The interface's pictures: the joystick, bars, buttons, switches, medals, plates, the shop's and the
// controls card's pictures.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "art/art.h"
#include "art/canvas.h"

namespace aw::art {

namespace {

// A round button face: dark glass disc with a rim of `accent`.
void roundFace(Canvas& cv, float radius, Rgba accent) {
    // The rim mask is used twice: its halo goes down first, then the disc, which at 92% opacity
    // covers most of the glow falling inside the radius, and last the rim itself, so its line
    // stays crisp over both.
    Mask rim = cv.ring({0, 0}, radius, .035f);
    cv.halo(rim, .08f, withAlpha(accent, .7f));
    // The light comes from a point half a radius above the centre. The disc's lowest point is 1.5
    // radii from there and the gradient runs to 1.6, so the bottom gets nearly, but not quite, the
    // full dark colour.
    cv.fill(cv.circle({0, 0}, radius),
            cv.radial({0, radius * .5f}, radius * 1.6f,
                      {{0, withAlpha(hexRgb(0x26336a), .92f)}, {1, withAlpha(kHullDark, .92f)}}));
    cv.fill(rim, accent);
}

// ---- Medals ------------------------------------------------------------------------------------------

struct Metal {
    // The medals fill this by position, so the order of the fields matters. The first three run
    // from highlight to shadow on the disc; the ribbon's colour is independent of them.
    Rgba light, base, dark, ribbon;
};

// Paints from back to front: rays, ribbon, disc, star, gloss. The disc's centre sits .1 below the
// middle to leave room for the ribbon, whose top at .5 is just inside the canvas's upper edge at
// .55.
Image medal(const Metal& m, bool radiant) {
    Canvas cv(1.1f, 1.1f);
    const Vec2 centre{0, -.1f};
    if (radiant) {
        Mask rays;
        for (int i = 0; i < 12; ++i) {
            // Rays stand 30 degrees apart, starting at 15. The half step keeps any ray from
            // pointing straight down, where its tip would land at -.1 - .45 = -.55, right on the
            // canvas edge. They start at the disc's radius, so they seem to come out from behind
            // it.
            float a = float(i) * kPi / 6.f + kPi / 12.f;
            rays.unite(cv.line(centre + polar(.3f, a), centre + polar(.45f, a), .03f));
        }
        cv.halo(rays, .05f, withAlpha(m.base, .8f));
        cv.fill(rays, withAlpha(m.light, .85f));
    }
    // Ribbon: two bands meeting behind the disc.
    for (float s : {-1.f, 1.f}) {
        // Multiplying x by s mirrors the band. Each one crosses the middle on its way down: the
        // right band ends between -.06 and .12, the left between -.12 and .06. Those ends, at y
        // .05, are hidden later by the disc, whose top reaches .2.
        auto band = cv.polygon({{s * .26f, .5f}, {s * .08f, .5f}, {s * -.06f, .05f}, {s * .12f, .05f}});
        cv.fill(band, m.ribbon);
        // The stripe follows the band's middle line: .17 is halfway between .26 and .08, and .03
        // halfway between -.06 and .12. Change the band's corners and these must move too.
        cv.fill(cv.line({s * .17f, .5f}, {s * .03f, .05f}, .025f), shade(m.ribbon, .35f));
    }
    Mask disc = cv.circle(centre, .3f);
    cv.halo(disc, .1f, withAlpha(m.base, radiant ? .9f : .5f));
    // The bright spot is up and to the left of the centre. The far lower-right rim is about .14 +
    // .3 = .44 away from it, so with a reach of .45 the dark stop is used almost in full there.
    cv.fill(disc, cv.radial(centre + Vec2{-.1f, .1f}, .45f, {{0, m.light}, {.45f, m.base}, {1, m.dark}}));
    cv.fill(cv.ring(centre, .27f, .035f), m.dark);
    cv.fill(cv.ring(centre, .215f, .014f), withAlpha(m.light, .8f));
    // The converted path is kept because it is needed twice, filled here and then stroked as a
    // closed outline. Mask's own functions get converted paths and px() sizes, while the cv
    // helpers get plain canvas units.
    auto star = cv.path(starPath(centre, 5, .15f, .062f));
    cv.fill(Mask::polygon(star),
            cv.linear(centre + Vec2{0, .15f}, centre - Vec2{0, .15f}, {{0, m.light}, {1, m.base}}));
    cv.fill(Mask::polyline(star, px(.012f), true), m.dark);
    // The gloss goes on last so that it lies over the rings and the star alike.
    cv.fill(cv.ellipse(centre + Vec2{-.12f, .12f}, {.07f, .035f}, -.7f), withAlpha(kWhite, .55f));
    return cv.image;
}

}  // namespace

// ---- Joystick ---------------------------------------------------------------------------------------

Image joystickBase() {
    // Half the canvas is 1.05 and the disc's radius .96, which leaves .09 around it for the ring's
    // outer edge and glow.
    Canvas cv(2.1f, 2.1f);
    // Nearly clear in the middle and only 20% opaque at the rim, so the game stays visible through
    // the joystick.
    cv.fill(cv.circle({0, 0}, .96f),
            cv.radial({0, 0}, .96f, {{0, withAlpha(kBlue, .05f)}, {1, withAlpha(kBlue, .2f)}}));
    Mask ring = cv.ring({0, 0}, .95f, .045f);
    cv.halo(ring, .08f, withAlpha(kCyan, .6f));
    cv.fill(ring, kIce);
    for (int i = 0; i < 4; ++i) {
        float a = float(i) * kPi * .5f;
        // An arrow head pointing outwards in each of the four directions: the tip at .86 and two
        // base corners at .74, turned .1 radian either way, which makes the base about .15 wide.
        // All of it stays inside the ring at .95.
        Vec2 tip = polar(.86f, a), l = polar(.74f, a - .1f), r = polar(.74f, a + .1f);
        cv.fill(cv.polygon({tip, l, r}), withAlpha(kIce, .45f));
    }
    return cv.image;
}

Image joystickKnob() {
    // The knob is drawn at radius .45 against the base's .96. Both pictures use the same canvas
    // units, so the proportion between them is set by these numbers.
    Canvas cv(1.1f, 1.1f);
    Mask knob = cv.circle({0, 0}, .45f);
    cv.halo(knob, .08f, withAlpha(kCyan, .5f));
    // The fill is translucent throughout, from 60% white at the upper left to 30% cyan, so the
    // base shows through the knob.
    cv.fill(knob, cv.radial({-.12f, .12f}, .6f, {{0, withAlpha(kWhite, .6f)}, {1, withAlpha(kCyan, .3f)}}));
    cv.fill(cv.ring({0, 0}, .44f, .03f), kWhite);
    cv.fill(cv.ring({0, 0}, .28f, .015f), withAlpha(kWhite, .35f));
    return cv.image;
}

// ---- Interface --------------------------------------------------------------------------------------

Image barFrame() {
    // The frame measures 4 by .45, which leaves .05 on each side of the canvas, the same as the
    // halo's width. A wider halo needs a larger canvas.
    Canvas cv(4.1f, .55f);
    Mask back = cv.roundRect(-2.f, -.225f, 2.f, .225f, .18f);
    // This outline must repeat the box and corner of the backing above. It is built from a
    // converted box and px() sizes because it comes from Mask directly, not through the canvas.
    Mask edge = Mask::roundRectOutline(cv.box(-2.f, -.225f, 2.f, .225f), px(.18f), px(.04f));
    cv.halo(edge, .05f, withAlpha(kCyan, .5f));
    cv.fill(back, withAlpha(hexRgb(0x070b1c), .8f));
    // The edge is painted after the backing, so the backing cannot dull the inner half of the
    // line.
    cv.fill(edge, cv.linear({0, .225f}, {0, -.225f}, {{0, hexRgb(0xd8e6ff)}, {1, hexRgb(0x6a7aa8)}}));
    return cv.image;
}

namespace {
// A bar fill sized to sit inside barFrame: coloured by `stops` (down the bar, or along it), darker
// towards the bottom, with a glossy stripe.
Image barOf(std::initializer_list<ColorStop> stops, bool alongBar, Rgba shadow) {
    // The canvas is exactly the bar's size, with no margin, since the bar has no glow. It is .06
    // smaller than barFrame's box on each side: 2 - 1.94 across and .225 - .165 down. Change one
    // size and the other must follow.
    Canvas cv(3.88f, .33f);
    Mask bar = cv.roundRect(-1.94f, -.165f, 1.94f, .165f, .13f);
    // The same stops serve both directions: with alongBar they run from the left end to the right,
    // otherwise from the top edge to the bottom.
    cv.fill(bar,
            alongBar ? cv.linear({-1.94f, 0}, {1.94f, 0}, stops) : cv.linear({0, .165f}, {0, -.165f}, stops));
    // The shadow starts 45% of the way down, at about y .017, and reaches 70% at the bottom. Its
    // clear end uses the shadow's own colour at zero alpha, so the fade does not pass through
    // another hue.
    cv.fill(bar,
            cv.linear({0, .165f}, {0, -.165f}, {{.45f, withAlpha(shadow, 0)}, {1, withAlpha(shadow, .7f)}}));
    // The stripe lies between .04 and .11, above the point where the shadow begins, so the gloss
    // stays bright.
    cv.fill(cv.roundRect(-1.85f, .04f, 1.85f, .11f, .035f), withAlpha(kWhite, .35f));
    return cv.image;
}
}  // namespace

// Coloured from top to bottom, so the bar looks the same at any point of its length.
Image barFill() {
    return barOf({{0, hexRgb(0xff6b72)}, {.5f, hexRgb(0xe8213f)}, {1, hexRgb(0xb0122c)}}, false,
                 hexRgb(0x4a0010));
}

// Coloured along its length, blue at the left end and violet at the right, so position along the
// bar shows as a change of hue.
Image chargeFill() {
    return barOf({{0, hexRgb(0x3d7bff)}, {.6f, hexRgb(0x7a5cff)}, {1, hexRgb(0xc05cff)}}, true,
                 hexRgb(0x10004a));
}

Image specialButton() {
    Canvas cv(1.5f, 1.5f);
    roundFace(cv, .64f, kViolet);
    cv.fill(cv.ring({0, 0}, .55f, .015f), withAlpha(kBlue, .6f));
    // The beam starts at -.22, a little below the ship's nose at -.18. The hull is painted later
    // and hides that end, so the beam seems to leave the nose.
    Mask beam = cv.line({0, -.22f}, {0, .4f}, .12f);
    cv.halo(beam, .07f, kCyan);
    cv.fill(beam, kCyan);
    cv.fill(cv.line({0, -.22f}, {0, .4f}, .05f), kWhite);
    // Only the right half is listed, from the nose down to the tail, with the first and last
    // points on the axis. The two heights passed to neonHull next are the highest and lowest y of
    // this shape.
    auto ship = mirrored({{0, -.18}, {.2, -.4}, {.07, -.36}, {0, -.42}});
    neonHull(cv, ship, kCyan, -.18f, -.42f, .022f);
    // A bright spot at the nose covers the joint between beam and hull, so it has to come after
    // both.
    Mask flare = cv.circle({0, -.18f}, .07f);
    cv.fill(flare, cv.radial({0, -.18f}, .07f, {{0, kWhite}, {1, withAlpha(kCyan, .2f)}}));
    // A short slanted streak on each side of the beam, leaning outwards as it rises.
    for (float s : {-1.f, 1.f})
        cv.fill(cv.line({s * .12f, .05f}, {s * .2f, .2f}, .03f), withAlpha(kIce, .8f));
    return cv.image;
}

namespace {
// The functions that start from switchFace() replace their canvas's image with it, so their
// canvases must have this size too; otherwise the icon's coordinates would no longer match the
// face beneath it.
constexpr float kSwitch = 1.f;  // canvas of the small round switches
constexpr Rgba kIconColour = hexRgb(0xeaf6ff);

Image switchFace() {
    Canvas cv(kSwitch, kSwitch);
    // A radius of .42 in a half canvas of .5 leaves .08 around the face, as much as the halo that
    // roundFace draws.
    roundFace(cv, .42f, kCyan);
    return cv.image;
}

void drawNote(Canvas& cv, Rgba c) {
    // The whole note is gathered in one mask and filled once. soundOff() draws it at 45% opacity,
    // and separate fills would show darker or lighter patches wherever head, stem and beam
    // overlap.
    Mask note = cv.ellipse({-.1f, -.15f}, {.075f, .055f}, -.35f);
    note.unite(cv.ellipse({.14f, -.09f}, {.075f, .055f}, -.35f));
    // Each stem stands .067 right of its head's centre, just inside the head's half width of .075,
    // so the two join without a gap.
    note.unite(cv.line({-.033f, -.13f}, {-.033f, .19f}, .035f));
    note.unite(cv.line({.207f, -.07f}, {.207f, .25f}, .035f));
    // The beam's corners at -.05 and .225 match the outer sides of the two stems, and its slope
    // follows the right head being .06 higher than the left.
    note.unite(cv.polygon({{-.05f, .2f}, {.225f, .27f}, {.225f, .19f}, {-.05f, .12f}}));
    cv.fill(note, c);
}

void drawSpeaker(Canvas& cv, Rgba c) {
    // The box ends at -.12 and the cone begins at -.13; that overlap prevents a seam, and the
    // union keeps it from showing when the icon is dimmed.
    Mask body = cv.roundRect(-.24f, -.08f, -.12f, .08f, .015f);
    body.unite(cv.polygon({{-.13f, .08f}, {.0f, .19f}, {.0f, -.19f}, {-.13f, -.08f}}));
    cv.fill(body, c);
}

// A red bar across an icon that is switched off.
void slash(Canvas& cv) {
    // The dark bar is wider and goes first, which leaves a border of (.1 - .055) / 2, about .02,
    // on each side of the red and separates it from the icon beneath.
    cv.fill(cv.line({-.26f, -.26f}, {.26f, .26f}, .1f), kHullDark);
    cv.fill(cv.line({-.26f, -.26f}, {.26f, .26f}, .055f), kRed);
}
}  // namespace

Image pauseButtonPlaying() {
    Canvas cv(kSwitch, kSwitch);
    // Assigning the image starts the canvas from a finished face. It must come before any drawing
    // on this canvas, since it throws away what is already there.
    cv.image = switchFace();
    Mask bars = cv.roundRect(-.15f, -.18f, -.05f, .18f, .025f);
    bars.unite(cv.roundRect(.05f, -.18f, .15f, .18f, .025f));
    cv.fill(bars, kIconColour);
    return cv.image;
}

Image pauseButtonPaused() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    // The corners average to x = 0, so the triangle's centre of mass sits in the middle of the
    // face although it reaches further right than left.
    auto tri = std::vector<Vec2>{{-.1f, .2f}, {.2f, 0}, {-.1f, -.2f}};
    cv.fill(cv.polygon(tri), kIconColour);
    // Stroking the same triangle in the same opaque colour makes it about .02 fatter all round;
    // the overlap with the fill does not show.
    cv.fill(cv.outline(tri, .04f), kIconColour);
    return cv.image;
}

Image soundOn() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawNote(cv, kIconColour);
    return cv.image;
}

Image soundOff() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    // Off is shown by dimming the icon to 45% and then crossing it. The slash comes last to stay
    // at full strength.
    drawNote(cv, withAlpha(kIconColour, .45f));
    slash(cv);
    return cv.image;
}

Image fxOn() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawSpeaker(cv, kIconColour);
    // The sound waves are full rings around a point by the speaker's mouth, later cut down to
    // arcs.
    Mask waves = cv.ring({-.02f, 0}, .12f, .035f);
    waves.unite(cv.ring({-.02f, 0}, .22f, .035f));
    // The wedge opens about 40 degrees above and below the axis and keeps only the part of the
    // rings to the right of the speaker. Its far side at .4 lies beyond the outer ring, which ends
    // near .22, so it does not clip the arcs.
    waves.intersect(cv.polygon({{.0f, 0}, {.4f, .33f}, {.4f, -.33f}}));
    cv.fill(waves, kIconColour);
    return cv.image;
}

Image fxOff() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawSpeaker(cv, withAlpha(kIconColour, .45f));
    // Here a small cross takes the place of the waves, in place of the full slash used for the
    // note. It starts at .07, clear of the cone's end at 0.
    Mask x = cv.line({.07f, -.08f}, {.23f, .08f}, .045f);
    x.unite(cv.line({.07f, .08f}, {.23f, -.08f}, .045f));
    cv.fill(x, kRed);
    return cv.image;
}

namespace {
// A little screen shaken: a frame with motion marks either side.
void drawShake(Canvas& cv, Rgba c, bool marks) {
    // Frame and dot do not touch, so they can be filled separately even when `c` is translucent.
    const std::vector<Vec2> frame{{-.14f, -.12f}, {.14f, -.12f}, {.14f, .12f}, {-.14f, .12f}};
    cv.fill(cv.outline(frame, .04f), c);
    cv.fill(cv.circle({0, 0}, .04f), c);
    if (!marks) return;
    // Two strokes on each side, the outer ones shorter (.12 against .2), mirrored by changing the
    // sign of x.
    Mask m = cv.line({-.24f, -.1f}, {-.21f, .1f}, .03f);
    m.unite(cv.line({-.31f, -.06f}, {-.29f, .06f}, .03f));
    m.unite(cv.line({.24f, -.1f}, {.21f, .1f}, .03f));
    m.unite(cv.line({.31f, -.06f}, {.29f, .06f}, .03f));
    cv.fill(m, c);
}
}  // namespace

Image shakeOn() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    drawShake(cv, kIconColour, true);
    return cv.image;
}

Image shakeOff() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    // Switched off, the screen is dimmed and drawn without its motion marks, which leaves room for
    // the slash.
    drawShake(cv, withAlpha(kIconColour, .45f), false);
    slash(cv);
    return cv.image;
}

// A rounded plate with a glowing edge (the buttons, the dialog): the edge's halo, the plate in a
// gradient from its top to its bottom, then `inside` (a sheen, an inner line), then the edge.
struct GlowingPlate {
    // Widths are in canvas units and are converted where needed. The callers fill this by
    // position, so inserting or reordering fields would silently swap their colours.
    float edgeWidth, haloWidth;
    Rgba halo, top, bottom, edge;
};
// `box` is already converted, while the gradient works in canvas units, so topY and bottomY repeat
// the box's upper and lower edges and must agree with it. `inside` is called once, after the face
// and before the edge, so what it draws cannot cover the edge line. The corner radius is fixed at
// .3.
template <class Inside>
void glowingPlate(Canvas& cv, Box box, float topY, float bottomY, const GlowingPlate& p, Inside inside) {
    Mask edge = Mask::roundRectOutline(box, px(.3f), px(p.edgeWidth));
    cv.halo(edge, p.haloWidth, p.halo);
    cv.fill(Mask::roundRect(box, px(.3f)), cv.linear({0, topY}, {0, bottomY}, {{0, p.top}, {1, p.bottom}}));
    inside();
    cv.fill(edge, p.edge);
}

Image buttonBackground() {
    Canvas cv(3.7f, 1.f);
    // The sheen ends at 1.6, .2 short of each side, which keeps it out of the rounded corners.
    glowingPlate(cv, cv.box(-1.8f, -.45f, 1.8f, .45f), .45f, -.45f,
                 {.04f, .07f, withAlpha(kCyan, .6f), withAlpha(hexRgb(0x243470), .95f),
                  withAlpha(hexRgb(0x0c1230), .95f), kCyan},
                 [&] { cv.fill(cv.roundRect(-1.6f, .24f, 1.6f, .3f, .03f), withAlpha(kWhite, .14f)); });
    return cv.image;
}

Image achievementPlate() {
    Canvas cv(4.4f, .94f);
    // The box is used for both the face and the outline, which keeps the two on the same edge.
    Box box = cv.box(-2.16f, -.42f, 2.16f, .42f);
    cv.fill(Mask::roundRect(box, px(.16f)),
            cv.linear({0, .42f}, {0, -.42f},
                      {{0, withAlpha(hexRgb(0x1c2458), .9f)}, {1, withAlpha(hexRgb(0x0a0e26), .9f)}}));
    // A faint sheen along the top, and the well the medal sits in.
    cv.fill(cv.roundRect(-1.1f, .3f, 2.f, .33f, .015f), withAlpha(kWhite, .07f));
    const Vec2 well{-1.62f, 0.f};
    // The well spans from -1.97 to -1.27, so it stays .19 inside the plate's left edge, and the
    // sheen starting at -1.1 passes to its right.
    cv.fill(cv.circle(well, .35f),
            cv.radial(well, .35f,
                      {{0, withAlpha(hexRgb(0x2c3c88), .95f)}, {1, withAlpha(hexRgb(0x0c1230), .95f)}}));
    cv.fill(cv.ring(well, .35f, .014f), withAlpha(kCyan, .4f));
    // Unlike the glowing plates, this one has only a thin line for an edge and no halo, so the
    // canvas margin can stay small.
    cv.fill(Mask::roundRectOutline(box, px(.16f), px(.018f)), hexRgb(0x5866b8));
    return cv.image;
}

Image achievementNotice() {
    Canvas cv(4.2f, 1.2f);
    Box box = cv.box(-2.f, -.5f, 2.f, .5f);
    // The same mask gives the gold glow now and the gold line at the end; the face comes between
    // them and hides the glow's inner part.
    Mask edge = Mask::roundRectOutline(box, px(.24f), px(.03f));
    cv.halo(edge, .08f, withAlpha(kGold, .55f));
    cv.fill(Mask::roundRect(box, px(.24f)),
            cv.linear({0, .5f}, {0, -.5f}, {{0, hexRgb(0x28306c)}, {1, hexRgb(0x0d1232)}}));
    // At the height of the sheen, .34, the well reaches right only to about -1.23, so a start at
    // -1.2 just clears it.
    cv.fill(cv.roundRect(-1.2f, .34f, 1.8f, .38f, .02f), withAlpha(kWhite, .1f));
    const Vec2 well{-1.48f, 0.f};
    cv.fill(cv.circle(well, .42f), cv.radial(well, .42f, {{0, hexRgb(0x34469a)}, {1, hexRgb(0x111842)}}));
    cv.fill(cv.ring(well, .42f, .016f), withAlpha(kGold, .5f));
    cv.fill(edge, kGold);
    return cv.image;
}

Image iconLock() {
    Canvas cv(1.1f, 1.1f);
    std::vector<Vec2> shackle{{-.17f, -.05f}, {-.17f, .12f}};
    // The half circle in steps of 15 degrees, from left to right over the point (0, .12). Steps 0
    // and 12 are left out because they would repeat the tops of the two legs, which are added by
    // hand.
    for (int i = 1; i < 12; ++i) shackle.push_back(polar(.17f, kPi - float(i) * kPi / 12.f) + Vec2{0, .12f});
    shackle.push_back({.17f, .12f});
    shackle.push_back({.17f, -.05f});
    Mask arc = Mask::polyline(cv.path(shackle), px(.07f));
    Mask body = cv.roundRect(-.27f, -.4f, .27f, -.02f, .07f);
    // A copy, because unite changes the mask it is called on, and arc and body are still needed
    // apart for their own gradients. The joined shape gives one glow around the whole lock.
    Mask all = arc;
    all.unite(body);
    cv.halo(all, .08f, withAlpha(kViolet, .6f));
    // The gradient runs across the shackle, with its bright stop at 40%, to make it look like
    // round metal.
    cv.fill(arc, cv.linear({-.2f, 0}, {.2f, 0},
                           {{0, hexRgb(0x6a7088)}, {.4f, hexRgb(0xd0d6e8)}, {1, hexRgb(0x5a6078)}}));
    // The body is painted over the shackle, so its top edge at -.02 hides the legs' ends at -.05.
    cv.fill(body, cv.linear({0, -.02f}, {0, -.4f}, {{0, hexRgb(0x9aa3bd)}, {1, hexRgb(0x454b63)}}));
    cv.fill(Mask::roundRectOutline(cv.box(-.27f, -.4f, .27f, -.02f), px(.07f), px(.02f)), hexRgb(0xc8ceea));
    Mask hole = cv.circle({0, -.16f}, .055f);
    // The slot widens from .05 to .08 on its way down and begins inside the round hole, so they
    // read as one keyhole.
    hole.unite(cv.polygon({{-.025f, -.17f}, {.025f, -.17f}, {.04f, -.31f}, {-.04f, -.31f}}));
    cv.fill(hole, kHullDark);
    return cv.image;
}

Image iconBronze() {
    return medal({hexRgb(0xf6c08a), hexRgb(0xcd7f32), hexRgb(0x6e3a14), hexRgb(0xb3263a)}, false);
}

Image iconPrata() {
    return medal({hexRgb(0xffffff), hexRgb(0xc3ccd8), hexRgb(0x656f80), hexRgb(0x2a5cc8)}, false);
}

Image iconOuro() {
    return medal({hexRgb(0xfff4b0), hexRgb(0xffc61a), hexRgb(0x9a6200), hexRgb(0xc8232f)}, false);
}

// The only medal drawn with rays; the flag also raises the disc's glow from 50% to 90%.
Image iconPlatina() {
    return medal({hexRgb(0xffffff), hexRgb(0xa9e4ff), hexRgb(0x4a76a8), hexRgb(0x7a3cff)}, true);
}

Image shopCircle() {
    Canvas cv(1.7f, 1.7f);
    Mask inner = cv.ring({0, 0}, .6f, .03f);
    Mask dashes;
    for (int i = 0; i < 12; ++i) {
        // A dash covers 20 of every 30 degrees, leaving gaps of 10.
        float a0 = float(i) * kPi / 6.f, a1 = a0 + kPi / 9.f;
        Mask wedge = cv.polygon({{0, 0}, polar(1.f, a0), polar(1.f, (a0 + a1) * .5f), polar(1.f, a1)});
        // Each dash is a fresh ring cut by its wedge, since intersect alters the ring it is called
        // on. The wedge reaches out to about 1, well past the ring's outer edge at .77, so its
        // straight far sides leave no mark.
        dashes.unite(cv.ring({0, 0}, .74f, .06f).intersect(wedge));
    }
    Mask all = inner;
    all.unite(dashes);
    cv.halo(all, .07f, withAlpha(kCyan, .7f));
    cv.fill(inner, withAlpha(kCyan, .8f));
    cv.fill(dashes, withAlpha(kIce, .9f));
    // One bright notch so the turning shows.
    Mask notch = cv.circle(polar(.6f, kPi * .5f), .06f);
    // The notch sits at the top of the inner ring and is drawn after it, in a colour found nowhere
    // else in the picture.
    cv.halo(notch, .06f, kMagenta);
    cv.fill(notch, kMagenta);
    // The other quarter points, at 180, 270 and 360 degrees, get smaller, paler dots, so the notch
    // remains the one that stands out.
    for (int i = 0; i < 3; ++i)
        cv.fill(cv.circle(polar(.6f, kPi * .5f + float(i + 1) * kPi * .5f), .03f), kIce);
    return cv.image;
}

// The plate of every panel and dialog. Its face is opaque: a dialog opened over a page hides what
// lies under it. It is stretched to each panel's shape, so it carries nothing that would show the
// stretching (no marks along its edges).
Image dialogPanel() {
    Canvas cv(7.1f, 4.6f);
    glowingPlate(cv, cv.box(-3.5f, -2.25f, 3.5f, 2.25f), 2.25f, -2.25f,
                 {.045f, .06f, withAlpha(kCyan, .6f), hexRgb(0x18224a), hexRgb(0x080c20), kCyan}, [&] {
                     // An inner line .12 inside the border on all sides, with a smaller corner (.2
                     // against .3) so that the two curves run roughly parallel.
                     cv.fill(Mask::roundRectOutline(cv.box(-3.38f, -2.13f, 3.38f, 2.13f), px(.2f), px(.015f)),
                             withAlpha(kCyan, .25f));
                 });
    return cv.image;
}

Image upgradeHp() {
    Canvas cv(1.1f, 1.1f);
    // A heart: two discs and a point.
    Mask heart = cv.circle({-.15f, .08f}, .19f);
    heart.unite(cv.circle({.15f, .08f}, .19f));
    // The discs overlap in the middle and the triangle starts at y 0, inside them, so the union
    // has no hole. Its corners at .32 stay within the discs' outer reach of .34.
    heart.unite(cv.polygon({{-.32f, .0f}, {.32f, .0f}, {0, -.34f}}));
    cv.halo(heart, .1f, withAlpha(kRed, .9f));
    cv.fill(heart,
            cv.radial({-.12f, .14f}, .5f, {{0, hexRgb(0xffb3bd)}, {.5f, kRed}, {1, hexRgb(0x7a0716)}}));
    // Both bars of the plus are centred on y .02, slightly above the middle, where the heart is
    // wide.
    Mask plus = cv.roundRect(-.04f, -.12f, .04f, .16f, .02f);
    plus.unite(cv.roundRect(-.14f, -.02f, .14f, .06f, .02f));
    cv.fill(plus, kWhite);
    cv.fill(cv.ellipse({-.2f, .17f}, {.06f, .03f}, -.7f), withAlpha(kWhite, .6f));
    return cv.image;
}

Image upgradeDano() {
    Canvas cv(1.1f, 1.1f);
    // Ring and ticks are one mask, as the ticks run from .24 to .4 across the ring at .3 and would
    // otherwise show their overlap in the translucent fill.
    Mask sight = cv.ring({0, 0}, .3f, .035f);
    for (float a : {0.f, kPi * .5f, kPi, kPi * 1.5f})
        sight.unite(cv.line(polar(.24f, a), polar(.4f, a), .04f));
    cv.halo(sight, .06f, withAlpha(kOrange, .8f));
    cv.fill(sight, withAlpha(hexRgb(0xffd0a0), .95f));
    Mask bolt =
        cv.polygon({{.06f, .27f}, {-.13f, -.02f}, {0, -.02f}, {-.06f, -.27f}, {.13f, .04f}, {0, .04f}});
    // This glow falls on the sight already painted and lifts the bolt off it.
    cv.halo(bolt, .07f, withAlpha(kGold, .9f));
    cv.fill(bolt, cv.linear({0, .27f}, {0, -.27f}, {{0, hexRgb(0xfff6c0)}, {1, kOrange}}));
    return cv.image;
}

Image buyButton() {
    Canvas cv(2.5f, 1.1f);
    Box box = cv.box(-1.15f, -.45f, 1.15f, .45f);
    Mask body = Mask::roundRect(box, px(.3f));
    // The glow comes from the whole body, not from the edge alone, and the opaque fill then covers
    // its inside. The three-stop gradient is why this button does not go through glowingPlate.
    cv.halo(body, .08f, withAlpha(kGold, .55f));
    cv.fill(body, cv.linear({0, .45f}, {0, -.45f},
                            {{0, hexRgb(0xffe27a)}, {.55f, hexRgb(0xf0a81c)}, {1, hexRgb(0xa8620a)}}));
    cv.fill(cv.roundRect(-1.f, .2f, 1.f, .32f, .05f), withAlpha(kWhite, .35f));
    cv.fill(Mask::roundRectOutline(box, px(.3f), px(.04f)), hexRgb(0xfff2b8));
    return cv.image;
}

Image watchAdButton() {
    Canvas cv(5.1f, 1.1f);
    glowingPlate(cv, cv.box(-2.5f, -.45f, 2.5f, .45f), .45f, -.45f,
                 {.04f, .08f, withAlpha(kViolet, .8f), withAlpha(hexRgb(0x5a2aa8), .96f),
                  withAlpha(hexRgb(0x1d0b45), .96f), hexRgb(0xd2a8ff)},
                 [&] { cv.fill(cv.roundRect(-2.3f, .24f, 2.3f, .3f, .03f), withAlpha(kWhite, .16f)); });
    // The play mark at the left end.
    Mask disc = cv.circle({-2.05f, 0}, .27f);
    // The mark is painted after the plate so that it covers the left end of the sheen, which
    // passes behind the top of the disc.
    cv.fill(disc, withAlpha(kWhite, .92f));
    // The triangle has the same purple as the plate's upper colour, so it looks cut out of the
    // white disc.
    cv.fill(cv.polygon({{-2.13f, .14f}, {-2.13f, -.14f}, {-1.93f, 0}}), hexRgb(0x5a2aa8));
    return cv.image;
}

// ---- The controls card -----------------------------------------------------------------------------

namespace {

// A key cap `w` units wide: a dark face on a deeper rim, a lit top edge; its letters are the
// interface's text laid over it.
Image keyCapOf(float w) {
    // The margin of .05 on each side stays the same for any width. Horizontal measures are taken
    // inwards from hw, so a wide cap keeps the corners and rim of a narrow one. `w` must be more
    // than .32, or the lit strip would have no width left.
    Canvas cv(w + .1f, 1.1f);
    float hw = w * .5f;
    Box outer = cv.box(-hw, -.5f, hw, .5f);
    cv.fill(Mask::roundRect(outer, px(.16f)), hexRgb(0x070a1c));
    // The face is set in by .04 at the top but by .12 at the bottom; the extra rim showing below
    // makes the key look raised.
    cv.fill(cv.roundRect(-hw + .06f, -.38f, hw - .06f, .46f, .12f),
            cv.linear({0, .46f}, {0, -.38f}, {{0, hexRgb(0x3a4a8e)}, {1, hexRgb(0x1a2250)}}));
    cv.fill(cv.roundRect(-hw + .16f, .34f, hw - .16f, .4f, .03f), withAlpha(kWhite, .22f));
    cv.fill(Mask::roundRectOutline(outer, px(.16f), px(.035f)), withAlpha(kCyan, .75f));
    return cv.image;
}

}  // namespace

Image keyCap() {
    return keyCapOf(1.f);
}

Image keyCapWide() {
    return keyCapOf(2.4f);
}

Image gamepadOutline() {
    Canvas cv(3.4f, 2.2f);
    // The body: a bar with two grips below, drawn as an outline over a faint fill.
    Mask body = cv.roundRect(-1.35f, -.2f, 1.35f, .75f, .4f);
    // The grips are mirror images, so their tilts have opposite signs.
    body.unite(cv.ellipse({-1.f, -.35f}, {.48f, .62f}, .35f));
    body.unite(cv.ellipse({1.f, -.35f}, {.48f, .62f}, -.35f));
    cv.fill(body, withAlpha(hexRgb(0x1a2250), .85f));
    // The outline is the whole body minus a copy whose parts are each .07 smaller. Outlining bar
    // and grips one by one would leave lines inside the pad where they cross.
    Mask edge = body;
    Mask inner = cv.roundRect(-1.28f, -.13f, 1.28f, .68f, .34f);
    inner.unite(cv.ellipse({-1.f, -.35f}, {.41f, .55f}, .35f));
    inner.unite(cv.ellipse({1.f, -.35f}, {.41f, .55f}, -.35f));
    edge.subtract(inner);
    cv.fill(edge, withAlpha(kCyan, .8f));
    // The left stick, lit: it steers.
    cv.halo(cv.circle({-.62f, .3f}, .26f), .08f, withAlpha(kCyan, .7f));
    // The dark well covers the inner part of the glow, then come the ring and the stick's cap.
    // These four calls share one centre, so move them together.
    cv.fill(cv.circle({-.62f, .3f}, .26f), hexRgb(0x0a0e26));
    cv.fill(cv.ring({-.62f, .3f}, .26f, .05f), kCyan);
    cv.fill(cv.circle({-.62f, .3f}, .12f), kIce);
    // The d-pad, lit too.
    Mask cross = cv.roundRect(-.42f, -.26f, -.08f, -.14f, .02f);
    // Both bars are .34 long and .12 thick and cross at (-.25, -.2).
    cross.unite(cv.roundRect(-.31f, -.37f, -.19f, -.03f, .02f));
    cv.fill(cross, kCyan);
    // The face buttons: A (the lower, green) fires; B, X, Y dim.
    const Vec2 face{.72f, .3f};
    // The buttons sit .2 from `face` in four directions. The lit one is slightly larger and fully
    // opaque, the others stand at 70%.
    cv.fill(cv.circle({face.x, face.y - .2f}, .1f), kGreen);
    cv.fill(cv.circle({face.x + .2f, face.y}, .09f), withAlpha(kRed, .7f));
    cv.fill(cv.circle({face.x - .2f, face.y}, .09f), withAlpha(kBlue, .7f));
    cv.fill(cv.circle({face.x, face.y + .2f}, .09f), withAlpha(kGold, .7f));
    // Start, between them.
    cv.fill(cv.roundRect(.08f, .38f, .3f, .46f, .04f), kWhite);
    // Its mirror image on the left is dimmed to 45%, so that the right one draws the eye.
    cv.fill(cv.roundRect(-.3f, .38f, -.08f, .46f, .04f), withAlpha(kWhite, .45f));
    return cv.image;
}

Image fingerDrag() {
    Canvas cv(2.6f, 2.2f);
    // The floating joystick where the finger went down, and the drag that moves its knob.
    const Vec2 base{-.45f, -.25f}, knob{.35f, .25f};
    cv.fill(cv.ring(base, .75f, .06f), withAlpha(kCyan, .55f));
    // The line joins the two centres, so it follows if either point is moved; the arrow and the
    // finger have coordinates of their own and do not.
    cv.fill(cv.line(base, knob, .05f), withAlpha(kCyan, .35f));
    cv.halo(cv.circle(knob, .3f), .08f, withAlpha(kCyan, .6f));
    cv.fill(cv.circle(knob, .3f), withAlpha(kCyan, .55f));
    // An arrow head pointing the way of the drag.
    cv.fill(cv.polygon({{.95f, .62f}, {.62f, .62f}, {.95f, .29f}}), kIce);
    // The shaft runs on into the head's corner at (.95, .62), so no gap shows between them.
    cv.fill(cv.line({.62f, .3f}, {.93f, .6f}, .06f), kIce);
    // The fingertip on the knob: a rounded finger coming up from below.
    Mask finger = cv.roundRect(.2f, -1.05f, .56f, .35f, .18f);
    // The corner of .18 is half the finger's width of .36, which makes its end fully round. It is
    // opaque and painted after the knob, so it rests on top.
    cv.fill(finger, hexRgb(0xf2c9a8));
    cv.fill(cv.roundRect(.27f, .05f, .49f, .3f, .09f), hexRgb(0xfbe3d0));
    cv.fill(Mask::roundRectOutline(cv.box(.2f, -1.05f, .56f, .35f), px(.18f), px(.03f)), hexRgb(0x8a5a3c));
    return cv.image;
}

Image controlsButton() {
    Canvas cv(kSwitch, kSwitch);
    cv.image = switchFace();
    // A small pad in the face.
    Mask body = cv.roundRect(-.24f, -.04f, .24f, .12f, .07f);
    // Two discs overlap the lower corners of the bar and become the grips.
    body.unite(cv.circle({-.17f, -.07f}, .09f));
    body.unite(cv.circle({.17f, -.07f}, .09f));
    cv.fill(body, kIconColour);
    // The details are dark marks on the light pad: two crossing bars centred at (-.15, .04) on the
    // left, two dots on the right.
    cv.fill(cv.roundRect(-.2f, .02f, -.1f, .06f, .01f), hexRgb(0x0c1230));
    cv.fill(cv.roundRect(-.17f, -.01f, -.13f, .09f, .01f), hexRgb(0x0c1230));
    cv.fill(cv.circle({.15f, .06f}, .025f), hexRgb(0x0c1230));
    cv.fill(cv.circle({.2f, .01f}, .025f), hexRgb(0x0c1230));
    return cv.image;
}

}  // namespace aw::art
