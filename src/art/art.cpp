/*
 * Paints the sprites into one list of named sets and composes the app icon from two of them. The
 * density that images are painted at is a value shared with the painting functions: a PixelDensity
 * object sets it for its lifetime and then puts the former one back. The catalogue uses one such
 * scope for the sprites of the world and a second for the interface, so the order of its entries
 * decides the density each is painted at.
 */
#include "art/art.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <optional>
#include <span>

#include "art/canvas.h"
#include "platform/core/random.h"

namespace aw::art {

// ---- Everything, by name -----------------------------------------------------------------------------

Image appIcon(int size, float shipShare) {
    // At least one pixel a side, so a size of zero or less still gives a picture.
    size = std::max(1, size);
    Image out = starfield(Backdrop::Menu).scaled(size, size);
    Image ship = playerShip();
    // A soft light behind the ship, so that it stands out on a launcher of any colour.
    ship.glow(ship.width() * .08f, hexRgb(0x38f4ff, 150), 1.2f);
    // Adding .5 before the cut rounds to the nearest pixel: size 512 with share .78 gives 399.36,
    // so 399.
    int side = std::max(1, int(size * shipShare + .5f));
    // One factor for both sides, taken from the longer one, keeps the ship's proportions. A
    // picture of 120 x 125 brought to 399 gets k = 3.192 and becomes 383 x 399.
    float k = float(side) / float(std::max(ship.width(), ship.height()));
    Image s =
        ship.scaled(std::max(1, int(ship.width() * k + .5f)), std::max(1, int(ship.height() * k + .5f)));
    // Centred; an odd remainder leaves its extra pixel at the right or bottom. With 512 and 383
    // the left margin is 64 and the right one 65.
    out.draw(s, (size - s.width()) / 2, (size - s.height()) / 2);
    return out;
}

// Moves each pixel to one new place without resampling, so nothing is blurred. In a picture 2 wide
// and 3 high, the top left pixel goes to (2, 0), the top right corner, when turned clockwise, and
// to (0, 1), the bottom left corner, otherwise.
Image quarterTurn(const Image& img, bool clockwise) {
    Image out(img.height(), img.width());
    for (int y = 0; y < img.height(); ++y)
        for (int x = 0; x < img.width(); ++x) {
            int nx = clockwise ? img.height() - 1 - y : y;
            int ny = clockwise ? x : img.width() - 1 - x;
            out.setPixel(nx, ny, img.pixel(x, y));
        }
    return out;
}

namespace {
// Takes the frames by value, so they can be replaced one by one in its own copy; their order,
// which is the animation's, stays.
std::vector<Image> turned(std::vector<Image> frames, bool clockwise) {
    for (Image& f : frames) f = quarterTurn(f, clockwise);
    return frames;
}
}  // namespace

// The initialiser saves the old density before the body overwrites it. Zero, a negative number and
// NaN all fail the comparison and give kPixelsPerUnit. Scopes may nest, but must end in reverse
// order, or an outer value is put back too early.
PixelDensity::PixelDensity(float pixelsPerUnit) : previous_(density) {
    density = pixelsPerUnit > 0.f ? pixelsPerUnit : kPixelsPerUnit;
}
PixelDensity::~PixelDensity() {
    density = previous_;
}
float pixelDensity() {
    return density;
}

// The list keeps the order below, and a set that is not wanted is left out rather than returned
// empty. Positions therefore depend on the filter, and a set is to be found by its name.
std::vector<SpriteSet> catalogue(float worldPixelsPerUnit, const std::function<bool(const char*)>& wanted) {
    std::vector<SpriteSet> all;
    std::optional<PixelDensity> scope;
    scope.emplace(worldPixelsPerUnit);
    // Each set is painted only when it is wanted.
    auto one = [&](const char* name, const auto& paint) {
        // An empty `wanted` is tested first, because calling an empty std::function throws. The
        // recorded density is the one in force, not the argument, so an argument of 0 is recorded
        // as 100. The set keeps only the name's pointer, which must outlive it, as a literal does.
        if (!wanted || wanted(name)) all.push_back({name, {paint()}, false, density});
    };
    auto many = [&](const char* name, const auto& paint) {
        if (!wanted || wanted(name)) all.push_back({name, paint(), false, density});
    };
    one("playerShip", [] { return playerShip(); });
    many("engineFlameIdle", [] { return engineFlameIdle(); });
    many("engineFlameMoving", [] { return engineFlameMoving(); });
    // The flame is lit turned by 90 degrees, the main gun's bullets fly turned by 90 and enemy
    // shots by -90: their pictures lie on their side.
    many("engineFlameIdleAcross", [] { return turned(engineFlameIdle(), true); });
    many("engineFlameMovingAcross", [] { return turned(engineFlameMoving(), true); });
    // Nose up, turned clockwise, points right.
    one("playerBulletAcross", [] { return quarterTurn(playerBullet(), true); });
    // Head down needs the opposite turn to point right as well.
    one("enemyShotAcross", [] { return quarterTurn(enemyShot(), false); });
    one("sideDrone", [] { return sideDrone(); });
    one("followDrone", [] { return followDrone(); });
    one("playerBullet", [] { return playerBullet(); });
    many("playerBulletHit", [] { return playerBulletHit(); });
    one("droneShot", [] { return droneShot(); });
    one("homingShot", [] { return homingShot(); });
    one("enemyShot", [] { return enemyShot(); });
    many("enemyShotHit", [] { return enemyShotHit(); });
    many("enemyShip", [] {
        std::vector<Image> enemies;
        for (int i = 0; i < kEnemyShipVariants; ++i) enemies.push_back(enemyShip(i));
        return enemies;
    });
    many("asteroid", [] {
        std::vector<Image> rocks;
        for (int i = 0; i < kAsteroidVariants; ++i) rocks.push_back(asteroid(i));
        return rocks;
    });
    one("bonusObject", [] { return bonusObject(); });
    one("bonusSparkle", [] { return bonusSparkle(); });
    one("healPickup", [] { return healPickup(); });
    one("healEffect", [] { return healEffect(); });
    many("explosion", [] { return explosion(); });
    one("spark", [] { return spark(); });
    many("debris", [] { return debris(); });
    one("blastGlow", [] { return blastGlow(); });
    many("laserStart", [] { return laserStart(); });
    one("laserMiddle", [] { return laserMiddle(); });
    many("laserEnd", [] { return laserEnd(); });
    one("joystickBase", [] { return joystickBase(); });
    one("joystickKnob", [] { return joystickKnob(); });
    // The interface from here on.
    scope.reset();
    // The world's scope has to end before this one begins: this one then saves the caller's
    // density and puts it back on return.
    scope.emplace(kPixelsPerUnit);
    for (const StarfieldSet& field : kStarfields)
        if (!wanted || wanted(field.name))
            all.push_back({field.name, {starfield(field.kind)}, true, kPixelsPerUnit});
    one("barFrame", [] { return barFrame(); });
    one("barFill", [] { return barFill(); });
    one("chargeFill", [] { return chargeFill(); });
    one("specialButton", [] { return specialButton(); });
    one("pauseButtonPlaying", [] { return pauseButtonPlaying(); });
    one("pauseButtonPaused", [] { return pauseButtonPaused(); });
    one("soundOn", [] { return soundOn(); });
    one("soundOff", [] { return soundOff(); });
    one("fxOn", [] { return fxOn(); });
    one("fxOff", [] { return fxOff(); });
    one("shakeOn", [] { return shakeOn(); });
    one("shakeOff", [] { return shakeOff(); });
    one("buttonBackground", [] { return buttonBackground(); });
    one("achievementPlate", [] { return achievementPlate(); });
    one("achievementNotice", [] { return achievementNotice(); });
    one("iconLock", [] { return iconLock(); });
    one("iconBronze", [] { return iconBronze(); });
    one("iconPrata", [] { return iconPrata(); });
    one("iconOuro", [] { return iconOuro(); });
    one("iconPlatina", [] { return iconPlatina(); });
    one("shopCircle", [] { return shopCircle(); });
    one("dialogPanel", [] { return dialogPanel(); });
    one("upgradeHp", [] { return upgradeHp(); });
    one("upgradeDano", [] { return upgradeDano(); });
    one("buyButton", [] { return buyButton(); });
    one("watchAdButton", [] { return watchAdButton(); });
    one("keyCap", [] { return keyCap(); });
    one("keyCapWide", [] { return keyCapWide(); });
    one("gamepadOutline", [] { return gamepadOutline(); });
    one("fingerDrag", [] { return fingerDrag(); });
    one("controlsButton", [] { return controlsButton(); });
    return all;
}

}  // namespace aw::art
