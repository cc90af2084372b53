/*
 * Checks the engine's frame cycle from outside: hook order, scene loads, deferred destruction,
 * lookups, transforms, timed calls, coroutines and contained errors, and then the ranges of the
 * random draws. Small behaviours defined here note what happens to them in a shared journal or in
 * their own fields; the engine tests advance frames by hand and read those notes back. The journal
 * and the resident manager's static fields outlive a single test, so the scene tests reset them
 * before registering their two scenes. A destroyed object, and a scene asked for with loadScene,
 * change at the end of a frame, so the checks depend on how many frames run between request and
 * check.
 */
#include <algorithm>
#include <cmath>
#include <functional>

#include "support/engine_fixture.h"

using namespace platform;

namespace {

// Shared by the behaviours and scene callbacks below, which have no other way to reach the running
// test. Entries are "hook name" strings in the order they happened, so comparing two indexes
// compares two moments.
Journal journal;

// Records its lifecycle hooks in the journal under its object's name.
struct Recorder : Behaviour {
    // Runs while the object is being built, so during a scene load it is written before the load
    // is announced; start waits for the object's first frame.
    void awake() override { journal.add("awake " + gameObject().name()); }
    void start() override { journal.add("start " + gameObject().name()); }
    void update() override { journal.add("update " + gameObject().name()); }
    void lateUpdate() override { journal.add("late " + gameObject().name()); }
    void onDestroy() override { journal.add("destroy " + gameObject().name()); }
};

// A resident manager: the first instance lives on, later copies destroy themselves.
struct Resident : Behaviour {
    // Static, so it is shared by the copies of every scene and keeps its value from one test to
    // the next until it is reset. A Ref turns empty when its target is destroyed.
    static inline Ref<Resident> instance;
    static inline int starts = 0;
    void awake() override {
        // A later copy must leave here, before it takes over the instance or subscribes; otherwise
        // each load would be journalled more than once.
        if (instance) {
            platform::engine().destroy(gameObject());
            return;
        }
        instance = this;
        platform::engine().dontDestroyOnLoad(gameObject());
        // Subscribing from awake is early enough to hear about the very load that is creating this
        // object: the first test expects "loaded 0" from the manager that scene 0 itself placed.
        platform::engine().onSceneLoaded(
            *this, [](int scene, int) { journal.add("loaded " + std::to_string(scene)); });
    }
    void start() override { ++starts; }
};

// Only describes the object. The recorder is added when the definition is turned into an object,
// so each load of a scene gets a fresh one.
ObjectDef recorderNamed(const std::string& name) {
    return ObjectDef(name).with([](GameObject& o) { o.add<Recorder>(); });
}

// Gives a test two scenes that both place a "Manager", so that every load after the first brings a
// surplus copy. The recorder's name tells them apart: "A" belongs to scene 0 and "B" to scene 1.
class CoreTest : public EngineTest {
  protected:
    CoreTest() {
        journal.lines.clear();
        Resident::instance.reset();
        Resident::starts = 0;
        engine.registerScene(
            0, {"first", [](Engine& e) {
                    e.place(ObjectDef("Manager").with([](GameObject& o) { o.add<Resident>(); }));
                    e.place(recorderNamed("A"));
                }});
        engine.registerScene(
            1, {"second", [](Engine& e) {
                    e.place(ObjectDef("Manager").with([](GameObject& o) { o.add<Resident>(); }));
                    e.place(recorderNamed("B"));
                }});
    }
};

TEST_F(CoreTest, StartOrderIsCreationThenNotificationThenFirstFrame) {
    engine.loadSceneNow(0);
    // The + 1 demands that the notification is the very next entry after A's awake, with no start
    // or update in between.
    EXPECT_EQ(journal.indexOf("awake A") + 1, journal.indexOf("loaded 0"));
    EXPECT_FALSE(journal.has("start A"));
    frames(1);
    EXPECT_LT(journal.indexOf("loaded 0"), journal.indexOf("start A"));
    EXPECT_LT(journal.indexOf("start A"), journal.indexOf("update A"));

    // Clears the first load's entries so that the indexes below can only refer to the second load.
    journal.lines.clear();
    engine.loadScene(1);
    frames(1);  // the load happens at the end of this frame
    EXPECT_EQ(journal.lines.back(), "loaded 1");
    EXPECT_LT(journal.indexOf("destroy A"), journal.indexOf("awake B"));
    EXPECT_LT(journal.indexOf("awake B"), journal.indexOf("loaded 1"));
    frames(1);
    EXPECT_TRUE(journal.has("start B"));
    EXPECT_EQ(engine.sceneLoads(), (std::vector<int>{0, 1}));
}

TEST_F(CoreTest, ResidentManagerKeepsOneInstanceAcrossLoads) {
    engine.loadSceneNow(0);
    Resident* first = Resident::instance.get();
    for (int i = 0; i < 4; ++i) {
        // Asks for scenes 0, 1, 0, 1, so the first request reloads the scene already active. Of
        // the two frames, the first ends with the load and the second would run start on any copy
        // still alive.
        engine.loadScene(i % 2);
        frames(2);
    }
    int alive = 0;
    for (auto& o : engine.objects())
        if (o->get<Resident>()) ++alive;
    EXPECT_EQ(alive, 1);
    EXPECT_EQ(Resident::instance.get(), first);
    EXPECT_EQ(Resident::starts, 1);  // the copies never reached their first frame
    // The notification was delivered once per load, by the one live instance.
    int loads = 0;
    // Adds one for each entry that begins with "loaded": one load at once plus four requested ones
    // makes the five expected below.
    for (auto& l : journal.lines) loads += l.rfind("loaded", 0) == 0;
    EXPECT_EQ(loads, 5);
}

TEST_F(CoreTest, SceneChangeRequestedMidStepLetsTheStepFinish) {
    engine.loadSceneNow(0);
    struct Changer : Behaviour {
        bool after = false;
        void update() override {
            platform::engine().loadScene(1);
            after = true;  // code after the request still runs
            // The request has only been noted at this point; the active scene changes after the
            // frame's remaining hooks have run.
            EXPECT_EQ(platform::engine().activeScene(), 0);
        }
    };
    auto& ch = engine.createObject("changer").add<Changer>();
    // The plain reference dangles once the load has destroyed the object, so the check after the
    // frame goes through a Ref, which can tell that its target is gone.
    Ref<Changer> ref(ch);
    frames(1);
    EXPECT_EQ(engine.activeScene(), 1);
    EXPECT_FALSE(ref);                   // it belonged to the old scene
    EXPECT_TRUE(journal.has("late A"));  // the old scene finished its frame
}

// A held load waits, the current scene playing on, until the hold says yes for that scene; a
// load at once and a scene the hold lets through do not wait.
TEST_F(CoreTest, AHeldSceneLoadWaitsWhileTheCurrentScenePlaysOn) {
    bool ready = false;
    // The flag is captured by reference, so setting it later changes the answer without installing
    // a new hold. Scene 0 passes regardless; scene 1 passes once the flag is set.
    engine.holdSceneLoads([&](int index) { return index == 0 || ready; });
    // Goes through although the hold would refuse scene 1 at this moment, since the hold applies
    // to loadScene only.
    engine.loadSceneNow(1);
    EXPECT_EQ(engine.activeScene(), 1);
    engine.loadScene(0);
    frames(1);
    EXPECT_EQ(engine.activeScene(), 0);
    engine.loadScene(1);
    journal.lines.clear();
    // The refused request stays pending over these frames. It is not repeated below, yet the load
    // happens in the first frame after the flag is set.
    frames(3);
    EXPECT_EQ(engine.activeScene(), 0);
    EXPECT_EQ(std::count(journal.lines.begin(), journal.lines.end(), "update A"), 3);
    ready = true;
    frames(1);
    EXPECT_EQ(engine.activeScene(), 1);
    EXPECT_EQ(engine.sceneLoads(), (std::vector<int>{1, 0, 1}));
}

TEST_F(EngineTest, AnObjectThatMustBeThereEndsOnlyTheStepWhenItIsNot) {
    struct Seeker : Behaviour {
        int steps = 0;
        void update() override {
            ++steps;
            // No object has this name, so require throws and setActive is never reached. The step
            // was counted beforehand, which lets the test see that update was entered again in the
            // next frame.
            platform::engine().require("renamed").setActive(true);
        }
    };
    GameObject& root = engine.createObject("root");
    engine.createObject("child", &root).setTag("Tagged");
    EXPECT_EQ(&engine.require("child"), root.findChild("child"));
    EXPECT_EQ(&engine.requireWithTag("Tagged"), &root.requireChild("child"));
    // The element type is spelled out because each lambda has a type of its own, and a plain
    // braced list of them would have no common type to loop over.
    for (auto lookup : std::initializer_list<std::function<void()>>{[&] { engine.require("nobody"); },
                                                                    [&] { engine.requireWithTag("Nothing"); },
                                                                    [&] { root.requireChild("nobody"); }}) {
        try {
            lookup();
            ADD_FAILURE() << "found what is not there";
        } catch (const MissingReferenceError& e) {
            EXPECT_NE(std::string(e.what()).find("no"), std::string::npos);
        }
    }
    auto& s = engine.createObject("seeker").add<Seeker>();
    Ref<Seeker> sr(s);
    frames(2);
    EXPECT_EQ(sr->steps, 2);  // each frame's step ended, the next ran
    // One error for each of the two frames. The three lookups above were caught by the test
    // itself, outside any engine step, and are not counted.
    EXPECT_EQ(engine.errorCount(), 2u);
}

TEST_F(EngineTest, DestroyedObjectStaysFindableUntilTheFrameEnds) {
    struct Killer : Behaviour {
        bool foundLate = false;
        // The result of find is dereferenced at once, so a victim must exist whenever this runs;
        // the test therefore runs a single frame.
        void update() override { platform::engine().destroy(*platform::engine().find("victim")); }
        void lateUpdate() override { foundLate = platform::engine().find("victim") != nullptr; }
    };
    GameObject& victim = engine.createObject("victim");
    GameObject& child = engine.createObject("child", &victim);
    // Taken before the frame because both objects are gone after it; the child is never destroyed
    // by name, only through its parent.
    Ref<GameObject> vr(victim), cr(child);
    auto& k = engine.createObject("killer").add<Killer>();
    Ref<Killer> kr(k);
    frames(1);
    EXPECT_TRUE(kr->foundLate);
    EXPECT_FALSE(vr);
    EXPECT_FALSE(cr);  // children go with their parent
    EXPECT_EQ(engine.find("victim"), nullptr);
    // Using an empty Ref throws rather than reading freed memory.
    EXPECT_THROW(vr->name(), MissingReferenceError);
}

TEST_F(EngineTest, DelayedDestroyCountsGameTime) {
    GameObject& o = engine.createObject("fx");
    Ref<GameObject> r(o);
    engine.destroy(o, 1.0);
    // At 60 frames a second, 59 frames make about 0.983 s, still short of the delay; the 60th
    // reaches 1 s and the object goes at the end of that frame.
    frames(59);
    EXPECT_TRUE(r);
    frames(1);
    EXPECT_FALSE(r);
}

TEST_F(EngineTest, FindByNameAndTagSeesOnlyActiveObjectsFirstMatchWins) {
    GameObject& a = engine.createObject("Twin");
    GameObject& b = engine.createObject("Twin");
    a.setTag("Enemy");
    b.setTag("Enemy");
    EXPECT_EQ(engine.find("Twin"), &a);
    EXPECT_EQ(engine.findWithTag("Enemy"), &a);
    // Switching off the first match does not hide the name: the search goes on to the next active
    // object in creation order.
    a.setActive(false);
    EXPECT_EQ(engine.find("Twin"), &b);
    EXPECT_EQ(engine.findWithTag("Enemy"), &b);
    EXPECT_EQ(engine.findAllWithTag("Enemy").size(), 1u);
    // A child of an inactive parent is not found either; names compare exactly.
    GameObject& panel = engine.createObject("Panel", &a);
    EXPECT_EQ(engine.find("Panel"), nullptr);
    a.setActive(true);
    EXPECT_EQ(engine.find("Panel"), &panel);
    EXPECT_EQ(engine.find("panel"), nullptr);
    // Renaming the older object back keeps creation order for the first match.
    b.setName("Other");
    b.setName("Twin");
    EXPECT_EQ(engine.find("Twin"), &a);
}

TEST_F(EngineTest, SpawnNamesClonesAndPlacesThem) {
    Template drone =
        makeTemplate(ObjectDef("DroneE").at({1, 2, 0}).child(ObjectDef("DroneTiroE").at({0, 0.5f, 0})));
    GameObject& d = engine.spawn(drone, {3, 4, 0}, 90.f);
    EXPECT_EQ(d.name(), "DroneE(Clone)");
    EXPECT_EQ(d.findChild("DroneTiroE")->name(), "DroneTiroE");  // children keep their names
    // The child sits at local (0, 0.5); turned by 90 degrees that is (-0.5, 0), and added to the
    // spawn point (3, 4) it gives (2.5, 4).
    Vec3 muzzle = d.findChild("DroneTiroE")->transform().position();
    EXPECT_NEAR(muzzle.x, 2.5f, 1e-5);  // rotated 90 degrees: local up becomes world left
    EXPECT_NEAR(muzzle.y, 4.f, 1e-5);
    // Without a position, the clone takes the one written in the definition.
    EXPECT_EQ(engine.spawn(drone).transform().position(), (Vec3{1, 2, 0}));
    d.setName("DroneE");
    // Finding the renamed clone also shows that the template is not itself a findable object: it
    // bears the same name and was made earlier, so it would have matched first.
    EXPECT_EQ(engine.find("DroneE"), &d);
}

TEST_F(EngineTest, ParentingKeepsWorldPlacement) {
    GameObject& parent = engine.createObject("p");
    parent.transform().setPosition({2, 0, 0});
    parent.transform().setRotation(90.f);
    parent.transform().setLocalScale({2, 2, 1});
    GameObject& c = engine.createObject("c");
    c.transform().setPosition({2, 3, 0});
    // With true, the world placement is kept and the local values are worked out anew. The
    // parent's scale of 2 is cancelled by a local scale of 0.5, so the world scale stays 1.
    c.transform().setParent(&parent, true);
    EXPECT_NEAR(c.transform().position().x, 2.f, 1e-5);
    EXPECT_NEAR(c.transform().position().y, 3.f, 1e-5);
    EXPECT_NEAR(c.transform().lossyScale().x, 1.f, 1e-5);
    EXPECT_NEAR(c.transform().localPosition().x, 1.5f, 1e-5);  // 3 up = 1.5 local x after the turn
    parent.transform().translate({1, 0, 0});                   // relative to its own orientation: world up
    // The parent moved by 1 and not by 2: translate follows the object's rotation but is not
    // stretched by its scale.
    EXPECT_NEAR(parent.transform().position().y, 1.f, 1e-5);
}

TEST_F(CoreTest, PersistentObjectsSurviveSceneLoads) {
    engine.loadSceneNow(0);
    GameObject& keep = engine.createObject("keep");
    engine.createObject("keepChild", &keep);
    // Only the root is marked; its child survives because it belongs to it.
    engine.dontDestroyOnLoad(keep);
    engine.createObject("lose");
    engine.loadScene(1);
    frames(1);
    EXPECT_NE(engine.find("keep"), nullptr);
    EXPECT_NE(engine.find("keepChild"), nullptr);
    EXPECT_EQ(engine.find("lose"), nullptr);
    EXPECT_EQ(engine.find("A"), nullptr);
    EXPECT_NE(engine.find("B"), nullptr);
}

struct Waiter : Behaviour {
    std::vector<double> times;
    // The argument is taken by value, so it lives in the coroutine across the wait. The body uses
    // this object's fields after resuming, so the object must still exist then.
    Routine waitOnce(double s) {
        co_await waitSeconds(s);
        times.push_back(platform::engine().time().time());
    }
};

TEST_F(EngineTest, WaitsAndRepeatingCallsCountGameTime) {
    auto& w = engine.createObject("w").add<Waiter>();
    std::vector<double> calls;
    // The first call is due after 1.5 s and the following ones 1 s apart, hence 1.5, 2.5 and 3.5
    // below.
    engine.invokeRepeating(
        w, "Fire", [&] { calls.push_back(engine.time().time()); }, 1.5, 1.0);
    engine.startRoutine(w, w.waitOnce(1.0));
    seconds(0.5);
    engine.time().setTimeScale(0.f);  // paused: nothing advances
    // Longer than both the wait and the first delay, so anything counting real time would have
    // fired by now.
    seconds(5);
    EXPECT_TRUE(w.times.empty());
    EXPECT_TRUE(calls.empty());
    engine.time().setTimeScale(1.f);
    seconds(3.01);
    ASSERT_EQ(w.times.size(), 1u);
    // A wait ends in the first frame that reaches its time, which may be up to one frame late.
    EXPECT_NEAR(w.times[0], 1.0, 1.0 / 60 + 1e-9);
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_NEAR(calls[0], 1.5, 1e-9);
    EXPECT_NEAR(calls[1], 2.5, 1e-9);
    EXPECT_NEAR(calls[2], 3.5, 1e-9);
    // Half speed: one more second of game time takes two seconds of frames.
    engine.time().setTimeScale(0.5f);
    seconds(1.9);  // game time 3.52 -> 4.47
    // The fourth call is due at game time 4.5, which lies between the two stretches of frames:
    // 4.47 is too early, 4.52 is past it.
    EXPECT_EQ(calls.size(), 3u);
    seconds(0.1);  // -> 4.52
    EXPECT_EQ(calls.size(), 4u);
}

TEST_F(EngineTest, FrameAndEndOfFrameWaitsAndOwnerDestruction) {
    struct Stepper : Behaviour {
        std::vector<std::string> log;
        void lateUpdate() override { log.push_back("late"); }
        // Logs after each kind of wait, so that the log shows where in the frame the routine
        // resumes relative to lateUpdate.
        Routine run() {
            log.push_back("begin");
            co_await waitEndOfFrame();
            log.push_back("end of frame");
            co_await waitNextFrame();
            log.push_back("next frame");
            co_await waitSeconds(100);
            log.push_back("never");
        }
    };
    auto& s = engine.createObject("s").add<Stepper>();
    frames(1);  // started
    s.log.clear();
    engine.startRoutine(s, s.run());
    // No frame has run since the start: the body runs up to its first wait before startRoutine
    // returns.
    EXPECT_EQ(s.log, (std::vector<std::string>{"begin"}));
    frames(1);
    EXPECT_EQ(s.log, (std::vector<std::string>{"begin", "late", "end of frame"}));
    frames(1);
    EXPECT_EQ(s.log.back(), "late");
    // Next to last, just before "late": a next-frame wait resumes ahead of the lateUpdate hooks.
    EXPECT_EQ(s.log[s.log.size() - 2], "next frame");
    // The routine is now held in its 100 s wait, so only the destruction of its owner can bring
    // the count to zero here.
    EXPECT_EQ(engine.routineCount(), 1u);
    engine.destroy(s.gameObject());
    frames(1);
    EXPECT_EQ(engine.routineCount(), 0u);  // stopped with its owner
}

// Starts one routine from a chosen hook in a chosen frame and notes the frame and phase in
// which its wait ends.
struct WaitProbe : Behaviour {
    // EndOfFrame is not a hook that behaviours have; it is reached by a routine started in update
    // that first waits for the end of the frame.
    enum class Hook { Start, FixedUpdate, Update, LateUpdate, EndOfFrame };
    Hook hook = Hook::Update;
    Wait::Kind kind = Wait::Kind::NextFrame;
    uint64_t startFrame = 1;
    // Set by the routine itself just before the measured wait. It keeps later hooks and frames
    // from starting a second routine.
    bool begun = false;
    uint64_t begunIn = 0;
    uint64_t resumedIn = 0;
    std::string resumedPhase;

    void start() override { from(Hook::Start); }
    void fixedUpdate() override { from(Hook::FixedUpdate); }
    void update() override {
        from(Hook::Update);
        // The flag is still false when update returns, since this routine sets it only at the end
        // of the frame. That starts no duplicate, because update runs once a frame.
        if (hook == Hook::EndOfFrame && !begun && now() >= startFrame)
            platform::engine().startRoutine(*this, waiting(true));
    }
    void lateUpdate() override { from(Hook::LateUpdate); }

    static uint64_t now() { return platform::engine().time().frameCount(); }
    void from(Hook h) {
        // Each hook passes its own tag, and only the chosen one goes further. A frame with several
        // physics steps still starts just one routine, as the flag is set before startRoutine
        // returns.
        if (h != hook || begun || now() < startFrame) return;
        platform::engine().startRoutine(*this, waiting(false));
    }
    WaitAwaiter theWait() const {
        switch (kind) {
            case Wait::Kind::Seconds:
                // Zero seconds is the edge case: even an already elapsed wait must not resume in
                // the frame that began it.
                return waitSeconds(0.0);
            case Wait::Kind::EndOfFrame:
                return waitEndOfFrame();
            case Wait::Kind::NextFrame:
                break;
        }
        return waitNextFrame();
    }
    // With `inEndOfFrame`, the wait begins inside the end-of-frame pass.
    Routine waiting(bool inEndOfFrame) {
        // This first wait only carries the routine into the end-of-frame pass; the wait being
        // measured is the one further down.
        if (inEndOfFrame) co_await waitEndOfFrame();
        begun = true;
        begunIn = now();
        co_await theWait();
        resumedIn = now();
        resumedPhase = platform::engine().phase();
    }
};

TEST_F(EngineTest, EachWaitEndsInItsOwnFrameWhateverHookBeganIt) {
    using Hook = WaitProbe::Hook;
    using Kind = Wait::Kind;
    struct Case {
        Hook hook;
        Kind kind;
        uint64_t framesLater;
        const char* phase;
    };
    // The rule behind the table: next-frame and zero-second waits end one frame later, in the
    // routines phase. An end-of-frame wait ends in the same frame, unless it began inside that
    // pass, in which case it takes the next one.
    const Case cases[] = {
        {Hook::Start, Kind::NextFrame, 1, "routines"},
        {Hook::FixedUpdate, Kind::NextFrame, 1, "routines"},
        {Hook::Update, Kind::NextFrame, 1, "routines"},
        {Hook::LateUpdate, Kind::NextFrame, 1, "routines"},
        {Hook::EndOfFrame, Kind::NextFrame, 1, "routines"},
        {Hook::Start, Kind::Seconds, 1, "routines"},
        {Hook::FixedUpdate, Kind::Seconds, 1, "routines"},
        {Hook::Update, Kind::Seconds, 1, "routines"},
        {Hook::LateUpdate, Kind::Seconds, 1, "routines"},
        {Hook::EndOfFrame, Kind::Seconds, 1, "routines"},
        {Hook::Start, Kind::EndOfFrame, 0, "end of frame"},
        {Hook::FixedUpdate, Kind::EndOfFrame, 0, "end of frame"},
        {Hook::Update, Kind::EndOfFrame, 0, "end of frame"},
        {Hook::LateUpdate, Kind::EndOfFrame, 0, "end of frame"},
        {Hook::EndOfFrame, Kind::EndOfFrame, 1, "end of frame"},
    };
    for (const Case& c : cases) {
        auto& probe = engine.createObject("probe").add<WaitProbe>();
        probe.hook = c.hook;
        probe.kind = c.kind;
        // Counted from the current frame because all cases share one engine. The latest expected
        // end is one frame after the start, well inside the four frames run below.
        probe.startFrame = engine.time().frameCount() + 1;
        // At the usual 60 frames a second some frames have no physics step, and the FixedUpdate
        // cases could then miss their start frame.
        frames(4, 0.02);  // one physics step a frame
        SCOPED_TRACE(testing::Message() << "hook " << int(c.hook) << ", wait " << int(c.kind));
        ASSERT_TRUE(probe.begun);
        EXPECT_EQ(probe.begunIn, probe.startFrame);
        EXPECT_EQ(probe.resumedIn, probe.begunIn + c.framesLater);
        EXPECT_EQ(probe.resumedPhase, c.phase);
        // The object lasts until the end of the next case's first frame, but it has already begun
        // its routine and starts no other.
        engine.destroy(probe.gameObject());
    }
}

TEST_F(EngineTest, WholeSecondsOfPhysicsTimeAreExact) {
    struct Ticker : Behaviour {
        std::vector<double> whole;
        int steps = 0;
        void fixedUpdate() override {
            ++steps;
            // Compared exactly on purpose: a clock that summed 0.02 in floating point could drift
            // off the whole numbers and miss them.
            if (std::fmod(platform::engine().time().time(), 1.0) == 0.0)
                whole.push_back(platform::engine().time().time());
            EXPECT_EQ(std::fmod(platform::engine().time().time(), 1.0) == 0.0,
                      platform::engine().time().atWholeSecond());
        }
    };
    auto& t = engine.createObject("t").add<Ticker>();
    // One frame beyond the three seconds, so that the step at exactly 3.0 is surely included; the
    // next step, at 3.02, is still out of reach. That leaves 3 times 50 steps.
    frames(1);
    seconds(3);
    EXPECT_EQ(t.whole, (std::vector<double>{1.0, 2.0, 3.0}));
    EXPECT_EQ(t.steps, 150);
}

TEST_F(EngineTest, ErrorInOneBehaviourEndsOnlyThatStep) {
    struct Faulty : Behaviour {
        int reached = 0;
        void update() override {
            throw std::runtime_error("boom");
            // Stays at zero as long as the throw really ends the update.
            ++reached;
        }
    };
    struct Healthy : Behaviour {
        int updates = 0, lates = 0;
        void update() override { ++updates; }
        void lateUpdate() override { ++lates; }
    };
    auto& f = engine.createObject("bad").add<Faulty>();
    auto& h = engine.createObject("good").add<Healthy>();
    frames(10);
    EXPECT_EQ(f.reached, 0);
    EXPECT_EQ(h.updates, 10);
    EXPECT_EQ(h.lates, 10);
    // Every failure is counted, one a frame, while the log checked below holds a single line for
    // all ten.
    EXPECT_EQ(engine.errorCount(), 10u);
    // Logged once, naming the object, the behaviour and the hook.
    ASSERT_EQ(log::lines().size(), 1u);
    EXPECT_NE(log::lines()[0].find("update"), std::string::npos);
    EXPECT_NE(log::lines()[0].find("\"bad\""), std::string::npos);
    EXPECT_NE(log::lines()[0].find("Faulty"), std::string::npos);
}

TEST_F(EngineTest, MissingReferenceInsideAStepIsContained) {
    struct User : Behaviour {
        Ref<GameObject> target;
        int after = 0;
        void update() override {
            // Once the target is gone this throws, so the counter below stands still while the
            // engine's error count rises.
            target->setName("x");
            ++after;
        }
    };
    GameObject& t = engine.createObject("t");
    auto& u = engine.createObject("u").add<User>();
    u.target = &t;
    frames(1);
    EXPECT_EQ(u.after, 1);
    engine.destroy(t);
    frames(1);  // still there for the rest of this frame
    // The destroy request came before this frame, yet the target was usable in it: 2 updates and
    // no error. The two frames that follow add two errors and no update.
    EXPECT_EQ(u.after, 2);
    EXPECT_EQ(engine.errorCount(), 0u);
    frames(2);
    EXPECT_EQ(u.after, 2);
    EXPECT_EQ(engine.errorCount(), 2u);
}

TEST(RandomTest, IntegerDrawNeverYieldsTheUpperEnd) {
    Random r(7);
    bool seen[4] = {};
    for (int i = 0; i < 4000; ++i) {
        int v = r.intRange(2, 6);
        // These asserts leave the test on failure, so the index v - 2 below stays within 0 to 3.
        ASSERT_GE(v, 2);
        ASSERT_LT(v, 6);
        seen[v - 2] = true;
        // A range one wide has a single possible value, its lower end.
        ASSERT_EQ(r.intRange(2, 3), 2);
    }
    EXPECT_TRUE(seen[0] && seen[1] && seen[2] && seen[3]);
}

TEST(RandomTest, FloatDrawStaysInsideBothEndsAndRepeatsPerSeed) {
    Random a(42), b(42);
    // Both start inside the range and short of the limits checked at the end, so only real draws
    // can carry them there.
    float lo = 1.f, hi = 0.f;
    for (int i = 0; i < 10000; ++i) {
        float v = a.floatRange(-5.6f, 5.6f);
        // The second generator draws once for each draw of the first; any extra draw on either
        // side would put them out of step.
        ASSERT_EQ(v, b.floatRange(-5.6f, 5.6f));
        lo = std::min(lo, v);
        hi = std::max(hi, v);
        ASSERT_GE(v, -5.6f);
        ASSERT_LE(v, 5.6f);
    }
    // The outer 0.1 at each end is about 1 in 112 of the range's width of 11.2, so 10000 even
    // draws should land there some 89 times.
    EXPECT_LT(lo, -5.5f);
    EXPECT_GT(hi, 5.5f);
    // With equal ends, the draw returns that value exactly.
    EXPECT_EQ(Random(3).floatRange(1.f, 1.f), 1.f);
}

}  // namespace
