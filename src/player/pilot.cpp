#include "player/pilot.h"

#include <algorithm>
#include <cmath>
#include <span>
#include <vector>

#include "platform/input/input.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;
using platform::GameObject;
using platform::Input;
using platform::Vec2;

namespace {

// What the pilot sees of an object on screen: where it is, how big, where it is going.
struct Seen {
    Vec2 centre, half, velocity;
};

// The ship's hull, as a box the pilot keeps clear (a little wider than it is).
constexpr Vec2 kHull{0.64f, 0.64f};
// The ship's guns, as columns relative to its centre: the main gun and the side drones; while the
// laser shows, its beam up the centre instead of the main gun.
constexpr float kGunColumns[] = {-0.32f, 0.32f, -0.95f, 0.95f};
constexpr float kBeamColumns[] = {0.f, -0.95f, 0.95f};
constexpr float kShipSpeed = 8.f;
constexpr float kLookAhead = 1.6f;  // seconds
constexpr float kTimeStep = 0.02f;  // one physics step
constexpr float kEdge = 5.0f;       // farthest x the pilot steers to

// What of `tagName` is on screen; `shot` for enemy shots (the others are bodies that ram or can be
// shot).
std::vector<Seen> look(const platform::Rect& view, const char* tagName, bool shot) {
    std::vector<Seen> out;
    for (GameObject* o : engine().findAllWithTag(tagName)) {
        if (o->destroyRequested()) continue;
        auto* r = o->get<platform::SpriteRenderer>();
        auto* body = o->get<platform::Rigidbody2D>();
        if (!r || !body) continue;
        platform::Bounds b = r->bounds();
        // Only what shows on screen counts: a person cannot see above the top edge.
        if (b.min().y > view.y + view.h || b.max().y < view.y) continue;
        // The pictures carry a halo around the hull; a spinning rock stays as round as it is.
        platform::Vec3 scale = o->transform().lossyScale();
        Vec2 half =
            shot ? b.extents * 0.85f
                 : Vec2{r->sprite.size.x * std::fabs(scale.x), r->sprite.size.y * std::fabs(scale.y)} * 0.4f;
        out.push_back({b.center, half, body->velocity()});
    }
    return out;
}

}  // namespace

void startPilot(platform::Engine& e) {
    GameObject& o = e.createObject("Autopilot");
    o.add<Pilot>();
    e.dontDestroyOnLoad(o);
}

void Pilot::tap(const std::string& button) {
    std::optional<Vec2> at = platform::interfaceCentreOf(button);
    if (!at) return;
    if (finger_ == Finger::Steering) Input::get().release();
    tapAt_ = at;
    finger_ = Finger::TapDown;
}

void Pilot::lateUpdate() {
    Input& input = Input::get();
    int scene = engine().activeScene();
    if (scene != scene_) {
        scene_ = scene;
        sceneTime_ = 0.0;
        if (finger_ == Finger::Steering) input.release();
        finger_ = Finger::Up;
    }
    sceneTime_ += engine().time().unscaledDeltaTime();
    if (input.capturedByOverlay()) return;  // an advert is showing: wait for it

    // A tap in progress: down on the button in one frame, up in the next.
    if (finger_ == Finger::TapDown) {
        input.press(*tapAt_);
        finger_ = Finger::TapUp;
        return;
    }
    if (finger_ == Finger::TapUp) {
        input.release();
        finger_ = Finger::Up;
        return;
    }

    if (scene == scene::kMenu) {
        if (sceneTime_ > 1.5) tap(name::kStart);
        return;
    }
    if (scene != scene::kGame) return;
    // Answer the bonus offer once it has been read, fire the special when it is ready, else fly.
    if (platform::interfaceCentreOf(name::kSim)) {
        dialogSeen_ += engine().time().unscaledDeltaTime();
        if (dialogSeen_ >= kReadingSeconds) {
            dialogSeen_ = 0.0;
            return tap(name::kSim);
        }
    } else {
        dialogSeen_ = 0.0;
    }
    if (platform::interfaceCentreOf(name::kSpecial)) return tap(name::kSpecial);
    steer();
}

float Pilot::choose(Vec2 ship) const {
    platform::Camera* cam = platform::Camera::main();
    platform::Rect view = cam->viewRect();
    std::vector<Seen> threats = look(view, tag::kFireEnemy, true);
    std::vector<Seen> targets;
    for (const char* t : {tag::kEnemy, tag::kAsteroid, tag::kBonus}) {
        auto seen = look(view, t, false);
        targets.insert(targets.end(), seen.begin(), seen.end());
    }
    threats.insert(threats.end(), targets.begin(), targets.end());
    std::vector<Seen> pickups = look(view, tag::kConsumable, false);

    // The beam, when it shows, is worth lining up: it burns through whatever stands in it.
    const bool beam = engine().find(spawned::kLaser2) != nullptr;
    const std::span<const float> columns = beam ? std::span<const float>(kBeamColumns) : kGunColumns;
    const float columnWorth = beam ? 3.f : 1.f;
    float bestX = ship.x, bestCost = 1e30f;
    for (float c = -kEdge; c <= kEdge + 1e-3f; c += 0.1f) {
        float cost = 1.5f * std::fabs(c - ship.x);
        // Anything whose path crosses the ship's on the way there and after.
        for (const Seen& s : threats) {
            for (float t = 0.f; t <= kLookAhead; t += kTimeStep) {
                float x = ship.x + std::clamp(c - ship.x, -kShipSpeed * t, kShipSpeed * t);
                Vec2 p = s.centre + s.velocity * t;
                if (std::fabs(p.x - x) < s.half.x + kHull.x && std::fabs(p.y - ship.y) < s.half.y + kHull.y) {
                    cost += 1000.f / (1.f + 4.f * t);
                    break;
                }
            }
        }
        for (const Seen& s : targets) {
            if (s.centre.y < ship.y + 1.f) continue;
            // Staying right under an enemy ship is where its shots fall.
            if (std::fabs(s.centre.x - c) < kHull.x) cost += 25.f;
            // A target in one of the gun columns: the lower (nearer) the better.
            for (float col : columns)
                if (std::fabs(c + col - s.centre.x) < s.half.x * 0.8f) {
                    cost -= (20.f + 2.f * (view.y + view.h - s.centre.y)) * (col == 0.f ? columnWorth : 1.f);
                    break;
                }
        }
        // A heal coming down: fly into its path.
        for (const Seen& s : pickups)
            if (s.centre.y > ship.y && std::fabs(s.centre.x - c) < s.half.x + kHull.x * 0.5f) cost -= 40.f;
        if (cost < bestCost) bestCost = cost, bestX = c;
    }
    return bestX;
}

void Pilot::steer() {
    Input& input = Input::get();
    GameObject* ship = engine().findWithTag(tag::kShip);
    platform::Camera* cam = platform::Camera::main();
    if (!ship || !cam) {
        if (finger_ == Finger::Steering) input.release();
        finger_ = Finger::Up;
        return;
    }
    Vec2 s = ship->transform().position().xy();
    aim_ = choose(s);
    // The drag from the finger's resting point sets the ship's speed: full speed a unit away.
    Vec2 drag{std::clamp((aim_ - s.x) * 2.5f, -1.f, 1.f), std::clamp((kCruiseY - s.y) * 2.5f, -1.f, 1.f)};
    float depth = cam->transform().position().z;
    Vec2 centre = cam->screenToWorld({kAnchor.x, kAnchor.y, depth}).xy();
    Vec2 finger = cam->worldToScreen({centre.x + drag.x, centre.y + drag.y, 0.f}).xy();
    if (finger_ != Finger::Steering) {
        input.press(kAnchor);
        finger_ = Finger::Steering;
        return;  // the joystick takes its centre from where the finger lands
    }
    input.move(finger);
}

}  // namespace aw
