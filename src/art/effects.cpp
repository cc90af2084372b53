// What a fight throws about: explosions, sparks, debris, and the pieces of the laser beam.
#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "art/art.h"
#include "art/canvas.h"

namespace aw::art {

namespace {

// ---- Laser -------------------------------------------------------------------------------------------

constexpr float kLaserWidth = .8f;

// The beam's cross-section, left to right: violet halo, blue, cyan, white core.
Paint laserProfile(const Canvas& cv) {
    float h = kLaserWidth * .5f;
    return cv.linear({-h, 0}, {h, 0},
                     {{.05f, withAlpha(kViolet, 0)},
                      {.22f, withAlpha(kViolet, .35f)},
                      {.34f, withAlpha(kBlue, .85f)},
                      {.42f, kCyan},
                      {.47f, kWhite},
                      {.53f, kWhite},
                      {.58f, kCyan},
                      {.66f, withAlpha(kBlue, .85f)},
                      {.78f, withAlpha(kViolet, .35f)},
                      {.95f, withAlpha(kViolet, 0)}});
}

// A soft round glow of light at `c`: white centre through ice and cyan to a violet edge.
void laserGlow(Canvas& cv, Vec2 c, Vec2 radii, float strength = 1.f) {
    Mask m = cv.ellipse(c, radii);
    cv.halo(m, std::min(radii.x, radii.y) * .8f, withAlpha(kViolet, .55f * strength));
    cv.fill(m, cv.radial(c, std::max(radii.x, radii.y),
                         {{0, kWhite},
                          {.25f, withAlpha(kIce, strength)},
                          {.55f, withAlpha(kCyan, .75f * strength)},
                          {1, withAlpha(kBlue, 0)}}));
}

// Thin rays of light from `c` at the given angles (radians) and lengths.
void laserSparks(Canvas& cv, Vec2 c, std::initializer_list<std::pair<float, float>> rays) {
    for (auto [a, len] : rays) {
        Vec2 tip = c + polar(len, a);
        cv.fill(cv.line(c, tip, .03f),
                cv.linear(c, tip, {{0, withAlpha(kIce, .95f)}, {1, withAlpha(kCyan, 0)}}));
    }
}

}  // namespace

namespace {

// Noise in [0, 1] for every pixel of a w x h image, `cell` pixels per lattice cell.
struct NoiseField {
    int w, h;
    std::vector<float> v;
    NoiseField(int w_, int h_, float cell, uint32_t seed) : w(w_), h(h_), v(size_t(w_) * size_t(h_)) {
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
                v[size_t(y * w + x)] = platform::fractalNoise(float(x) / cell, float(y) / cell, seed, 3);
    }
};

// Eats an image away where the noise falls below `amount` (-.2 keeps everything, 1 removes
// everything), with soft edges: fire and smoke breaking up into wisps. `flip` reads the noise
// mirrored, so one field serves two layers.
void dissolve(Image& img, const NoiseField& noise, float amount, bool flip) {
    if (amount <= -.2f) return;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            Rgba c = img.pixel(x, y);
            if (c.a == 0) continue;
            float n = noise.v[size_t(y * noise.w + (flip ? noise.w - 1 - x : x))];
            img.setPixel(x, y, withAlpha(c, std::clamp((n - amount) / .2f, 0.f, 1.f)));
        }
    }
}

// One frame of the explosion; `p` runs from 0 (the blast) to 1 (the last wisps).
Image explosionFrame(float p, const NoiseField& noise) {
    Canvas cv(1.6f, 1.6f);
    float grow = 1.f - (1.f - p) * (1.f - p);
    float fade = 1.f - p * p;
    platform::Random rng(33u);

    // Smoke puffs pushed outwards, under the fire.
    Canvas smoke(1.6f, 1.6f);
    for (int i = 0; i < 6; ++i) {
        float a = float(i) * kPi / 3.f + rng.floatRange(-.3f, .3f);
        Vec2 c = polar((.12f + .3f * grow) * rng.floatRange(.7f, 1.f), a);
        float r = (.1f + .2f * grow) * rng.floatRange(.8f, 1.2f);
        smoke.fill(smoke.polygon(lumpyCircle(c, r, .2f, 50u + uint32_t(i), 28, p)),
                   smoke.radial(
                       c, r, {{0, withAlpha(hexRgb(0x4a3a5e), .8f)}, {1, withAlpha(hexRgb(0x241a30), .5f)}}));
    }
    dissolve(smoke.image, noise, p * 1.05f - .45f, true);
    cv.image.draw(smoke.image, 0, 0, std::min(1.f, p * 3.f));

    // Fire: a ball of overlapping puffs, white-hot at first, cooling to deep red.
    Canvas fire(1.6f, 1.6f);
    Rgba core = mix(kWhite, kGold, p * 1.4f), mid = mix(kGold, kOrange, p * 1.2f),
         rim = mix(kOrange, hexRgb(0x9a1a2c), p);
    for (int i = 0; i < 7; ++i) {
        float a = float(i) * 2.f * kPi / 7.f + rng.floatRange(-.25f, .25f);
        Vec2 c = i == 0 ? Vec2{} : polar((.06f + .2f * grow) * rng.floatRange(.6f, 1.f), a);
        float r = (i == 0 ? .16f + .28f * grow : .1f + .2f * grow) * rng.floatRange(.85f, 1.1f);
        fire.fill(fire.polygon(lumpyCircle(c, r, .16f, 90u + uint32_t(i), 30, p)),
                  fire.radial(c * .5f, r * 1.3f, {{0, core}, {.5f, mid}, {1, rim}}));
    }
    dissolve(fire.image, noise, p * 1.2f - .5f, false);
    cv.image.fill(fire.image.alphaMask().blurred(px(.12f)), withAlpha(kOrange, .9f * fade));
    cv.image.draw(fire.image, 0, 0, fade);

    // The first flash, the shock ring and the sparks thrown out.
    if (p < .2f)
        cv.fill(cv.circle({0, 0}, .5f),
                cv.radial({0, 0}, .5f,
                          {{0, withAlpha(kWhite, .9f)}, {.4f, withAlpha(kGold, .45f)}, {1, kClear}}));
    if (p < .7f) {
        Mask shock = cv.ring({0, 0}, .18f + .55f * grow, .035f * (1.f - p) + .006f);
        cv.halo(shock, .05f, withAlpha(kOrange, .7f * (1.f - p)));
        cv.fill(shock, withAlpha(hexRgb(0xffd49a), .9f * (1.f - p)));
    }
    Mask sparks;
    for (int i = 0; i < 12; ++i) {
        float a = rng.floatRange(0.f, 2.f * kPi), speed = rng.floatRange(.6f, 1.f);
        float r = (.12f + .6f * grow) * speed;
        sparks.unite(cv.line(polar(r, a), polar(r + .07f * (1.f - p) + .015f, a), .028f));
    }
    cv.halo(sparks, .04f, withAlpha(kOrange, fade));
    cv.fill(sparks, withAlpha(shade(kGold, .4f), fade));
    return cv.image;
}

}  // namespace

std::vector<Image> explosion() {
    constexpr int kFrames = 8;
    std::vector<Image> frames;
    NoiseField noise(pixels(1.6f), pixels(1.6f), 13.f, 7u);
    for (int f = 0; f < kFrames; ++f) frames.push_back(explosionFrame(float(f) / float(kFrames - 1), noise));
    return frames;
}

Image spark() {
    Canvas cv(.56f, .56f);
    cv.fill(
        cv.circle({0, 0}, .26f),
        cv.radial({0, 0}, .26f, {{0, withAlpha(kWhite, .9f)}, {.35f, withAlpha(kGold, .55f)}, {1, kClear}}));
    Mask star = cv.polygon(starPath({0, 0}, 4, .24f, .03f));
    cv.halo(star, .04f, kOrange);
    cv.fill(star, cv.radial({0, 0}, .24f, {{0, kWhite}, {.5f, hexRgb(0xfff0a0)}, {1, kGold}}));
    cv.fill(cv.polygon(starPath({0, 0}, 4, .12f, .02f, kPi / 4.f)), withAlpha(kWhite, .85f));
    return cv.image;
}

std::vector<Image> debris() {
    std::vector<Image> shards;
    platform::Random rng(71u);
    for (int i = 0; i < 3; ++i) {
        Canvas cv(.36f, .36f);
        std::vector<Vec2> shard;
        const int corners = 3 + i;
        for (int k = 0; k < corners; ++k)
            shard.push_back(polar(rng.floatRange(.07f, .13f), float(k) * 2.f * kPi / float(corners)));
        Mask hull = cv.polygon(shard);
        cv.halo(hull, .05f, withAlpha(kOrange, .9f));
        cv.fill(hull,
                cv.radial({-.03f, .03f}, .16f, {{0, hexRgb(0xffe2a0)}, {.45f, kHullLight}, {1, kHullDark}}));
        cv.fill(cv.outline(shard, .012f), withAlpha(kGold, .9f));
        shards.push_back(cv.image);
    }
    return shards;
}

Image blastGlow() {
    Canvas cv(2.f, 2.f);
    cv.fill(cv.circle({0, 0}, .98f), cv.radial({0, 0}, .98f,
                                               {{0, kWhite},
                                                {.25f, withAlpha(hexRgb(0xfff3c0), .9f)},
                                                {.6f, withAlpha(kOrange, .4f)},
                                                {1, kClear}}));
    cv.fill(cv.circle({0, 0}, .14f), kWhite);  // the white-hot heart
    return cv.image;
}

// ---- Laser beam -------------------------------------------------------------------------------------

// Three frames each for the flare and the splash, played in turn: the light flickers.
constexpr int kLaserFrames = 3;
// The start and end pieces are drawn 1.5 times as wide as painted, the end also twice as tall:
// round shapes are painted flattened to show round.
constexpr float kLaserEndFlat = 1.5f / 2.f;

std::vector<Image> laserStart() {
    std::vector<Image> frames;
    for (int f = 0; f < kLaserFrames; ++f) {
        const float k = std::array{1.f, .86f, .94f}[f];
        Canvas cv(kLaserWidth, .8f);
        // A glow flattened against the ship's nose, a streak across it and a turning spark.
        laserGlow(cv, {0, 0}, {.22f * k, .17f * k});
        cv.fill(cv.ellipse({0, 0}, {.36f * k, .022f}),
                cv.radial({0, 0}, .36f * k,
                          {{0, kWhite}, {.5f, withAlpha(kIce, .8f)}, {1, withAlpha(kCyan, 0)}}));
        const float turn = float(f) * kPi / 6.f;
        cv.fill(cv.polygon(starPath({0, 0}, 4, .15f * k, .028f, turn)), withAlpha(kWhite, .9f));
        frames.push_back(std::move(cv.image));
    }
    return frames;
}

Image laserMiddle() {
    Canvas cv(kLaserWidth, 1.f);
    cv.fill(cv.roundRect(-kLaserWidth * .5f, -.5f, kLaserWidth * .5f, .5f, 0.f), laserProfile(cv));
    // Two faint bands of energy per tile: their period divides the tile, so tiles meet seamlessly.
    for (int y = 0; y < cv.image.height(); ++y) {
        float k = .5f - .5f * std::cos(float(y) / float(cv.image.height()) * 4.f * kPi);
        for (int x = 0; x < cv.image.width(); ++x) {
            Rgba c = cv.image.pixel(x, y);
            cv.image.setPixel(x, y, mix(c, {c.r, c.g, c.b, uint8_t(std::min(255.f, float(c.a) * 1.15f))}, k));
        }
    }
    return cv.image;
}

std::vector<Image> laserEnd() {
    std::vector<Image> frames;
    for (int f = 0; f < kLaserFrames; ++f) {
        const float k = std::array{1.f, .9f, .82f}[f];
        Canvas cv(kLaserWidth, .8f);
        // The splash of light on what the beam hits, and sparks thrown back from it.
        laserGlow(cv, {0, 0}, {.27f * k, .27f * k * kLaserEndFlat}, .95f);
        const float t = float(f) * .35f;
        laserSparks(cv, {0, 0},
                    {{kPi * .5f, .3f * k * kLaserEndFlat},
                     {kPi * (.22f + t * .1f), .27f * k},
                     {kPi * (.78f - t * .1f), .27f * k},
                     {kPi * (.08f + t * .05f), .22f},
                     {kPi * (.92f - t * .05f), .22f},
                     {kPi * (.36f - t * .12f), .2f * kLaserEndFlat},
                     {kPi * (.64f + t * .12f), .2f * kLaserEndFlat}});
        cv.fill(cv.ellipse({0, 0}, {.08f, .08f * kLaserEndFlat}), kWhite);
        frames.push_back(std::move(cv.image));
    }
    return frames;
}

}  // namespace aw::art
