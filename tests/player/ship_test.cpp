#include <cmath>

#include <SDL.h>
#include "platform/core/animation.h"

#include "platform/render/render.h"
#include "platform/render/window.h"
#include "player/joystick.h"
#include "player/track_player.h"
#include "support/game_fixture.h"

using namespace aw;
using platform::Input;
using platform::Vec2;
using platform::Vec3;

namespace {

class ShipTest : public GameTest {
  protected:
    void SetUp() override { enterGame(); }
    Joystick& joystick() { return engine.find(name::kMainCamera)->require<Joystick>(); }
    bool circlesShown() {
        return engine.find(name::kJoystickBase)->require<platform::SpriteRenderer>().enabled() &&
               engine.find(name::kJoystickKnob)->require<platform::SpriteRenderer>().enabled();
    }
    Vec3 knob() { return engine.find(name::kJoystickKnob)->transform().position(); }
    // Screen pixels of a world point (40 pixels a unit on the 450 x 800 screen).
    static Vec2 screenOf(Vec2 world) { return {225.f + world.x * 40.f, 400.f + world.y * 40.f}; }
    // Runs frames until `steps` more physics steps have run.
    int physicsStepsDuring(int framesToRun) {
        int64_t before = engine.time().ticks();
        framesWithInput(framesToRun);
        return static_cast<int>((engine.time().ticks() - before) / platform::kFixedStepTicks);
    }
    bool idle() { return engine.find(name::kMotor)->require<platform::Animator>().getBool(anim::kIdle); }
};

TEST_F(ShipTest, DraggingThreeUnitsRightMovesAtFullSpeedWithTheKnobOneUnitOut) {
    ASSERT_EQ(ship().transform().position(), (Vec3{0.f, -6.4f, 0.f}));
    EXPECT_FALSE(circlesShown());
    Input::get().press(screenOf({0.f, 0.f}));
    frame();
    EXPECT_TRUE(circlesShown());
    EXPECT_EQ(joystick().centre(), (Vec2{0.f, 0.f}));
    Input::get().move(screenOf({3.f, 0.f}));
    frame();
    float x0 = ship().transform().position().x;
    int steps = physicsStepsDuring(30);  // half a second
    float moved = ship().transform().position().x - x0;
    EXPECT_NEAR(moved, 8.f * 0.02f * steps, 1e-4);
    EXPECT_NEAR(moved, 4.f, 0.2f);
    EXPECT_NEAR(ship().transform().position().y, -6.4f, 1e-5);
    EXPECT_NEAR(knob().x, 1.f, 1e-5);
    EXPECT_NEAR(knob().y, 0.f, 1e-5);
    EXPECT_FALSE(idle());
    // The screen edge stops it: half the ship's width inside the right edge.
    framesWithInput(60);
    float halfWidth = ship().require<platform::SpriteRenderer>().bounds().extents.x;
    EXPECT_NEAR(ship().transform().position().x, 5.625f - halfWidth, 1e-4);
    // Let go: circles hidden, engine back to idle 0.1 s later.
    Input::get().release();
    framesWithInput(3);
    EXPECT_FALSE(circlesShown());
    framesWithInput(8);
    EXPECT_TRUE(idle());
}

TEST_F(ShipTest, FirstPhysicsStepOfATouchMovesNothingButLeavesIdle) {
    frame();
    ASSERT_TRUE(idle());
    Input::get().press(screenOf({1.f, 2.f}));
    frame();  // the touch begins: pointB = pointA
    Vec3 before = ship().transform().position();
    ASSERT_GE(physicsStepsDuring(2), 1);
    EXPECT_EQ(ship().transform().position(), before);
    EXPECT_FALSE(idle());
}

TEST_F(ShipTest, ShortDragMovesProportionallyAndTheKnobFollows) {
    Input::get().press(screenOf({0.f, 0.f}));
    frame();
    Input::get().move(screenOf({0.f, 0.5f}));  // half a unit up
    frame();
    float y0 = ship().transform().position().y;
    int steps = physicsStepsDuring(30);
    EXPECT_NEAR(ship().transform().position().y - y0, 4.f * 0.02f * steps, 1e-4);
    EXPECT_NEAR(knob().y, 0.5f, 1e-5);
}

TEST_F(ShipTest, TouchInAnExclusionZoneShowsNoCirclesButStillSteers) {
    // The pause-button zone: the touch point mirrored through the origin lies on the button.
    Vec3 pausePx = engine.find(name::kStillmarkButton)->transform().position();
    Vec2 pauseWorld{(pausePx.x - 225.f) / 40.f, (pausePx.y - 400.f) / 40.f};
    Vec2 touch = -pauseWorld + Vec2{0.5f, 0.5f};
    Input::get().press(screenOf(touch));
    frame();
    EXPECT_FALSE(circlesShown());
    EXPECT_EQ(joystick().centre(), touch);  // the centre moved all the same
    Input::get().move(screenOf(touch + Vec2{0.f, 2.f}));
    frame();
    float y0 = ship().transform().position().y;
    physicsStepsDuring(10);
    EXPECT_GT(ship().transform().position().y, y0);
    EXPECT_FALSE(circlesShown());
    Input::get().release();
    framesWithInput(2);

    // The special button's zone counts only while the button exists.
    platform::GameObject* special = nullptr;
    for (auto& o : engine.objects())
        if (o->name() == name::kSpecial) special = o.get();
    ASSERT_NE(special, nullptr);
    special->setActive(true);
    frame();
    Vec3 sp = special->transform().position();
    Vec2 near{(sp.x - 225.f) / 40.f - 6.f, (sp.y - 400.f) / 40.f + 2.f};  // within 7 units
    Input::get().press(screenOf(near));
    frame();
    EXPECT_FALSE(circlesShown());
    Input::get().release();
    framesWithInput(2);
    special->setActive(false);
    frame();
    Input::get().press(screenOf(near));
    frame();
    EXPECT_TRUE(circlesShown());
}

TEST_F(ShipTest, TouchBegunWhilePausedKeepsTheOldCentre) {
    Input::get().press(screenOf({-2.f, 0.f}));
    frame();
    Input::get().release();
    framesWithInput(2);
    engine.time().setTimeScale(0.f);
    Input::get().press(screenOf({1.f, 0.f}));
    framesWithInput(3);
    EXPECT_EQ(joystick().centre(), (Vec2{-2.f, 0.f}));
    EXPECT_TRUE(joystick().touching());
    EXPECT_FALSE(circlesShown());
    float x0 = ship().transform().position().x;
    engine.time().setTimeScale(1.f);
    int steps = physicsStepsDuring(10);
    // The finger is 3 units right of the old centre: full speed to the right.
    EXPECT_NEAR(ship().transform().position().x - x0, 8.f * 0.02f * steps, 1e-4);
}

// Two fingers on the touch screen, from the window's events through to the stick: only the
// first finger down steers, until it lifts.
TEST_F(ShipTest, ASecondFingerNeitherPressesMovesNorReleasesTheStick) {
    platform::WindowConfig config;
    config.headless = true;
    platform::Window window(config);
    // SDL gives finger positions as fractions of the screen, from its top-left corner.
    auto finger = [](Uint32 type, SDL_FingerID id, Vec2 world) {
        Vec2 px = screenOf(world);
        SDL_Event e{};
        e.type = type;
        e.tfinger.touchId = 1;
        e.tfinger.fingerId = id;
        e.tfinger.x = px.x / 450.f;
        e.tfinger.y = 1.f - px.y / 800.f;
        return e;
    };
    auto send = [&](SDL_Event e) {
        window.handleEvent(e);
        frame();
    };
    send(finger(SDL_FINGERDOWN, 7, {0.f, 0.f}));
    send(finger(SDL_FINGERMOTION, 7, {1.f, 0.f}));
    ASSERT_TRUE(joystick().touching());
    send(finger(SDL_FINGERDOWN, 8, {-3.f, 5.f}));
    send(finger(SDL_FINGERMOTION, 8, {-2.f, 4.f}));
    send(finger(SDL_FINGERUP, 8, {-2.f, 4.f}));
    framesWithInput(2);
    EXPECT_TRUE(joystick().touching());
    EXPECT_TRUE(circlesShown());
    EXPECT_NEAR(knob().x, 1.f, 1e-4);  // the second finger never moved the knob
    send(finger(SDL_FINGERMOTION, 7, {0.f, 1.f}));
    framesWithInput(2);
    EXPECT_EQ(joystick().centre(), (Vec2{0.f, 0.f}));  // the same press: not re-centred
    EXPECT_NEAR(knob().y, 1.f, 1e-4);
    send(finger(SDL_FINGERUP, 7, {0.f, 1.f}));
    framesWithInput(2);
    EXPECT_FALSE(joystick().touching());
}

// Records where its object stood during each physics step (before the after-frame snap).
struct PositionProbe : platform::Behaviour {
    std::vector<Vec3> seen;
    void fixedUpdate() override { seen.push_back(transform().position()); }
};

TEST_F(ShipTest, EscortsAreTakenAtTheEndOfTheFirstFrameOnly) {
    // A fresh game scene: the ship spawns its escorts in the first frame; the right side drone
    // is then replaced by one spawned later.
    engine.loadScene(scene::kGame);
    frame();  // loaded at the end of this frame
    frame();  // first frame of the scene: the joystick takes its escorts at its end
    platform::GameObject& early = *engine.find(spawned::kDroneE);
    early.add<PositionProbe>();
    engine.destroy(*engine.find(spawned::kDroneD));
    frame();
    auto late = platform::makeTemplate(
        platform::ObjectDef("DroneD").with([](platform::GameObject& o) { o.add<PositionProbe>(); }));
    platform::GameObject& later = engine.spawn(late, {0.f, 0.f, 0.f}, 0.f);
    Input::get().press(screenOf({0.f, 0.f}));
    frame();
    Input::get().move(screenOf({0.f, -3.f}));
    framesWithInput(2);
    auto& e = early.require<PositionProbe>();
    auto& l = later.require<PositionProbe>();
    Vec3 markerE = engine.find(name::kDroneE)->transform().position();
    Vec3 markerD = engine.find(name::kDroneD)->transform().position();
    ASSERT_FALSE(e.seen.empty());
    ASSERT_FALSE(l.seen.empty());
    // The escort taken at the first frame moves with the ship within each step; the later one
    // is left behind until the after-frame step puts it back on its marker.
    EXPECT_NEAR(e.seen.back().y, markerE.y, 1e-4);
    EXPECT_GT(l.seen.back().y, markerD.y + 0.1f);
    EXPECT_EQ(early.transform().position(), markerE);
    EXPECT_EQ(later.transform().position(), markerD);
}

TEST_F(ShipTest, ShipStaysOnScreenAndAboveTheFloor) {
    platform::Camera& cam = engine.find(name::kMainCamera)->require<platform::Camera>();
    float half = ship().require<platform::SpriteRenderer>().bounds().extents.y;
    float halfW = ship().require<platform::SpriteRenderer>().bounds().extents.x;
    struct Case {
        float orthoSize;
        Vec3 put;
        Vec3 expected;
    };
    // A view 10 units high: the floor governs the bottom. A view of 7: the screen does.
    for (Case c : {Case{10.f, {0.f, -6.4f, 0.f}, {0.f, -6.4f, 0.f}},
                   Case{10.f, {9.f, -9.f, 0.f}, {5.625f - halfW, -6.74f, 0.f}},
                   Case{10.f, {-9.f, 12.f, 0.f}, {halfW - 5.625f, 10.f - half, 0.f}},
                   Case{7.f, {0.f, -9.f, 0.f}, {0.f, half - 7.f, 0.f}}}) {
        cam.orthographicSize = c.orthoSize;
        ship().transform().setPosition(c.put);
        frame();
        Vec3 p = ship().transform().position();
        EXPECT_NEAR(p.x, c.expected.x * (c.put.x != 0.f ? c.orthoSize / 10.f : 1.f), 1e-4) << c.orthoSize;
        EXPECT_NEAR(p.y, c.expected.y, 1e-4) << c.orthoSize;
    }
}

TEST_F(ShipTest, StatusTakesFullHitPointsAndDamageFromTheSave) {
    GameManager::Status::hp = 20;
    GameManager::Status::dano = 3;
    GameManager::instance->Save();
    auto& st = ship().require<StatusP>();
    EXPECT_EQ(st.currentHp, 1);  // the ship of this scene started from the first save
    st.currentHp = -4;
    // A continue spawns the ship again: full hit points from the save, not what it died with.
    engine.loadScene(scene::kGame);
    framesWithInput(2);
    auto& again = ship().require<StatusP>();
    EXPECT_EQ(again.currentHp, 20);
    EXPECT_EQ(again.maxHp, 20);
    EXPECT_EQ(again.dano, 3);
}

TEST_F(ShipTest, PlayTimeIsReportedEachWholeSecond) {
    // The run's play-time record gathers 0.055 in its accumulator per whole second.
    auto& settings = platform::Settings::get();
    const float before = settings.getFloat("TempoJ");
    framesWithInput(60 * 3);
    EXPECT_NEAR(settings.getFloat("TempoJ") - before, 3 * 0.055f, 1e-5f);
}

}  // namespace

namespace {

// The save becomes unreadable between the menu and the game scene: the ship cannot be made,
// and each touch afterwards is an error of one step, never the end of the program.
TEST_F(GameTest, DragAfterAFailedLoadIsAnErrorNotACrash) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    TempDir::write(GameManager::Status::saveFile(), "not a save");
    engine.loadScene(scene::kGame);
    frames(2);
    ASSERT_EQ(engine.find(name::kPlayerShip), nullptr);
    uint64_t errorsAtStart = engine.errorCount();
    EXPECT_GE(errorsAtStart, 1u);
    Input::get().press({225.f, 400.f});
    frame();
    Input::get().move({345.f, 400.f});
    framesWithInput(10);
    Input::get().release();
    framesWithInput(3);
    EXPECT_GT(engine.errorCount(), errorsAtStart);
    EXPECT_EQ(engine.time().frameCount(), 17u);
}

}  // namespace
