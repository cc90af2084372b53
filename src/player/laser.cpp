#include "player/laser.h"

#include <cmath>

#include "audio/audio_manager.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

using platform::engine;
using platform::GameObject;
using platform::Ref;
using platform::Vec3;

namespace {
// Spawns a missing piece at its template's own placement, makes it a child of the beam's origin
// keeping that placement, then puts it on the origin.
void ensure(Ref<GameObject>& piece, const platform::Template& t, GameObject& origin) {
    if (piece) return;
    GameObject& made = engine().spawn(t);
    piece = made;
    made.transform().setParent(&origin, true);
    made.transform().setLocalPosition({0.f, 0.f, 0.f});
}

// The height a part of the beam has now.
float heightOf(const GameObject& part) {
    return part.require<platform::Drawable>().bounds().size().y;
}

// Switches on the named piece's collider, as a trigger.
template <class C>
void switchOn(const char* pieceName) {
    auto& c = engine().require(pieceName).require<C>();
    c.setEnabled(true);
    c.setTrigger(true);
}
}  // namespace

uint32_t Laser::rayLayers() {
    uint32_t hidden = (1u << layer::kIgnoreRaycast) | (1u << layer::kBeam) | (1u << layer::kPlayerShots) |
                      (1u << layer::kEscorts);
    return platform::kAllLayers & ~hidden;
}

void Laser::start() {
    // A physics setting of the game scene, made by the beam that relies on it.
    if (auto* world = platform::PhysicsWorld::current()) world->setDefaultRaycastLayers(rayLayers());
}

void Laser::update() {
    if (!UIManager::instance->laser) {
        for (Ref<GameObject>* piece : {&start_, &middle, &end})
            if (*piece) engine().destroy(**piece);
        picture->setActive(false);
        return;
    }
    ensure(start_, laserStart, gameObject());
    ensure(middle, laserMiddle, gameObject());
    ensure(end, laserEnd, gameObject());

    const Vec3 origin = transform().position();
    const platform::RaycastHit2D hit = platform::Physics2D::raycast(origin.xy(), transform().up(), kReach);
    float length = kReach;
    if (hit) {
        ++hits;
        // The vertical distance, whatever way the beam's axis leans.
        length = std::fabs(hit.point.y - origin.y);
        switchOn<platform::PolygonCollider2D>(spawned::kLaser1);
        switchOn<platform::BoxCollider2D>(spawned::kLaser2);
        switchOn<platform::PolygonCollider2D>(spawned::kLaser3);
    }
    // The start piece's height as it is now: in the frame that made it, at its template's scale.
    layOut(start_->transform(), middle->transform(), end->transform(), heightOf(*start_), length);
    // The picture over them, whatever pieces a contact ends later in the frame.
    picture->setActive(true);
    GameObject& flare = picture->requireChild(name::kLaserFlare);
    layOut(flare.transform(), picture->requireChild(name::kLaserBody).transform(),
           picture->requireChild(name::kLaserSplash).transform(), heightOf(flare), length);
    AudioManager::instance->FXLaser(effect::kLaser);
}

void Laser::layOut(platform::Transform& s, platform::Transform& m, platform::Transform& e, float startHeight,
                   float length) {
    s.setLocalScale({1.5f, 1.5f, s.localScale().z});
    m.setLocalScale({m.localScale().x, length - startHeight, m.localScale().z});
    m.setLocalPosition({0.f, length * 0.5f, 0.f});
    e.setLocalScale({1.5f, 2.f, e.localScale().z});
    e.setLocalPosition({0.f, length, 0.f});
}

}  // namespace aw
