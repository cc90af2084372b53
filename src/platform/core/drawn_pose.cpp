#include "platform/core/drawn_pose.h"

#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

namespace platform {

namespace {

// No body moves further than this in one step (Box2D's limit): a longer move is a jump.
constexpr float kMostStepMove = 2.f;
// Nothing the game turns turns this far in one step either.
constexpr float kMostStepTurn = 90.f;
// Still "where the step left it" within this: an object set to where it already is, through
// another object's transform, may differ in the last bits.
constexpr float kSamePlace = 1e-4f;
constexpr float kSameAngle = 1e-3f;

// Game seconds since the last physics step, during a frame (0 inside a step).
float sinceStep(const Time& time) {
    if (time.inFixedStep()) return 0.f;
    return static_cast<float>(time.ticks() - time.stepTicks()) / static_cast<float>(kTicksPerSecond);
}

// The motion an object is drawn along this frame, a second's worth: `local` (and `turn`) in its
// parent's space, from the last step's own move; `world` from a course given by drawAhead().
struct Rate {
    Vec2 local{};
    float turn = 0.f;
    Vec2 world{};
};

Rate rateOf(const Transform& t, const StepTrace& s, const Time& time) {
    Rate r;
    const int64_t step = time.stepTicks();
    const bool changedByLastStep = s.ended == step;
    const Vec3 at = t.localPosition();
    // Moved since the step, by code outside the steps: drawn where it is.
    if (changedByLastStep &&
        (std::fabs(at.x - s.to.x) > kSamePlace || std::fabs(at.y - s.to.y) > kSamePlace ||
         std::fabs(wrapDegrees(t.localRotation() - s.toRot)) > kSameAngle))
        return r;
    if (s.aheadFrame != 0 && s.aheadFrame == time.frameCount()) {
        r.world = s.ahead;
        return r;
    }
    // Not changed by the step, made during it, or moved under another parent: drawn where it is.
    if (!changedByLastStep || s.madeInStep || s.parentAtStart != t.parent()) return r;
    const Vec2 move = (s.to - s.from).xy();
    const float turn = wrapDegrees(s.toRot - s.fromRot);
    if (move.sqrLength() > kMostStepMove * kMostStepMove || std::fabs(turn) > kMostStepTurn) return r;
    const float perSecond = 1.f / time.fixedDeltaTime();
    r.local = move * perSecond;
    r.turn = turn * perSecond;
    return r;
}

struct Pose {
    Vec3 at;
    float rot;
};

// The drawn world pose, composed down the parent chain as Transform::position() and rotation()
// compose the real one (so an object nothing moves is drawn exactly where it is).
Pose drawnPose(const Transform& t, const Time& time, float since) {
    Vec3 at = t.localPosition();
    float rot = t.localRotation();
    const Rate r = since > 0.f ? rateOf(t, t.stepTrace(), time) : Rate{};
    at.x += r.local.x * since;
    at.y += r.local.y * since;
    rot += r.turn * since;
    Pose p{at, rot};
    if (const GameObject* parent = t.parent()) {
        const Transform& pt = parent->transform();
        const Pose up = drawnPose(pt, time, since);
        const Vec3 s = pt.lossyScale();
        const Vec2 v = rotate({at.x * s.x, at.y * s.y}, up.rot);
        p = {{up.at.x + v.x, up.at.y + v.y, up.at.z + at.z * s.z}, up.rot + rot};
    }
    p.at.x += r.world.x * since;
    p.at.y += r.world.y * since;
    return p;
}

DrawnMotionCount* liveCount = nullptr;
// The transforms the running physics step has changed (none are freed during a step).
std::vector<Transform*> changedInStep;

}  // namespace

// ---- DrawnPose ---------------------------------------------------------------------------

void DrawnPose::stepBegins(int64_t stepTicks, uint64_t firstSerial) {
    changedInStep.clear();  // left over only when a step was cut short by an error
    StepTrace::step = stepTicks;
    StepTrace::firstSerial = firstSerial;
}

void DrawnPose::stepEnded() {
    for (Transform* t : changedInStep) {
        StepTrace& s = t->trace_;
        s.ended = StepTrace::step;
        s.to = t->localPosition_;
        s.toRot = t->localRotation_;
    }
    changedInStep.clear();
    StepTrace::step = -1;
}

void Transform::noteStepStart() {
    StepTrace& s = trace_;
    s.began = StepTrace::step;
    s.madeInStep = owner_.serial_ >= StepTrace::firstSerial;
    s.parentAtStart = parent_;
    s.from = localPosition_;
    s.fromRot = localRotation_;
    changedInStep.push_back(this);
}

void DrawnPose::drawAhead(Transform& t, Vec2 velocity) {
    t.trace_.aheadFrame = Engine::current().time().frameCount();
    t.trace_.ahead = velocity;
}

Vec3 DrawnPose::position(const Transform& t) {
    if (!Engine::exists()) return t.position();
    const Time& time = Engine::current().time();
    return drawnPose(t, time, sinceStep(time)).at;
}

float DrawnPose::rotation(const Transform& t) {
    if (!Engine::exists()) return t.rotation();
    const Time& time = Engine::current().time();
    return drawnPose(t, time, sinceStep(time)).rot;
}

Vec2 DrawnPose::velocity(const Transform& t) {
    // The drawn position a moment later, less the drawn position now.
    if (!Engine::exists()) return {};
    const Time& time = Engine::current().time();
    const float since = sinceStep(time);
    constexpr float kMoment = 1e-3f;
    return (drawnPose(t, time, since + kMoment).at - drawnPose(t, time, since).at).xy() / kMoment;
}

// ---- DrawnMotionCount --------------------------------------------------------------------

DrawnMotionCount::DrawnMotionCount(Engine& engine) : engine_(engine) {
    liveCount = this;
    engine_.addSubsystem(this);
    engine_.addReportField("drawnMotion", [this](nlohmann::json& j) {
        j = {{"watched", watched_ ? watched_->name() : std::string()},
             {"movingFrames", moving_},
             {"heldFrames", held_},
             {"heldPlainFrames", heldPlain_}};
    });
}

DrawnMotionCount::~DrawnMotionCount() {
    if (Engine::exists() && &Engine::current() == &engine_) {
        engine_.removeSubsystem(this);
        engine_.addReportField("drawnMotion", [](nlohmann::json& j) { j = nullptr; });
    }
    if (liveCount == this) liveCount = nullptr;
}

void DrawnMotionCount::watch(GameObject& object) {
    if (!liveCount) return;
    liveCount->watched_ = &object;
    liveCount->seen_ = liveCount->wasMoving_ = false;
    liveCount->moving_ = liveCount->held_ = liveCount->heldPlain_ = 0;
}

void DrawnMotionCount::draw() {
    GameObject* o = watched_.get();
    if (!o || !o->activeInHierarchy()) {
        seen_ = wasMoving_ = false;
        return;
    }
    const Transform& t = o->transform();
    const Vec2 drawn = DrawnPose::position(t).xy(), plain = t.position().xy();
    // Slower than this (two pixels a second on the phone's screen) is as good as standing.
    constexpr float kSlowest = 0.05f;
    const bool moving = DrawnPose::velocity(t).sqrLength() >= kSlowest * kSlowest;
    // Frames of held game time (a pause) show everything where it was: they are not counted.
    const bool timeRan = engine_.time().deltaTime() > 0.f;
    if (seen_ && moving && wasMoving_ && timeRan) {
        ++moving_;
        if (drawn == lastDrawn_) ++held_;
        if (plain == lastPlain_) ++heldPlain_;
    }
    seen_ = true;
    wasMoving_ = moving;
    lastDrawn_ = drawn;
    lastPlain_ = plain;
}

}  // namespace platform
