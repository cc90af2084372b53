#include "player/pilot.h"

#include <algorithm>
#include <cmath>
#include <memory>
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
// How far aside of the ship's centre the farthest gun column lies.
constexpr float widestColumn() {
    float widest = 0.f;
    for (float c : kGunColumns) widest = std::max(widest, c < 0.f ? -c : c);
    for (float c : kBeamColumns) widest = std::max(widest, c < 0.f ? -c : c);
    return widest;
}
constexpr float kWidestColumn = widestColumn();
constexpr float kShipSpeed = 8.f;
constexpr float kLookAhead = 1.6f;  // seconds
constexpr float kTimeStep = 0.02f;  // one physics step
constexpr float kEdge = 5.0f;       // farthest x the pilot steers to

// What of `tagName` is on screen; `shot` for enemy shots (the others are bodies that ram or can be
// shot).
void look(const platform::Rect& view, const char* tagName, bool shot, std::vector<Seen>& out) {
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
}

// The instants the pilot looks ahead to, one physics step apart, counted up step by step.
const std::vector<float>& lookAheadTimes() {
    static const std::vector<float> times = [] {
        std::vector<float> out;
        for (float t = 0.f; t <= kLookAhead; t += kTimeStep) out.push_back(t);
        return out;
    }();
    return times;
}

// The places across the field the pilot weighs, a tenth of a unit apart.
const std::vector<float>& candidateColumns() {
    static const std::vector<float> columns = [] {
        std::vector<float> out;
        for (float c = -kEdge; c <= kEdge + 1e-3f; c += 0.1f) out.push_back(c);
        return out;
    }();
    return columns;
}

// Where `button` shows on screen, if it shows. Most frames it is not there at all: the object index
// says so at once, and only a button that is there costs laying the interface out.
std::optional<Vec2> shown(const char* button) {
    if (!engine().find(button)) return std::nullopt;
    return platform::interfaceCentreOf(button);
}

}  // namespace

// The pilot's working lists, kept from frame to frame so that looking costs no allocation.
struct Pilot::Sight {
    std::vector<Seen> threats, targets, pickups;
    // The instants each threat is level with the ship and where it is then: threat i's are
    // crossings[firstCrossing[i]] up to crossings[firstCrossing[i + 1]].
    struct Crossing {
        float t, x;
    };
    std::vector<Crossing> crossings;
    std::vector<size_t> firstCrossing;
    // How far left and right each threat's crossings reach, its width and the hull's included.
    struct Span {
        float left, right;
    };
    std::vector<Span> spans;
    // The targets above the ship, and how far aside each still counts.
    std::vector<Seen> above;
    std::vector<float> reach;
};

Pilot::Pilot() : sight_(std::make_unique<Sight>()) {}
Pilot::~Pilot() = default;

void startPilot(platform::Engine& e) {
    GameObject& o = e.createObject("Autopilot");
    o.add<Pilot>();
    e.dontDestroyOnLoad(o);
}

void Pilot::tap(const char* button) {
    std::optional<Vec2> at = shown(button);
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
    if (shown(name::kSim)) {
        dialogSeen_ += engine().time().unscaledDeltaTime();
        if (dialogSeen_ >= kReadingSeconds) {
            dialogSeen_ = 0.0;
            return tap(name::kSim);
        }
    } else {
        dialogSeen_ = 0.0;
    }
    if (shown(name::kSpecial)) return tap(name::kSpecial);
    steer();
}

float Pilot::choose(Vec2 ship) {
    platform::Camera* cam = platform::Camera::main();
    platform::Rect view = cam->viewRect();
    std::vector<Seen>& threats = sight_->threats;
    std::vector<Seen>& targets = sight_->targets;
    std::vector<Seen>& pickups = sight_->pickups;
    threats.clear();
    targets.clear();
    pickups.clear();
    look(view, tag::kFireEnemy, true, threats);
    for (const char* t : {tag::kEnemy, tag::kAsteroid, tag::kBonus}) look(view, t, false, targets);
    threats.insert(threats.end(), targets.begin(), targets.end());
    look(view, tag::kConsumable, false, pickups);

    // Where each threat is at the instants it is level with the ship: only then can it meet the
    // ship, wherever the ship flies to. Worked out once, not once per place weighed.
    const std::vector<float>& times = lookAheadTimes();
    std::vector<Sight::Crossing>& crossings = sight_->crossings;
    std::vector<size_t>& firstCrossing = sight_->firstCrossing;
    crossings.clear();
    firstCrossing.clear();
    std::vector<Sight::Span>& spans = sight_->spans;
    spans.clear();
    for (const Seen& s : threats) {
        firstCrossing.push_back(crossings.size());
        Sight::Span span{1e30f, -1e30f};
        for (float t : times) {
            Vec2 p = s.centre + s.velocity * t;
            if (std::fabs(p.y - ship.y) < s.half.y + kHull.y) {
                crossings.push_back({t, p.x});
                span.left = std::min(span.left, p.x);
                span.right = std::max(span.right, p.x);
            }
        }
        // On the way the ship stays between where it is and where it goes: a threat level with
        // it only off to one side of both cannot meet it (a thousandth to spare for rounding).
        const float width = s.half.x + kHull.x + 1e-3f;
        spans.push_back({span.left - width, span.right + width});
    }
    firstCrossing.push_back(crossings.size());

    // The targets above the ship, and how far from them a place must be to gain or lose by them.
    std::vector<Seen>& above = sight_->above;
    std::vector<float>& reach = sight_->reach;
    above.clear();
    reach.clear();
    for (const Seen& s : targets) {
        if (s.centre.y < ship.y + 1.f) continue;
        above.push_back(s);
        // A hundredth to spare for rounding.
        reach.push_back(std::max(kHull.x, s.half.x * 0.8f + kWidestColumn + 0.01f));
    }

    // The beam, when it shows, is worth lining up: it burns through whatever stands in it.
    const bool beam = engine().find(spawned::kLaser2) != nullptr;
    const std::span<const float> columns = beam ? std::span<const float>(kBeamColumns) : kGunColumns;
    const float columnWorth = beam ? 3.f : 1.f;
    float bestX = ship.x, bestCost = 1e30f;
    for (float c : candidateColumns()) {
        float cost = 1.5f * std::fabs(c - ship.x);
        // Anything whose path crosses the ship's on the way there and after.
        const float nearest = std::min(c, ship.x), farthest = std::max(c, ship.x);
        for (size_t i = 0; i < threats.size(); ++i) {
            if (farthest < spans[i].left || nearest > spans[i].right) continue;
            const float width = threats[i].half.x + kHull.x;
            for (size_t k = firstCrossing[i]; k < firstCrossing[i + 1]; ++k) {
                const float t = crossings[k].t;
                float x = ship.x + std::clamp(c - ship.x, -kShipSpeed * t, kShipSpeed * t);
                if (std::fabs(crossings[k].x - x) < width) {
                    cost += 1000.f / (1.f + 4.f * t);
                    break;
                }
            }
        }
        for (size_t i = 0; i < above.size(); ++i) {
            const Seen& s = above[i];
            if (std::fabs(s.centre.x - c) >= reach[i]) continue;  // too far aside to count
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
