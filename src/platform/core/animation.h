#pragma once
// The animation controller of a scene object: a set of named states, one of them current,
// with transitions between them driven by bool and trigger parameters and by the end of a
// state. A state animates its object through tracks (functions of the time spent in the
// state, such as a sprite-frame sequence) and may carry hooks told of entering and leaving it.
//
// Timing: the controller advances in its lateUpdate by the frame's game time (or unscaled time
// with `unscaledTime`), so that it sees every bool, trigger and play() of this frame's updates
// and timed routines, and a time scale of 0 freezes it. Transitions are instantaneous.
//
// Each frame: time advances, the current state's tracks are applied, then transitions are
// looked at: first those from any state, then those from the current state, each in the order
// added; the first whose conditions all hold is taken (the triggers it tests are consumed).
// Taking one runs the exit hooks of the old state, then enters the new one: its time starts at
// 0, its tracks are applied at 0 at once and its enter hooks run. Hooks run inside the engine's
// error guard. A looping state wraps its time; a state that does not loop holds its last frame.
//
// The default state (the first state added unless set) is entered when the controller first
// runs (its start, or its first play(), which then enters the state played). A controller on an inactive
// object, or a disabled one, does nothing and ignores play(); when it is enabled again after having run, it
// starts over: parameters back to their defaults, triggers cleared, the default state entered anew.
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/core/engine.h"

namespace platform {

class Animator;

struct StateInfo {
    std::string name;
    float length = 0.f;  // seconds of one play of the state
    bool loop = false;
};

// Told of a controller's entering and leaving of the states it is attached to.
class StateHook {
  public:
    virtual ~StateHook() = default;
    virtual void onStateEnter(Animator& /*animator*/, const StateInfo& /*state*/) {}
    virtual void onStateExit(Animator& /*animator*/, const StateInfo& /*state*/) {}
};

// Applies a state's look at a time in the state (seconds, already wrapped or held).
using Track = std::function<void(GameObject& self, float timeInState)>;

// A sprite-frame track: frame i is shown from i / fps seconds on; `apply` sets it on the
// object (for instance as its sprite renderer's sprite). The frame is applied only when it
// changes, so that other code may also set the sprite in between.
Track frameTrack(std::vector<std::string> frames, float fps,
                 std::function<void(GameObject&, const std::string&)> apply);

struct AnimationState {
    std::string name;
    float length = 1.f;  // seconds
    bool loop = false;
    std::vector<Track> tracks;
    std::vector<std::shared_ptr<StateHook>> hooks;

    AnimationState& track(Track t) {
        tracks.push_back(std::move(t));
        return *this;
    }
    AnimationState& hook(std::shared_ptr<StateHook> h) {
        hooks.push_back(std::move(h));
        return *this;
    }
    StateInfo info() const { return {name, length, loop}; }
};

// The source of a transition that may be taken from whatever state is current.
inline const std::string kAnyState = "Any State";

struct AnimCondition {
    enum class Kind { Bool, Trigger };
    Kind kind = Kind::Bool;
    std::string parameter;
    bool value = true;  // for Bool: the value the bool must have
};

// A transition with neither conditions nor an exit time is never taken.
struct AnimTransition {
    std::string from;  // a state's name, or kAnyState
    std::string to;
    std::vector<AnimCondition> conditions;
    std::optional<float> exitTime;  // normalized time of the source (1 = its end) from which it may be taken
    bool canTransitionToSelf = false;  // for kAnyState: may re-enter the current state

    AnimTransition& whenBool(std::string name, bool v) {
        conditions.push_back({AnimCondition::Kind::Bool, std::move(name), v});
        return *this;
    }
    AnimTransition& whenTrigger(std::string name) {
        conditions.push_back({AnimCondition::Kind::Trigger, std::move(name), true});
        return *this;
    }
    AnimTransition& atExitTime(float normalized = 1.f) {
        exitTime = normalized;
        return *this;
    }
};

class Animator : public Behaviour {
  public:
    // ---- building -----------------------------------------------------------------------
    // References stay valid as more states and transitions are added.
    AnimationState& addState(std::string name, float lengthSeconds, bool loop = false);
    AnimTransition& addTransition(std::string from, std::string to);
    // Attaches a hook to a state that exists (throws std::invalid_argument otherwise).
    void addHook(const std::string& stateName, std::shared_ptr<StateHook> hook);
    void setDefaultState(std::string name) { defaultState_ = std::move(name); }
    // Declares a bool with its default value (undeclared bools read false).
    void addBool(const std::string& name, bool defaultValue);
    bool hasState(const std::string& name) const { return indexOf(name) >= 0; }
    const AnimationState* state(const std::string& name) const;

    // ---- controlling --------------------------------------------------------------------
    // Goes to the state at once: exit hooks of the current state, then the entry. Playing the
    // current state again changes nothing (restart() plays it from its start). Throws
    // std::invalid_argument for an unknown state.
    void play(const std::string& stateName);
    void restart(const std::string& stateName);
    void setTrigger(const std::string& name) { triggers_.insert(name); }
    void resetTrigger(const std::string& name) { triggers_.erase(name); }
    bool isTriggerSet(const std::string& name) const { return triggers_.count(name) != 0; }
    void setBool(const std::string& name, bool v) { bools_[name] = v; }
    bool getBool(const std::string& name) const;

    // The current state's name ("" before the controller first runs).
    const std::string& currentState() const;
    bool isInState(const std::string& name) const { return currentState() == name; }
    float timeInState() const { return time_; }
    // Time in the current state over its length: 1 at the end of the first play, 2.5 in the
    // middle of a looping state's third play.
    float normalizedTime() const;
    StateInfo currentStateInfo() const;

    float speed = 1.f;          // multiplies the time step
    bool unscaledTime = false;  // advance by real time, ignoring the time scale

    // Advances by `dt` seconds as a frame does (the engine calls it with the frame's time).
    void advance(float dt);

    void start() override { ensureRunning(); }
    void lateUpdate() override;
    void onEnable() override;
    void onDisable() override;

  private:
    int indexOf(const std::string& name) const;
    void enterByName(const std::string& stateName, bool evenIfCurrent);
    void ensureRunning();
    void applyTracks();
    void enter(int index);
    void switchTo(int index);
    bool conditionsHold(const AnimTransition& t, float prevNormalized, float nowNormalized) const;

    std::deque<AnimationState> states_;
    std::deque<AnimTransition> transitions_;
    std::string defaultState_;
    std::map<std::string, bool> defaultBools_;
    std::map<std::string, bool> bools_;
    std::set<std::string> triggers_;
    int current_ = -1;
    float time_ = 0.f;
    uint64_t generation_ = 0;  // bumped at every state entry, to notice re-entry from a hook
    bool ran_ = false;         // the controller has entered a state since it was (re)enabled
    bool restart_ = false;     // start over at the next enable
};

}  // namespace platform
