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
    layOut(length);
    AudioManager::instance->FXLaser(effect::kLaser);
}

void Laser::layOut(float length) {
    // The start piece's height as it is now: in the frame that made it, at its template's scale.
    const float h = start_->require<platform::Drawable>().bounds().size().y;
    platform::Transform& s = start_->transform();
    s.setLocalScale({1.5f, 1.5f, s.localScale().z});
    platform::Transform& m = middle->transform();
    m.setLocalScale({m.localScale().x, length - h, m.localScale().z});
    m.setLocalPosition({0.f, length * 0.5f, 0.f});
    platform::Transform& e = end->transform();
    e.setLocalScale({1.5f, 2.f, e.localScale().z});
    e.setLocalPosition({0.f, length, 0.f});
}

}  // namespace aw
