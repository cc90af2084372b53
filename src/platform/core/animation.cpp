/*
 * Steps a set of named states through time and switches between them. play(), restart() and the
 * transitions found by advance() meet in switchTo(), which runs exit hooks and then enter();
 * ensureRunning() goes to enter() directly. Tracks and hooks may change the state themselves, so
 * enter() counts entries in generation_, and the count is compared after each hook. Disabling only
 * marks a restart, which onEnable() prepares by clearing the state.
 */
#include "platform/core/animation.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace platform {

Track frameTrack(std::vector<std::string> frames, float fps,
                 std::function<void(GameObject&, const std::string&)> apply) {
    // The last frame applied and the time it was applied at live in each copy of the track,
    // so that every controller built from the same recipe keeps its own.
    return [frames = std::move(frames), fps, apply = std::move(apply), last = -1, lastTime = 0.f](
               GameObject& self, float t) mutable {
        if (frames.empty()) return;
        int n = static_cast<int>(frames.size());
        // A little slack, so that a time summed from frame steps lands on the frame it reaches.
        int i = fps > 0.f ? static_cast<int>(std::floor(t * fps + 1e-4f)) : 0;
        i = std::clamp(i, 0, n - 1);
        // A time that runs backwards means the state looped or was entered again; even an
        // unchanged frame is then applied anew, since another state may have set a different one.
        if (i == last && t >= lastTime) {
            lastTime = t;
            return;
        }
        last = i;
        lastTime = t;
        apply(self, frames[i]);
    };
}

AnimationState& Animator::addState(std::string name, float lengthSeconds, bool loop) {
    if (indexOf(name) >= 0) throw std::invalid_argument("animator already has a state \"" + name + "\"");
    if (defaultState_.empty()) defaultState_ = name;
    AnimationState s;
    s.name = std::move(name);
    s.length = std::max(0.f, lengthSeconds);
    s.loop = loop;
    states_.push_back(std::move(s));
    return states_.back();
}

// Neither name is checked here, so transitions can be added before their states. An unknown target
// throws in advance() once the transition is to be taken.
AnimTransition& Animator::addTransition(std::string from, std::string to) {
    AnimTransition t;
    t.from = std::move(from);
    t.to = std::move(to);
    transitions_.push_back(std::move(t));
    return transitions_.back();
}

void Animator::addHook(const std::string& stateName, std::shared_ptr<StateHook> hook) {
    int i = indexOf(stateName);
    if (i < 0) throw std::invalid_argument("animator has no state \"" + stateName + "\" to attach a hook to");
    states_[i].hooks.push_back(std::move(hook));
}

void Animator::addBool(const std::string& name, bool defaultValue) {
    // Both maps are written because a restart replaces bools_ with defaultBools_; a bool known
    // only from setBool() reads false after it.
    defaultBools_[name] = defaultValue;
    bools_[name] = defaultValue;
}

const AnimationState* Animator::state(const std::string& name) const {
    int i = indexOf(name);
    return i >= 0 ? &states_[i] : nullptr;
}

int Animator::indexOf(const std::string& name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

bool Animator::getBool(const std::string& name) const {
    auto it = bools_.find(name);
    return it != bools_.end() && it->second;
}

const std::string& Animator::currentState() const {
    static const std::string none;
    return current_ >= 0 ? states_[current_].name : none;
}

float Animator::normalizedTime() const {
    if (current_ < 0) return 0.f;
    float len = states_[current_].length;
    // A state without length counts as finished at once, so an exit time of 1 is reached on its
    // first advance.
    return len > 0.f ? time_ / len : 1.f;
}

StateInfo Animator::currentStateInfo() const {
    return current_ >= 0 ? states_[current_].info() : StateInfo{};
}

void Animator::play(const std::string& stateName) {
    enterByName(stateName, false);
}

void Animator::restart(const std::string& stateName) {
    enterByName(stateName, true);
}

void Animator::enterByName(const std::string& stateName, bool evenIfCurrent) {
    int i = indexOf(stateName);
    if (i < 0)
        throw std::invalid_argument("animator of \"" + gameObject().name() + "\" has no state \"" +
                                    stateName + "\"");
    if (!isActiveAndEnabled()) return;
    if (!ran_) {
        ran_ = true;
        enter(i);
        return;
    }
    if (evenIfCurrent || i != current_) switchTo(i);
}

void Animator::ensureRunning() {
    if (ran_ || !isActiveAndEnabled()) return;
    ran_ = true;
    if (int i = indexOf(defaultState_); i >= 0) enter(i);
}

void Animator::lateUpdate() {
    // start() comes once in a component's life, so after a re-enable this call enters the default
    // state, unless play() came first.
    ensureRunning();
    const Time& t = engine().time();
    advance((unscaledTime ? t.unscaledDeltaTime() : t.deltaTime()) * speed);
}

void Animator::onEnable() {
    if (!restart_) return;
    restart_ = false;
    ran_ = false;
    current_ = -1;
    time_ = 0.f;
    bools_ = defaultBools_;
    triggers_.clear();
}

void Animator::onDisable() {
    // A controller that has not run yet keeps the bools and triggers set so far.
    if (ran_) restart_ = true;
}

void Animator::advance(float dt) {
    if (current_ < 0 || !(dt > 0.f)) return;  // a time step of 0 (the pause) freezes everything
    float before = normalizedTime();
    time_ += dt;
    applyTracks();
    if (current_ < 0) return;
    float now = normalizedTime();
    const std::string& from = states_[current_].name;
    for (int pass = 0; pass < 2; ++pass) {
        for (const AnimTransition& t : transitions_) {
            if (pass == 0 ? t.from != kAnyState : t.from != from) continue;
            // The flag matters only to transitions from any state; one that names the same state
            // as source and target restarts it.
            if (pass == 0 && !t.canTransitionToSelf && t.to == from) continue;
            if (!conditionsHold(t, before, now)) continue;
            int to = indexOf(t.to);
            if (to < 0)
                throw std::invalid_argument("animator transition to an unknown state \"" + t.to + "\"");
            // Consumed before the switch, so that a hook can set the same trigger again for a
            // later frame. Triggers this transition does not test stay set.
            for (const AnimCondition& c : t.conditions)
                if (c.kind == AnimCondition::Kind::Trigger) triggers_.erase(c.parameter);
            switchTo(to);
            return;
        }
    }
}

bool Animator::conditionsHold(const AnimTransition& t, float before, float now) const {
    if (t.conditions.empty() && !t.exitTime) return false;
    if (t.exitTime) {
        float e = *t.exitTime;
        // Only the step that crosses the point passes. With e = 0.25, going from 1.2 to 1.3 raises
        // the floor from 0 to 1 and passes; going from 1.3 to 1.4 leaves it at 1 and fails. In the
        // other branch the exit stays open once reached.
        if (states_[current_].loop && e < 1.f) {
            // A looping state offers the exit at that point of every play.
            if (now < e || std::floor(now - e) <= std::floor(before - e)) return false;
        } else if (now < e) {
            return false;
        }
    }
    for (const AnimCondition& c : t.conditions) {
        bool ok = c.kind == AnimCondition::Kind::Trigger ? isTriggerSet(c.parameter)
                                                         : getBool(c.parameter) == c.value;
        if (!ok) return false;
    }
    return true;
}

void Animator::applyTracks() {
    const AnimationState& s = states_[current_];
    // time_ itself keeps growing; only the time given to the tracks is wrapped or held. At time_ =
    // 1.25 with length 0.5, a loop gets 0.25 and a single play 0.5.
    float t = s.loop ? (s.length > 0.f ? std::fmod(time_, s.length) : 0.f) : std::min(time_, s.length);
    for (size_t i = 0; i < s.tracks.size(); ++i)
        engine().guard(this, "animation track", [&] { states_[current_].tracks[i](gameObject(), t); });
}

void Animator::switchTo(int index) {
    if (current_ >= 0) {
        uint64_t gen = generation_;
        StateInfo info = states_[current_].info();
        auto hooks = states_[current_].hooks;  // a hook may attach more hooks
        for (auto& h : hooks) {
            engine().guard(this, "onStateExit", [&] { h->onStateExit(*this, info); });
            if (generation_ != gen) return;  // the hook played another state itself
        }
    }
    // A hook that deactivated the object ends the change here: the controller starts over
    // from its default state when the object is activated again.
    if (!isActiveAndEnabled()) return;
    enter(index);
}

// Count, state and time are set before the callbacks, so that these see the new state as current
// and a nested entry shows as a newer count.
void Animator::enter(int index) {
    uint64_t gen = ++generation_;
    current_ = index;
    time_ = 0.f;
    applyTracks();
    if (generation_ != gen) return;
    StateInfo info = states_[index].info();
    // Copied because a hook may attach another to this state during the loop; the added one is
    // first told at the next entry.
    auto hooks = states_[index].hooks;
    for (auto& h : hooks) {
        engine().guard(this, "onStateEnter", [&] { h->onStateEnter(*this, info); });
        if (generation_ != gen) return;
    }
}

}  // namespace platform
