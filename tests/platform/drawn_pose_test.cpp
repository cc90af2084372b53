#include "platform/core/drawn_pose.h"

#include <cmath>
#include <functional>
#include <vector>

#include "platform/physics/physics.h"
#include "support/engine_fixture.h"

using namespace platform;

namespace {

// Moves its object by `perStep` in every physics step, as the game moves things in fixedUpdate.
struct StepMover : Behaviour {
    Vec2 perStep{};
    float turnPerStep = 0.f;
    void fixedUpdate() override {
        transform().translateWorld({perStep.x, perStep.y, 0.f});
        transform().rotate(turnPerStep);
    }
};

// Does `act` to its object once: in the next physics step, or in the next frame's update.
struct Jumper : Behaviour {
    bool inStep = true;
    std::function<void(GameObject&)> act;
    void run() {
        if (!act) return;
        auto once = std::move(act);
        act = nullptr;
        once(gameObject());
    }
    void fixedUpdate() override {
        if (inStep) run();
    }
    void update() override {
        if (!inStep) run();
    }
};

class DrawnPoseTest : public EngineTest {
  protected:
    GameObject& mover(Vec2 perStep, float turnPerStep = 0.f) {
        GameObject& o = engine.createObject("mover");
        auto& m = o.add<StepMover>();
        m.perStep = perStep;
        m.turnPerStep = turnPerStep;
        return o;
    }
    Vec2 drawn(const GameObject& o) { return DrawnPose::position(o.transform()).xy(); }
};

struct Rate {
    const char* name;
    double frameSeconds;
};

class DrawnPoseRateTest : public DrawnPoseTest, public ::testing::WithParamInterface<Rate> {};

// What the game reads stays on the steps; what is drawn goes on at the same pace in every frame.
TEST_P(DrawnPoseRateTest, SomethingMovedOnTheStepsIsDrawnMovingEvenlyInEveryFrame) {
    const double dt = GetParam().frameSeconds;
    GameObject& o = mover({0.1f, 0.f}, 2.f);  // 5 units and 100 degrees a second
    frames(3, dt);                            // past the first step
    Vec2 last = drawn(o);
    float lastAngle = DrawnPose::rotation(o.transform());
    int stillPlainFrames = 0;
    float lastPlain = o.transform().position().x;
    for (int i = 0; i < 200; ++i) {
        frames(1, dt);
        // The transform holds exactly the steps' moves.
        const double steps = static_cast<double>(engine.time().stepTicks()) / kFixedStepTicks;
        EXPECT_NEAR(o.transform().position().x, 0.1 * steps, 1e-3);
        if (o.transform().position().x == lastPlain) ++stillPlainFrames;
        lastPlain = o.transform().position().x;
        // Drawn where it is at the frame's game time, so every frame moves by the same amount.
        const Vec2 now = drawn(o);
        EXPECT_NEAR(now.x - last.x, 5.0 * dt, 1e-4) << "frame " << i;
        EXPECT_NEAR(now.x, 5.0 * engine.time().time(), 2e-3);
        EXPECT_EQ(now.y, 0.f);
        const float angle = DrawnPose::rotation(o.transform());
        EXPECT_NEAR(angle - lastAngle, 100.0 * dt, 1e-3) << "frame " << i;
        last = now;
        lastAngle = angle;
    }
    EXPECT_GT(stillPlainFrames, 0) << "frames without a step hold the transform still";
}

INSTANTIATE_TEST_SUITE_P(FrameRates, DrawnPoseRateTest,
                         ::testing::Values(Rate{"60", 1.0 / 60.0}, Rate{"120", 1.0 / 120.0},
                                           Rate{"144", 1.0 / 144.0}),
                         [](const auto& info) { return std::string("Hz") + info.param.name; });

TEST_F(DrawnPoseTest, ABodyIsDrawnAlongItsVelocityAndATurningOneAlongItsSpin) {
    PhysicsWorld world(engine);
    engine.addSubsystem(&world);
    GameObject& o = engine.createObject("body");
    auto& rb = o.add<Rigidbody2D>();
    o.add<CircleCollider2D>();
    rb.setVelocity({0.f, -3.f});
    rb.setAngularVelocity(45.f);
    rb.setAngularDrag(0.f);
    frames(2, 1.0 / 144.0);
    frames(3, 1.0 / 144.0);  // bodies are made in the first step
    Vec2 last = drawn(o);
    float lastAngle = DrawnPose::rotation(o.transform());
    for (int i = 0; i < 100; ++i) {
        frames(1, 1.0 / 144.0);
        EXPECT_NEAR(drawn(o).y - last.y, -3.0 / 144.0, 2e-4) << "frame " << i;
        EXPECT_NEAR(DrawnPose::rotation(o.transform()) - lastAngle, 45.0 / 144.0, 1e-2) << "frame " << i;
        last = drawn(o);
        lastAngle = DrawnPose::rotation(o.transform());
    }
}

TEST_F(DrawnPoseTest, AChildIsDrawnWithItsMovingParent) {
    GameObject& parent = mover({0.1f, 0.f});
    GameObject& child = engine.createObject("child", &parent);
    child.transform().setLocalPosition({0.f, 1.f, 0.f});
    frames(4);
    for (int i = 0; i < 12; ++i) {
        frames(1);
        const Vec2 p = drawn(parent), c = drawn(child);
        EXPECT_NEAR(c.x, p.x, 1e-5);
        EXPECT_NEAR(c.y, p.y + 1.f, 1e-5);
    }
}

TEST_F(DrawnPoseTest, WhatNothingMovesIsDrawnExactlyWhereItIs) {
    GameObject& still = engine.createObject("still");
    still.transform().setPosition({1.25f, -3.5f, 2.f});
    still.transform().setRotation(30.f);
    GameObject& child = engine.createObject("child", &still);
    child.transform().setLocalPosition({0.3f, 0.7f, 0.f});
    frames(7);
    EXPECT_EQ(DrawnPose::position(still.transform()), still.transform().position());
    EXPECT_EQ(DrawnPose::position(child.transform()), child.transform().position());
    EXPECT_EQ(DrawnPose::rotation(child.transform()), child.transform().rotation());
    EXPECT_EQ(DrawnPose::velocity(child.transform()), (Vec2{}));
}

// Each way of jumping: the frame it happens draws the object exactly where it landed.
TEST_F(DrawnPoseTest, AJumpIsDrawnAtOnceWhereItLands) {
    struct Case {
        const char* how;
        bool inStep;
        void (*jump)(GameObject&);
    };
    const Case cases[] = {
        {"set by code in update", false,
         [](GameObject& o) {
             o.transform().setPosition({-4.f, 2.f, 0.f});
         }},
        {"set by code in a step, far", true,
         [](GameObject& o) {
             o.transform().setPosition({-4.f, 2.f, 0.f});
         }},
        {"moved under another parent in a step", true,
         [](GameObject& o) {
             GameObject& holder = platform::engine().createObject("holder");
             holder.transform().setPosition({0.5f, 0.5f, 0.f});
             o.transform().setParent(&holder, false);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.how);
        GameObject& o = mover({0.1f, 0.f});
        frames(4);
        auto& j = o.add<Jumper>();
        j.inStep = c.inStep;
        j.act = c.jump;
        // At 144 Hz, so that the frame of the jump is part way to the next step.
        while (j.act) frames(1, 1.0 / 144.0);
        ASSERT_GT(engine.time().ticks(), engine.time().stepTicks());
        EXPECT_EQ(drawn(o), o.transform().position().xy());
        engine.destroy(o);
        frames(1);
    }
}

TEST_F(DrawnPoseTest, SomethingMadeInAStepIsDrawnWhereItIsUntilAStepMovesIt) {
    struct Spawner : Behaviour {
        bool done = false;
        GameObject* made = nullptr;
        void fixedUpdate() override {
            if (done) return;
            done = true;
            made = &platform::engine().createObject("made");
            made->transform().setPosition({3.f, 3.f, 0.f});
        }
    };
    auto& s = engine.createObject("spawner").add<Spawner>();
    frames(3, 1.0 / 144.0);  // the first step, and part of the way to the next
    ASSERT_NE(s.made, nullptr);
    ASSERT_GT(engine.time().ticks(), engine.time().stepTicks());
    EXPECT_EQ(drawn(*s.made), (Vec2{3.f, 3.f}));
}

TEST_F(DrawnPoseTest, ACourseGivenForTheNextStepIsDrawnFromTheFrameThatGaveIt) {
    GameObject& o = engine.createObject("steered");
    frames(4);
    // A frame after which game time is part way to the next step.
    while ((engine.time().ticks() + 16667) % kFixedStepTicks == 0) frames(1);
    struct Steer : Behaviour {
        void update() override { DrawnPose::drawAhead(transform(), {6.f, 0.f}); }
    };
    o.add<Steer>();
    frames(1);
    const float since =
        static_cast<float>(engine.time().ticks() - engine.time().stepTicks()) / kTicksPerSecond;
    ASSERT_GT(since, 0.f);
    EXPECT_EQ(o.transform().position().x, 0.f) << "the game's position is untouched";
    EXPECT_NEAR(drawn(o).x, 6.f * since, 1e-5);
    EXPECT_NEAR(DrawnPose::velocity(o.transform()).x, 6.f, 1e-2);
    // The course holds for the frame that gave it only.
    o.require<Steer>().setEnabled(false);
    frames(1);
    EXPECT_EQ(drawn(o).x, 0.f);
}

}  // namespace
