// The whole order of one frame, pinned by a journal of every step the engine runs.
#include <string>
#include <vector>

#include "platform/physics/physics.h"
#include "support/engine_fixture.h"

using namespace platform;

namespace {

Journal journal;

std::string at(const char* what, const std::string& who) {
    return std::string(what) + " " + who;
}

// Notes each of its steps under its object's name; its start also notes the game time, to
// show that the clock moved first.
struct Step : Behaviour {
    void awake() override {
        journal.add(at("awake", name()));
        engine().onSceneLoaded(*this, [this](int scene, int) {
            journal.add(at("loaded", name()) + " " + std::to_string(scene));
        });
    }
    void start() override {
        journal.add(at("start", name()) + " t=" + std::to_string(engine().time().ticks()));
        engine().startRoutine(*this, nextFrame());
        engine().startRoutine(*this, endOfFrame());
        engine().invokeRepeating(
            *this, "Repeat", [this] { journal.add(at("repeat", name())); }, 0.02, 0.02);
    }
    void fixedUpdate() override { journal.add(at("fixed", name())); }
    void update() override {
        journal.add(at("update", name()));
        if (leaveInFrame == engine().time().frameCount()) engine().loadScene(1);
    }
    void lateUpdate() override {
        journal.add(at("late", name()));
        if (leaveInFrame == engine().time().frameCount()) engine().destroy(gameObject());
    }
    void onTriggerEnter(Collider2D&) override { journal.add(at("contact", name())); }
    void onDestroy() override { journal.add(at("destroy", name())); }
    Routine nextFrame() {
        co_await waitNextFrame();
        journal.add(at("routine", name()));
    }
    Routine endOfFrame() {
        co_await waitEndOfFrame();
        journal.add(at("end of frame", name()));
    }
    const std::string& name() const { return gameObject().name(); }
    // In this frame it asks for the next scene (in its update) and for its own destruction (in
    // its after-frame step).
    uint64_t leaveInFrame = 0;
};

// Notes the engine's services' parts of the frame.
struct Service : Subsystem {
    void fixedStep(double) override { journal.add("physics step"); }
    void input() override { journal.add("input"); }
    void draw() override { journal.add("draw"); }
    void endFrame() override { journal.add("frame end"); }
    void sceneUnloading() override { journal.add("scene unloading"); }
};

class FrameOrderTest : public EngineTest {
  protected:
    FrameOrderTest() {
        journal.lines.clear();
        engine.addSubsystem(&service);
        engine.addSubsystem(&world);  // after the journal's service: its contacts follow "physics step"
    }
    ~FrameOrderTest() override { engine.removeSubsystem(&service); }

    // An object with a trigger on a moving body, so that two of them touch in the first step.
    GameObject& stepper(const std::string& name) {
        GameObject& o = engine.createObject(name);
        o.add<Rigidbody2D>();
        o.add<BoxCollider2D>().setTrigger(true);
        o.add<Step>();
        return o;
    }

    Service service;
    PhysicsWorld world{engine};
};

TEST_F(FrameOrderTest, OneFrameRunsEveryStepInItsPlaceAndBehavioursInCreationOrder) {
    // The next scene: C with a child D, placed from a recipe as scenes and templates are.
    engine.registerScene(1, {"next", [](Engine& e) {
                                 auto step = [](GameObject& o) { o.add<Step>(); };
                                 e.place(ObjectDef("C").with(step).child(ObjectDef("D").with(step)));
                             }});
    // B is made before A: creation order, not the name, decides who goes first.
    stepper("B").require<Step>().leaveInFrame = 2;
    stepper("A");
    journal.add("-- frame 1");
    frames(1, 0.02);  // one physics step a frame
    journal.add("-- frame 2");
    frames(1, 0.02);
    journal.add("-- frame 3");
    frames(1, 0.02);

    const std::vector<std::string> expected = {
        "awake B",
        "awake A",
        "-- frame 1",
        // 1. the clock, 2. the starts, in creation order
        "start B t=20000",
        "start A t=20000",
        // 3. each physics step: every fixedUpdate, then the world's step and its contacts
        "fixed B",
        "fixed A",
        "physics step",
        "contact B",
        "contact A",
        // 4. input, 5. update
        "input",
        "update B",
        "update A",
        // 6. routines and repeating calls: none due yet; 7. the after-frame steps
        "late B",
        "late A",
        // 8. drawing, 9. the routines waiting for the end of the frame
        "draw",
        "end of frame B",
        "end of frame A",
        "frame end",
        "-- frame 2",
        "fixed B",
        "fixed A",
        "physics step",
        "input",
        "update B",
        "update A",
        "routine B",
        "routine A",
        "repeat B",
        "repeat A",
        "late B",
        "late A",
        "draw",
        // 10. destruction, 11. the scene load: the old scene goes, the new one is made and told
        "destroy B",
        "scene unloading",
        "destroy A",
        // The new scene's objects wake parents first, and so are told and started; their
        // frame steps run in the order their components were attached: a child's first.
        "awake C",
        "awake D",
        "loaded C 1",
        "loaded D 1",
        "frame end",
        "-- frame 3",
        "start C t=60000",
        "start D t=60000",
        "fixed D",
        "fixed C",
        "physics step",
        "input",
        "update D",
        "update C",
        "late D",
        "late C",
        "draw",
        "end of frame C",
        "end of frame D",
        "frame end",
    };
    // Print the journal on failure so the whole order can be read.
    std::string all;
    for (auto& l : journal.lines) all += l + "\n";
    EXPECT_EQ(journal.lines, expected) << all;
}

}  // namespace
