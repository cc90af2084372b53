/*
 * Arms the player's ship, then moves and removes the objects that fly in a straight line. On start
 * the ship's behaviour spawns its flame and four drones, keeps references to the drones' gun
 * points and hands three repeating calls to the engine, which drives the guns from then on.
 * Straight flyers take their speed once, at their own start; after that one shared test of
 * position and velocity decides when they are destroyed.
 */
#include "player/mechanics.h"

#include "audio/audio_manager.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

using platform::engine;
using platform::GameObject;
using platform::Vec2;
using platform::Vec3;

namespace {
GameObject& named(const char* n) {
    return engine().require(n);
}
Vec3 at(const char* n) {
    return named(n).transform().position();
}
}  // namespace

void Mechanics::start() {
    GameObject& flame = engine().spawn(fireMotor, motor->transform().position(), 90.f);
    flame.setName(fireMotor->name);
    flame.transform().setParent(&named(name::kMotorSpawn), true);
    engine().invokeRepeating(
        *this, "Fire", [this] { Fire(); }, 1.5, 1.0);

    engine().spawn(DroneE, at(name::kDroneE), 0.f);
    engine().spawn(DroneD, at(name::kDroneD), 0.f);
    // Looked up once, before the repeating fire starts, because FireDrone uses these references
    // without checking them.
    DroneTiroE = named(name::kDroneTiroE);
    DroneTiroD = named(name::kDroneTiroD);
    engine().invokeRepeating(
        *this, "FireDrone", [this] { FireDrone(); }, 1.5, 1.0);

    engine().spawn(DroneFollowE, at(name::kDroneFollowE), 0.f);
    engine().spawn(DroneFollowD, at(name::kDroneFollowD), 0.f);
    DroneFollowTiroE = named(name::kDroneFollowTiroE);
    DroneFollowTiroD = named(name::kDroneFollowTiroD);
    engine().invokeRepeating(
        *this, "FireDroneFollow", [this] { FireDroneFollow(); }, 2.0, 4.0);
}

void Mechanics::Fire() {
    // The repeating call goes on while the laser runs and just skips its shots, so the gun resumes
    // by itself at the next call after the flag clears.
    if (UIManager::instance->laser) return;  // the laser fires instead
    Vec3 r = rightBullet->transform().position();
    Vec3 l = leftBullet->transform().position();
    engine().spawn(bullet, {r.x + kMuzzleShift, r.y + kMuzzleRise, r.z}, 90.f);
    engine().spawn(bullet, {l.x + kMuzzleShift, l.y + kMuzzleRise, l.z}, 90.f);
    AudioManager::instance->SonsFXToca(effect::kShot);
}

void Mechanics::FireDrone() {
    engine().spawn(bulletDrone, DroneTiroE->transform().position(), 0.f);
    engine().spawn(bulletDrone, DroneTiroD->transform().position(), 0.f);
}

void Mechanics::FireDroneFollow() {
    engine().spawn(bulletDroneFollow, DroneFollowTiroE->transform().position(), 0.f);
    engine().spawn(bulletDroneFollow, DroneFollowTiroD->transform().position(), 0.f);
}

// Leaves vy untouched when the tag is not in the table, so the result must be checked before vy is
// used.
bool ContinuosVelocity::velocityFor(const std::string& tag, float& vy) {
    static const std::pair<const char*, float> table[] = {
        {tag::kEnemy, -2.f},      {tag::kBonus, -2.f},      {tag::kAsteroid, -2.5f},
        {tag::kFireEnemy, -12.f}, {tag::kConsumable, -4.f}, {tag::kFirePlayer, 15.f},
    };
    for (auto [t, v] : table)
        if (tag == t) {
            vy = v;
            return true;
        }
    return false;
}

void ContinuosVelocity::start() {
    float vy = 0.f;
    if (velocityFor(gameObject().tag(), vy))
        gameObject().require<platform::Rigidbody2D>().setVelocity({0.f, vy});
}

void ContinuosVelocity::lateUpdate() {
    // Needed besides the visibility hook: an object that drops out of sight within the margin is
    // kept at that moment and has to be caught later, once it is past it.
    if (outsideViewMovingAway(gameObject())) engine().destroy(gameObject());
}

void ContinuosVelocity::onBecameInvisible() {
    // Out of sight is not out of play: beyond the top edge a shot still meets an enemy entering.
    if (outsideViewMovingAway(gameObject())) engine().destroy(gameObject());
}

bool outsideViewMovingAway(const GameObject& o) {
    auto* body = o.get<platform::Rigidbody2D>();
    platform::Camera* cam = platform::Camera::main();
    if (!body || !cam) return false;
    platform::Rect view = cam->viewRect();
    // The origin moves out by the reach, so the size grows by twice that: a view from -5 to 5
    // becomes -8 to 8.
    view.x -= kOffViewReach;
    view.y -= kOffViewReach;
    view.w += 2.f * kOffViewReach;
    view.h += 2.f * kOffViewReach;
    platform::Bounds b{o.transform().position().xy(), {}};
    if (auto* r = o.get<platform::Drawable>(); r && r->hasContent()) b = r->bounds();
    Vec2 lo = b.min(), hi = b.max(), v = body->velocity();
    // Each edge is paired with motion outward through that same edge, so a body at rest is kept,
    // and so is one far above the top that is falling.
    return (lo.y > view.y + view.h && v.y > 0.f) || (hi.y < view.y && v.y < 0.f) ||
           (hi.x < view.x && v.x < 0.f) || (lo.x > view.x + view.w && v.x > 0.f);
}

}  // namespace aw
