/*
 * Checks the animator, a state machine with timed states, transitions driven by bools, triggers or
 * exit times, frame tracks and hooks on entry and exit. Each test builds a small controller, steps
 * the engine and compares the current state, the last frame shown or a journal of hook calls. The
 * first state added is the one a controller starts in, at its first step while active. Setting a
 * parameter waits for the next step, while play() and restart() act at once.
 */
#include <memory>

#include "platform/core/animation.h"
#include "support/engine_fixture.h"

using namespace platform;

namespace {

// Writes every entry and exit, with the state's length, to a journal.
struct Recorder : StateHook {
    // Keeps only a reference, so the journal must outlive each animator that holds this hook.
    explicit Recorder(Journal& j) : journal(j) {}
    void onStateEnter(Animator&, const StateInfo& s) override {
        // std::to_string gives six decimals, so cutting to four characters turns 0.500000 into
        // 0.50.
        journal.add("enter " + s.name + " " + std::to_string(s.length).substr(0, 4));
    }
    void onStateExit(Animator&, const StateInfo& s) override {
        journal.add("exit " + s.name + " " + std::to_string(s.length).substr(0, 4));
    }
    Journal& journal;
};

// Deactivates the animated object when it leaves the state, as the settings bar does.
struct DeactivateOnExit : StateHook {
    // This runs in the middle of a transition, so the animator has to cope with its own object
    // going inactive before the next state is entered.
    void onStateExit(Animator& a, const StateInfo&) override { a.gameObject().setActive(false); }
};

class AnimatorTest : public EngineTest {
  protected:
    Animator& make(const std::string& name = "Motor") { return engine.createObject(name).add<Animator>(); }
    // The sprite last set by a frame track, per object.
    std::function<void(GameObject&, const std::string&)> show() {
        // The object is ignored, so `shown` holds the latest frame from whichever track ran last.
        return [this](GameObject&, const std::string& f) { shown = f; };
    }
    std::string shown;
    Journal journal;
};

TEST_F(AnimatorTest, BoolDrivesTransitionsBothWays) {
    Animator& a = make();
    a.addState("Idle", 0.5f, true);
    a.addState("Moving", 0.5f, true);
    // The bool has the same name as a state; parameters and states are looked up separately.
    a.addBool("Idle", true);
    a.addTransition("Idle", "Moving").whenBool("Idle", false);
    a.addTransition("Moving", "Idle").whenBool("Idle", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");
    a.setBool("Idle", false);
    EXPECT_EQ(a.currentState(), "Idle");  // taken at the controller's next step
    frames(1);
    EXPECT_EQ(a.currentState(), "Moving");
    // Ten more steps show that the state holds while the bool is unchanged and the two transitions
    // do not bounce back and forth.
    frames(10);
    EXPECT_EQ(a.currentState(), "Moving");
    a.setBool("Idle", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Idle");
    EXPECT_TRUE(a.getBool("Idle"));
}

TEST_F(AnimatorTest, TriggerIsConsumedByTheTransitionThatTakesIt) {
    Animator& a = make("Unlocked");
    a.addState("Hidden", 1.f, true);
    a.addState("Fade", 1.f);
    // This transition can start from whichever state is current, so a trigger left set after being
    // taken would start the fade again.
    a.addTransition(kAnyState, "Fade").whenTrigger("Fade");
    a.addTransition("Fade", "Hidden").atExitTime();
    a.addHook("Fade", std::make_shared<Recorder>(journal));
    frames(1);
    a.setTrigger("Fade");
    a.setTrigger("Fade");  // set twice before a step: still one fade
    frames(1);
    EXPECT_EQ(a.currentState(), "Fade");
    EXPECT_FALSE(a.isTriggerSet("Fade"));
    // The fade lasts 1 second, so 1.1 passes its exit. The 2 seconds after that show that the
    // second setTrigger left nothing behind.
    seconds(1.1);
    EXPECT_EQ(a.currentState(), "Hidden");
    seconds(2.0);
    EXPECT_EQ(a.currentState(), "Hidden");
    EXPECT_EQ(journal.lines, (std::vector<std::string>{"enter Fade 1.00", "exit Fade 1.00"}));

    // A trigger that no transition takes waits; resetTrigger drops it.
    a.setTrigger("Other");
    frames(5);
    EXPECT_TRUE(a.isTriggerSet("Other"));
    a.resetTrigger("Other");
    EXPECT_FALSE(a.isTriggerSet("Other"));
}

TEST_F(AnimatorTest, PlayEntersAtOnceWithHooksAndTheFirstFrame) {
    Animator& a = make("Alert");
    a.addState("Closed", 1.f, true);
    a.addState("Dialog", 0.5f).track(frameTrack({"open0", "open1", "open2"}, 6.f, show()));
    a.addState("DialogClose", 0.25f);
    auto rec = std::make_shared<Recorder>(journal);
    a.addHook("Dialog", rec);
    a.addHook("DialogClose", rec);
    frames(1);
    // No frame is stepped from here on, so what follows shows that play() runs the hooks and sets
    // the track's first frame itself.
    a.play("Dialog");
    EXPECT_EQ(a.currentState(), "Dialog");
    EXPECT_EQ(shown, "open0");
    EXPECT_FLOAT_EQ(a.timeInState(), 0.f);
    a.play("Dialog");  // already playing: nothing happens
    a.play("DialogClose");
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"enter Dialog 0.50", "exit Dialog 0.50", "enter DialogClose 0.25"}));
    // Unlike play(), restart() leaves and enters the state that is already playing, which adds an
    // exit and an entry to the three lines before.
    a.restart("DialogClose");
    EXPECT_EQ(journal.lines.size(), 5u);
    EXPECT_THROW(a.play("NoSuchState"), std::invalid_argument);
}

TEST_F(AnimatorTest, FrameTracksHoldTheLastFrameOrWrap) {
    Animator& a = make("Shot");
    a.addState("Hit", 0.3f).track(frameTrack({"f0", "f1", "f2"}, 10.f, show()));
    a.addState("Spin", 0.3f, true).track(frameTrack({"s0", "s1", "s2"}, 10.f, show()));
    struct Step {
        const char* state;
        int frames;  // 1/60 s each, after entering
        const char* shown;
    };
    // At 10 frames a second each picture lasts 0.1 s, or 6 steps. Hit reaches its end at step 18
    // and stays on f2. Spin wraps at 0.3 s: 19 steps are 0.317 s, which is 0.017 s into the second
    // play, so s0 shows again, and 25 steps reach s1.
    const Step steps[] = {{"Hit", 5, "f0"},   {"Hit", 6, "f1"},   {"Hit", 18, "f2"}, {"Hit", 120, "f2"},
                          {"Spin", 12, "s2"}, {"Spin", 19, "s0"}, {"Spin", 25, "s1"}};
    for (const Step& k : steps) {
        SCOPED_TRACE(std::string(k.state) + " after " + std::to_string(k.frames));
        a.restart(k.state);
        frames(k.frames);
        EXPECT_EQ(shown, k.shown);
    }
    // The time goes on counting past 1 in a looping state: 25 steps are 0.417 s, or about 1.39
    // plays of 0.3 s.
    EXPECT_NEAR(a.normalizedTime(), 25.f / 60.f / 0.3f, 1e-4f);
}

TEST_F(AnimatorTest, ExitTimeTransitionsWaitForTheEndOfTheState) {
    Animator& a = make("Bar");
    a.addState("HiddenSettings", 0.25f);
    a.addState("Gone", 1.f, true);
    a.addState("Pulse", 0.5f, true);
    a.addState("Calm", 1.f, true);
    a.addTransition("HiddenSettings", "Gone").atExitTime();
    // A looping state offers its exit at the middle of every play.
    a.addTransition("Pulse", "Calm").atExitTime(0.5f).whenBool("Calm", true);
    frames(1);
    ASSERT_EQ(a.currentState(), "HiddenSettings");
    frames(12);  // 0.2 s
    EXPECT_EQ(a.currentState(), "HiddenSettings");
    frames(4);
    EXPECT_EQ(a.currentState(), "Gone");

    a.play("Pulse");
    frames(21);  // 0.35 s: normalized 0.7, past this play's exit point
    a.setBool("Calm", true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Pulse");
    // 21 + 1 + 24 = 46 steps make 0.767 s, and divided by the 0.5 s length that is 1.53.
    frames(24);  // normalized 1.53: the next play's exit point has passed
    EXPECT_EQ(a.currentState(), "Calm");
}

TEST_F(AnimatorTest, TimeScaleZeroFreezesTheController) {
    Animator& a = make("Shot");
    a.addState("Hit", 0.5f).track(frameTrack({"f0", "f1"}, 4.f, show()));
    a.addState("Gone", 1.f);
    a.addTransition("Hit", "Gone").atExitTime();
    frames(6);
    float t = a.timeInState();
    engine.time().setTimeScale(0.f);
    // At normal speed these 120 steps would be 2 seconds, enough to show f1 at 0.25 s and to leave
    // the state at 0.5 s.
    frames(120);
    EXPECT_FLOAT_EQ(a.timeInState(), t);
    EXPECT_EQ(a.currentState(), "Hit");
    EXPECT_EQ(shown, "f0");
    engine.time().setTimeScale(1.f);
    seconds(0.5);
    EXPECT_EQ(a.currentState(), "Gone");
}

TEST_F(AnimatorTest, InactiveControllerWaitsAndStartsOverWhenActivatedAgain) {
    GameObject& bar = engine.createObject("SettingsBar");
    bar.setActive(false);
    Animator& a = bar.add<Animator>();
    a.addState("Shown", 1.f, true);
    a.addState("HiddenSettings", 0.5f);
    a.addState("Parked", 1.f, true);
    a.addTransition("HiddenSettings", "Parked").atExitTime();
    a.addHook("HiddenSettings", std::make_shared<DeactivateOnExit>());
    a.addHook("Shown", std::make_shared<Recorder>(journal));
    a.addBool("Open", true);
    frames(3);
    // An inactive controller has no current state and does not keep this request: once activated
    // it enters Shown, the first state, not HiddenSettings.
    a.play("HiddenSettings");
    EXPECT_EQ(a.currentState(), "");

    bar.setActive(true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Shown");
    a.setBool("Open", false);
    a.play("HiddenSettings");
    // HiddenSettings ends after 0.5 s and would move on to Parked, but its exit hook deactivates
    // the object first. The move stops there, so Parked is never entered and the old state name
    // remains.
    seconds(0.6);
    EXPECT_FALSE(bar.activeSelf());  // its exit hook deactivated it
    EXPECT_EQ(a.currentState(), "HiddenSettings");

    bar.setActive(true);
    frames(1);
    EXPECT_EQ(a.currentState(), "Shown");
    // Activation also puts parameters back to the values they were added with, so the false set
    // before is gone.
    EXPECT_TRUE(a.getBool("Open"));
    // Shown is entered on the first activation, left by play() and entered again on the second.
    // The play() made while inactive left no line.
    EXPECT_EQ(journal.lines,
              (std::vector<std::string>{"enter Shown 1.00", "exit Shown 1.00", "enter Shown 1.00"}));
}

}  // namespace
