/*
 * Gives enemy objects their strength, their gun and their sideways limits. Strength is read from
 * contEnemy once, in start, so a later rise only reaches objects started after it. The limits are
 * cached and applied in lateUpdate, after the frame's updates have moved things.
 */
#include "combat/enemy.h"

#include "combat/spawners.h"
#include "platform/input/input.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;

// With contEnemy at 4, a ship gets 5 for all three values, and an asteroid differs only in its
// dano of 6.
void EnemyStatus::MakeStatus() {
    int32_t n = GameManager::instance->contEnemy;
    const std::string& t = gameObject().tag();
    if (t == tag::kEnemy) {
        hp = n + 1;
        dano = n + 1;
    } else if (t == tag::kAsteroid) {
        hp = n + 1;
        dano = n + 2;
    } else if (t == tag::kBonus) {
        hp = 1;
        dano = 0;
        return;  // a bonus object keeps its own value
    }
    valor = n + 1;
}

void EnemyStatus::update() {
    if (gameObject().compareTag(tag::kAsteroid))
        transform().rotate(kSpinDegreesPerSecond * engine().time().deltaTime());
}

void FireEnemy::start() {
    engine().invokeRepeating(
        *this, "Fire", [this] { Fire(); }, interval, kPeriod);
}

void FireEnemy::Fire() {
    platform::Vec3 p = BulletPosition->transform().position();
    engine().spawn(BulletPrefab, {p.x, p.y - 1.f, p.z}, -90.f);
}

void TrackEnemy::start() {
    screenBounds = viewCorner();
    screenSize = {platform::Screen::width(), platform::Screen::height()};
    objectWidth = gameObject().require<platform::SpriteRenderer>().bounds().extents.x;
}

void TrackEnemy::update() {
    // The view's edges move only with the screen's size (a window resized or turned).
    const std::pair<int, int> size{platform::Screen::width(), platform::Screen::height()};
    if (size == screenSize) return;
    screenSize = size;
    screenBounds = viewCorner();
}

void TrackEnemy::lateUpdate() {
    platform::Vec3 p = transform().position();
    // Assumes a view centred on x = 0: with the corner at 9 and a half-width of 1, x stays within
    // -8 and 8.
    float lo = objectWidth - screenBounds.x, hi = screenBounds.x - objectWidth;
    float x = p.x < lo ? lo : (p.x > hi ? hi : p.x);
    if (x != p.x) transform().setPosition({x, p.y, p.z});
}

}  // namespace aw
