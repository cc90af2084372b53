// The ship as drawn while a finger drags it: it moves in every frame, at 60 and at 144 frames a
// second, while the game's own position of it moves on the physics steps only.
#include <cmath>

#include "platform/core/drawn_pose.h"
#include "support/game_fixture.h"

using namespace aw;
using platform::DrawnPose;
using platform::Input;
using platform::Vec2;

namespace {

class ShipDrawnMotionTest : public GameTest, public ::testing::WithParamInterface<int> {
  protected:
    void SetUp() override {
        enterGame();
        frames(1);  // the joystick has found the ship
    }
    void frameAt(double dt) {
        Input::get().beginFrame();
        engine.runFrame(dt);
    }
    static Vec2 screenOf(Vec2 world) { return {225.f + world.x * 40.f, 400.f + world.y * 40.f}; }
    float drawnX() { return DrawnPose::position(ship().transform()).x; }
    float sinceStep() {
        return static_cast<float>(engine.time().ticks() - engine.time().stepTicks()) /
               platform::kTicksPerSecond;
    }
    platform::DrawnMotionCount count{engine};
};

TEST_P(ShipDrawnMotionTest, ASteadyDragMovesTheDrawnShipInEveryFrame) {
    const double dt = 1.0 / GetParam();
    platform::DrawnMotionCount::watch(ship());
    Input::get().press(screenOf({0.f, 0.f}));
    frameAt(dt);
    Input::get().move(screenOf({0.5f, 0.f}));  // the knob half way out: 4 units a second
    frameAt(dt);
    float last = drawnX();
    const int frames = GetParam();  // a second of dragging, short of the screen's edge
    for (int i = 0; i < frames; ++i) {
        frameAt(dt);
        const float now = drawnX();
        EXPECT_NEAR(now - last, 4.0 * dt, 1e-3) << "frame " << i;
        last = now;
    }
    EXPECT_LT(ship().transform().position().x, 5.f);
    EXPECT_GE(count.movingFrames(), static_cast<uint64_t>(frames));
    EXPECT_EQ(count.heldFrames(), 0u);
    // The game's position stands still in the frames that run no physics step.
    EXPECT_GT(count.heldPlainFrames(), 0u);
}

INSTANTIATE_TEST_SUITE_P(FrameRates, ShipDrawnMotionTest, ::testing::Values(60, 144),
                         [](const auto& info) { return "Hz" + std::to_string(info.param); });

TEST_F(ShipDrawnMotionTest, TheFrameThatReadsTheDragDrawsTheShipOnItsWay) {
    Input::get().press(screenOf({0.f, 0.f}));
    frameAt(1.0 / 144.0);
    // A frame part way to the next physics step.
    while (std::fmod(static_cast<double>(engine.time().ticks() + 6944), platform::kFixedStepTicks) < 1.0)
        frameAt(1.0 / 144.0);
    const float x = ship().transform().position().x;
    Input::get().move(screenOf({3.f, 0.f}));  // full speed right: 8 units a second
    frameAt(1.0 / 144.0);
    ASSERT_GT(sinceStep(), 0.f);
    EXPECT_EQ(ship().transform().position().x, x) << "no physics step has moved it yet";
    EXPECT_NEAR(drawnX(), x + 8.f * sinceStep(), 1e-4);
    // Let go: drawn where it stopped, from the frame that read it.
    Input::get().release();
    frameAt(1.0 / 144.0);
    EXPECT_EQ(drawnX(), ship().transform().position().x);
}

}  // namespace
