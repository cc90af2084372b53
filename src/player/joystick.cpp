#include "player/joystick.h"

#include "achievements/achievements_control.h"
#include "combat/effects.h"
#include "platform/core/animation.h"
#include "platform/core/drawn_pose.h"
#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "ui/hud.h"

namespace aw {

using platform::engine;
using platform::Input;
using platform::Vec2;
using platform::Vec3;

namespace {
void setIdle(bool idle) {
    engine().require(name::kMotor).require<platform::Animator>().setBool(anim::kIdle, idle);
}
}  // namespace

Vec2 Joystick::worldPoint(Vec2 screenPoint, const platform::Camera& camera) const {
    float depth = CameraMain->transform().position().z;
    return camera.screenToWorld({screenPoint.x, screenPoint.y, depth}).xy();
}

void Joystick::setSpritesShown(bool shown) {
    outerCircle->require<platform::SpriteRenderer>().setEnabled(shown);
    circle->require<platform::SpriteRenderer>().setEnabled(shown);
}

void Joystick::start() {
    // The camera first: a save that cannot be loaded ends this step, and the touches that
    // follow must still find their camera.
    CameraMain = gameObject().require<platform::Camera>();
    GameManager::instance->Load();
    engine().startRoutine(*this, Player(), "Player");
}

platform::Routine Joystick::Player() {
    // By the end of the frame the ship's own first-frame steps have spawned its drones.
    co_await platform::waitEndOfFrame();
    player = engine().findWithTag(tag::kShip);
    if (player) platform::DrawnMotionCount::watch(*player);
    auto take = [](const char* n, platform::Ref<platform::GameObject>& field) {
        if (platform::GameObject* o = engine().find(n)) field = o;
    };
    take(spawned::kDroneE, droneE);
    take(spawned::kDroneFollowE, droneFollowE);
    take(spawned::kDroneD, droneD);
    take(spawned::kDroneFollowD, droneFollowD);
}

const char* Joystick::sourceName(Source s) {
    switch (s) {
        case Source::Touch:
            return "touch";
        case Source::Keys:
            return "keys";
        case Source::Pad:
            return "pad";
        case Source::None:
            break;
    }
    return nullptr;
}

bool Joystick::keySteering(Vec2& direction, Source& from) const {
    const Input& input = Input::get();
    Vec2 keys = input.keySteering(), pad = input.padSteering();
    const bool byKeys = keys.x != 0.f || keys.y != 0.f;
    if (!byKeys && pad.x == 0.f && pad.y == 0.f) return false;
    // Held keys work an open dialog or panel instead (asked only when something is held: the
    // question walks the interface).
    if (platform::interfaceTakesKeys()) return false;
    direction = byKeys ? keys : pad;
    from = byKeys ? Source::Keys : Source::Pad;
    return true;
}

// Space, Enter or the pad's A click the laser button as a tap would, while it shows.
void Joystick::fireSpecialByKey() {
    const Input& input = Input::get();
    if (!input.keyPressed(platform::Key::Space) && !input.keyPressed(platform::Key::Enter) &&
        !input.padPressed(platform::PadButton::A))
        return;
    if (engine().time().timeScale() != 1.f || platform::interfaceTakesKeys()) return;
    platform::GameObject* special = engine().find(name::kSpecial);
    if (!special || !special->activeInHierarchy()) return;
    if (auto* b = special->get<platform::UiButton>(); b && b->takesClicks()) b->click();
}

void Joystick::update() {
    Input& input = Input::get();
    if (platform::GameObject* h = engine().find(spawned::kHealPlayer); h && !heal) heal = h;
    fireSpecialByKey();

    if (input.pointerBegan() && engine().time().timeScale() == 1.f) {
        pointA = worldPoint(input.pointerPosition(), *CameraMain);
        Vec2 p =
            worldPoint(engine().require(name::kStillmarkButton).transform().position().xy(), *CameraMain);
        if (platform::GameObject* special = engine().find(name::kSpecial)) {
            Vec2 s = worldPoint(special->transform().position().xy(), *CameraMain);
            if (platform::distance(pointA, s) <= 7.0f) return;
        }
        // The touch point is mirrored through the world origin for the pause-button zone.
        if (platform::distance(-pointA, p) <= 1.7f) return;
        outerCircle->transform().setPosition({pointA.x, pointA.y, 0.f});
        circle->transform().setPosition({pointA.x, pointA.y, 0.f});
        setSpritesShown(true);
    }

    if (input.pointerHeld()) {
        touchStart = true;
        platform::Camera* main = platform::Camera::main();
        pointB = worldPoint(input.pointerPosition(), main ? *main : *CameraMain);
    } else {
        touchStart = false;
    }
    drawAlongNextStep();
}

void Joystick::drawAlongNextStep() {
    // While game time is held no step comes: the ship is drawn as it was.
    if (!player || engine().time().timeScale() == 0.f) return;
    // The course the next physics step moves the ship on, as fixedUpdate will work it out: the
    // ship (and its escorts) are drawn along it from this frame on, not from the step's.
    Vec2 direction{};
    if (touchStart)
        direction = (pointB - pointA).clampedLength(1.f);
    else if (Source from; !keySteering(direction, from))
        direction = {};
    const Vec2 velocity = direction * speed;
    platform::DrawnPose::drawAhead(player->transform(), velocity);
    for (auto* escort : {&droneE, &droneFollowE, &droneD, &droneFollowD, &heal})
        if (*escort) platform::DrawnPose::drawAhead((*escort)->transform(), velocity);
}

void Joystick::fixedUpdate() {
    if (touchStart) {
        Vec2 direction = (pointB - pointA).clampedLength(1.f);
        moveCharacter(direction);
        source_ = Source::Touch;
        circle->transform().setPosition({pointA.x + direction.x, pointA.y + direction.y, 0.f});
    } else if (Vec2 direction; keySteering(direction, source_)) {
        setSpritesShown(false);
        moveCharacter(direction);
    } else {
        setSpritesShown(false);
        engine().startRoutine(*this, NotMove(), "NotMove");
    }
    // The run's play time stops with the run: not while the wreck of its last death burns out.
    ShipFeedback* ship = shipFeedback();
    if (engine().time().atWholeSecond() && !(ship && ship->down()))
        AchievementsControl::Instance->AddProgressAchievementByID(2, 0.055f);
}

void Joystick::moveCharacter(Vec2 direction) {
    Hud::shipSteered();
    setIdle(false);
    Vec2 v = direction * speed * engine().time().fixedDeltaTime();
    player->transform().translate({v.x, v.y, 0.f});
    for (auto* escort : {&droneE, &droneFollowE, &droneD, &droneFollowD, &heal})
        if (*escort) (*escort)->transform().translate({v.x, v.y, 0.f});
}

platform::Routine Joystick::NotMove() {
    co_await platform::waitSeconds(0.1);
    setIdle(true);
}

}  // namespace aw
