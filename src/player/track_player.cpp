/*
 * Limits the ship's position to the view and then places its escorts from the result. The sprite's
 * half size is measured once in start, the view corner is refreshed in every update, and
 * lateUpdate combines the two. StatusP separately copies its starting values from the GameManager,
 * whose instance must exist by then.
 */
#include "player/track_player.h"

#include "state/view.h"

#include "platform/input/input.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;
using platform::Vec2;
using platform::Vec3;

namespace {
float clampTo(float v, float lo, float hi) {
    return v < lo ? lo : (v > hi ? hi : v);
}
}  // namespace

void TrackPlayer::start() {
    screenBounds = viewCorner();
    platform::Bounds b = gameObject().require<platform::SpriteRenderer>().bounds();
    objectWidth = b.extents.x;
    objectHeight = b.extents.y;
}

void TrackPlayer::update() {
    screenBounds = viewCorner();
}

void TrackPlayer::lateUpdate() {
    platform::Transform& t = transform();
    Vec3 p = t.position();
    // The view is taken as centred on the world origin: with a corner x of 5 and a half width of
    // 0.5, x stays within -4.5 to 4.5.
    float x = clampTo(p.x, objectWidth - screenBounds.x, screenBounds.x - objectWidth);
    float y = clampTo(p.y, objectHeight - screenBounds.y, screenBounds.y - objectHeight);
    // Applied last, so the floor wins over the screen limit; the negated test also turns a NaN
    // height into the floor.
    if (!(y > kFloor)) y = kFloor;
    t.setPosition({x, y, p.z});

    const std::pair<const char*, const char*> escorts[] = {{spawned::kDroneE, name::kDroneE},
                                                           {spawned::kDroneFollowE, name::kDroneFollowE},
                                                           {spawned::kDroneD, name::kDroneD},
                                                           {spawned::kDroneFollowD, name::kDroneFollowD}};
    for (auto [drone, marker] : escorts) {
        platform::GameObject* d = engine().find(drone);
        // A drone that has not been spawned is skipped before its marker is required.
        if (!d) continue;
        d->transform().setPosition(engine().require(marker).transform().position());
    }
    if (platform::GameObject* heal = engine().find(spawned::kHealPlayer))
        heal->transform().setPosition({x, y, p.z});
}

void StatusP::start() {
    int32_t h = GameManager::instance->PickStatus(status::kHp);
    currentHp = h;
    maxHp = h;
    dano = GameManager::instance->PickStatus(status::kDano);
}

}  // namespace aw
