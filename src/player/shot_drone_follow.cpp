#include "player/shot_drone_follow.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/physics.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;
using platform::GameObject;
using platform::Vec2;

namespace {
// The first object with this tag that is active and not on its way out (a target killed this
// frame is still found by its tag until the frame ends).
GameObject* firstLive(const char* tagName) {
    GameObject* first = engine().findWithTag(tagName);
    if (!first || !first->destroyRequested()) return first;
    for (GameObject* o : engine().findAllWithTag(tagName))
        if (!o->destroyRequested()) return o;
    return nullptr;
}

bool alive(const platform::Ref<GameObject>& o) {
    return o && !o->destroyRequested();
}

// Squared distances below this count as the same point (closer than 0.00001 units).
constexpr float kSamePoint = 1e-10f;
}  // namespace

void ShotDroneFollow::start() {
    search();
}

void ShotDroneFollow::search() {
    const bool asteroidFirst = engine().random().intRange(0, 2) == 1;
    const char* preferred = asteroidFirst ? tag::kAsteroid : tag::kEnemy;
    const char* fallback = asteroidFirst ? tag::kEnemy : tag::kAsteroid;
    if (GameObject* o = firstLive(preferred))
        target = o;
    else if (GameObject* f = firstLive(fallback))
        target = f;
    if (alive(target)) haveTarget = true;
}

void ShotDroneFollow::fixedUpdate() {
    if (!firstLive(tag::kEnemy) && !firstLive(tag::kAsteroid)) transform().setRotation(0.f);  // upright
    if (!haveTarget) return;
    if (!alive(target)) {
        search();
        return;
    }
    // Flown in the plane of the screen, whatever the depths of shot and target.
    const Vec2 here = transform().position().xy();
    const Vec2 there = target->transform().position().xy();
    if ((there - here).sqrLength() < kSamePoint) return;
    const Vec2 dir = (there - here).normalized();
    const float dt = engine().time().fixedDeltaTime();
    gameObject().require<platform::Rigidbody2D>().movePosition(here + dir * (speed * dt));
    RotateTowards(there);
}

void ShotDroneFollow::RotateTowards(Vec2 targetP) {
    const Vec2 d = (targetP - transform().position().xy()).normalized();
    const float goal = std::atan2(-d.y, -d.x) * platform::kRadToDeg + 90.f;
    const float t = std::clamp(rotationSpeed * engine().time().fixedDeltaTime(), 0.f, 1.f);
    // Spherical interpolation of two turns about the view axis: along the shorter way round,
    // in proportion to the angle.
    const float now = transform().rotation();
    transform().setRotation(now + platform::wrapDegrees(goal - now) * t);
}

}  // namespace aw
