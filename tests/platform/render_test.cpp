#include <SDL.h>
#include <SDL_image.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <stdexcept>
#include <string>
#include <thread>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/window.h"
#include "support/engine_fixture.h"
#include "support/software_surface.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// Counts the leaving-view hook; may destroy its object there, as the game's shots do.
struct ExitCounter : Behaviour {
    int exits = 0;
    bool destroyOnExit = false;
    void onBecameInvisible() override {
        ++exits;
        if (destroyOnExit) platform::engine().destroy(gameObject());
    }
};

class CameraTest : public EngineTest {
  protected:
    CameraTest() {
        Screen::setSize(450, 800);
        GameObject& cam = engine.createObject("Main Camera");
        cam.setTag("MainCamera");
        cam.transform().setPosition({0.f, 0.f, -10.f});
        camera = &cam.add<Camera>();
        // 20 x 20 pixels at 10 pixels a unit: a 2 x 2 sprite.
        square = Textures::add("test-square", Image(20, 20, Rgba{255, 0, 0, 255}), 10.f);
    }
    ~CameraTest() override { Textures::clear(); }

    GameObject& spriteAt(const std::string& name, Vec3 p, Sprite s) {
        GameObject& o = engine.createObject(name);
        o.transform().setPosition(p);
        o.add<SpriteRenderer>(std::move(s));
        return o;
    }

    Camera* camera = nullptr;
    Sprite square;
};

TEST_F(CameraTest, ScreenToWorldMapsCornersCentreAndDepth) {
    struct Case {
        Vec3 camera, screen, world;
    } cases[] = {
        {{0.f, 0.f, -10.f}, {450.f, 800.f, 10.f}, {5.625f, 10.f, 0.f}},  // top-right corner
        {{0.f, 0.f, -10.f}, {0.f, 0.f, 10.f}, {-5.625f, -10.f, 0.f}},    // bottom-left corner
        {{0.f, 0.f, -10.f}, {225.f, 400.f, -10.f}, {0.f, 0.f, -20.f}},   // centre; z = camera z + depth
        {{1.f, 2.f, -10.f}, {265.f, 440.f, 0.f}, {2.f, 3.f, -10.f}},     // a moved camera: 40 pixels a unit
    };
    for (const Case& c : cases) {
        camera->transform().setPosition(c.camera);
        Vec3 w = camera->screenToWorld(c.screen);
        EXPECT_NEAR(w.x, c.world.x, 1e-5f);
        EXPECT_NEAR(w.y, c.world.y, 1e-5f);
        EXPECT_NEAR(w.z, c.world.z, 1e-5f);
        Vec3 back = camera->worldToScreen(w);
        EXPECT_NEAR(back.x, c.screen.x, 1e-3f);
        EXPECT_NEAR(back.y, c.screen.y, 1e-3f);
        EXPECT_NEAR(back.z, c.screen.z, 1e-5f);
    }
    Rect view = camera->viewRect();
    EXPECT_NEAR(view.w, 11.25f, 1e-5f);
    EXPECT_NEAR(view.h, 20.f, 1e-5f);
}

TEST_F(CameraTest, MainCameraPrefersTheEnabledTaggedOne) {
    GameObject& other = engine.createObject("Other Camera");
    Camera& untagged = other.add<Camera>();
    GameObject& second = engine.createObject("Second Main");
    second.setTag("MainCamera");
    Camera& secondTagged = second.add<Camera>();

    EXPECT_EQ(Camera::main(), camera);
    camera->setEnabled(false);
    EXPECT_EQ(Camera::main(), &secondTagged);
    second.setActive(false);
    EXPECT_EQ(Camera::main(), &untagged);
    other.setActive(false);
    EXPECT_EQ(Camera::main(), nullptr);
}

TEST_F(CameraTest, SpriteBoundsFollowRotationAndScale) {
    Sprite wide = Textures::add("test-wide", Image(100, 50, Rgba{255, 255, 255, 255}), 100.f);  // 1 x 0.5
    const float diag = 0.75f * std::sqrt(0.5f);
    struct Case {
        float rotation;
        Vec3 scale;
        Vec2 extents;
    } cases[] = {
        {0.f, {1.f, 1.f, 1.f}, {0.5f, 0.25f}},  {90.f, {1.f, 1.f, 1.f}, {0.25f, 0.5f}},
        {45.f, {1.f, 1.f, 1.f}, {diag, diag}},  {0.f, {2.f, -3.f, 1.f}, {1.f, 0.75f}},
        {-90.f, {2.f, 1.f, 1.f}, {0.25f, 1.f}},
    };
    GameObject& o = spriteAt("wide", {1.f, -2.f, 0.f}, wide);
    for (const Case& c : cases) {
        o.transform().setRotation(c.rotation);
        o.transform().setLocalScale(c.scale);
        Bounds b = o.get<SpriteRenderer>()->bounds();
        EXPECT_NEAR(b.center.x, 1.f, 1e-5f);
        EXPECT_NEAR(b.center.y, -2.f, 1e-5f);
        EXPECT_NEAR(b.extents.x, c.extents.x, 1e-5f) << "rotation " << c.rotation;
        EXPECT_NEAR(b.extents.y, c.extents.y, 1e-5f) << "rotation " << c.rotation;
    }
    // A parent's scale and rotation count too.
    GameObject& parent = engine.createObject("parent");
    parent.transform().setLocalScale({2.f, 2.f, 1.f});
    parent.transform().setRotation(90.f);
    o.transform().setLocalScale({1.f, 1.f, 1.f});
    o.transform().setLocalRotation(0.f);
    o.transform().setParent(&parent, false);
    Bounds b = o.get<SpriteRenderer>()->bounds();
    EXPECT_NEAR(b.extents.x, 0.5f, 1e-5f);
    EXPECT_NEAR(b.extents.y, 1.f, 1e-5f);
}

TEST_F(CameraTest, LeavingViewHookFiresOncePerExitAndNeverForUnseenObjects) {
    Renderer renderer(engine);  // no drawing target: visibility is still worked out
    GameObject& shot = spriteAt("shot", {0.f, 0.f, 0.f}, square);
    auto& shotHook = shot.add<ExitCounter>();
    GameObject& unseen = spriteAt("unseen", {0.f, 30.f, 0.f}, square);
    auto& unseenHook = unseen.add<ExitCounter>();

    frames(2);
    EXPECT_TRUE(shot.get<SpriteRenderer>()->isVisible());
    shot.transform().setPosition({0.f, 11.5f, 0.f});  // its lower edge (10.5) is above the view
    unseen.transform().setPosition({0.f, 40.f, 0.f});
    frames(3);
    EXPECT_EQ(shotHook.exits, 1);
    EXPECT_EQ(unseenHook.exits, 0);

    shot.transform().setPosition({5.f, -9.5f, 0.f});  // back in, partly over a corner
    frames(1);
    shot.transform().setPosition({-7.f, 0.f, 0.f});
    frames(2);
    EXPECT_EQ(shotHook.exits, 2);

    // Disabling a seen renderer is leaving the view too; a deactivated object hears nothing.
    shot.transform().setPosition({0.f, 0.f, 0.f});
    frames(1);
    shot.get<SpriteRenderer>()->setEnabled(false);
    frames(2);
    EXPECT_EQ(shotHook.exits, 3);
    shot.get<SpriteRenderer>()->setEnabled(true);
    frames(1);
    shot.setActive(false);
    frames(2);
    EXPECT_EQ(shotHook.exits, 3);
    EXPECT_EQ(unseenHook.exits, 0);
}

TEST_F(CameraTest, ObjectDestroyedOnLeavingTheViewIsGoneInTheSameFrame) {
    Renderer renderer(engine);
    GameObject& shot = spriteAt("shot", {0.f, 9.f, 0.f}, square);
    shot.add<ExitCounter>().destroyOnExit = true;
    frames(1);
    shot.transform().setPosition({0.f, 12.f, 0.f});
    frames(1);
    EXPECT_EQ(engine.find("shot"), nullptr);
    EXPECT_EQ(engine.errorCount(), 0u);
}

// Drawing into the headless frame.
class DrawTest : public CameraTest {
  protected:
    DrawTest() : window(headlessConfig()), renderer(engine) {
        renderer.setTarget(window.renderer(), window.frameSurface());
        camera->backgroundColor = {0.f, 0.f, 0.f, 1.f};
    }
    static WindowConfig headlessConfig() {
        WindowConfig c;
        c.headless = true;
        return c;
    }
    static Rgba pixel(SDL_Surface* s, int x, int y) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_ARGB8888, 0);
        EXPECT_NE(argb, nullptr) << SDL_GetError();
        if (!argb) return {};
        Rgba c = argbPixel(argb, x, y);
        SDL_FreeSurface(argb);
        return c;
    }
    // A pixel of a surface already in ARGB8888, for a test that looks at many of one frame.
    static Rgba argbPixel(const SDL_Surface* argb, int x, int y) {
        Uint32 v = static_cast<const Uint32*>(argb->pixels)[y * argb->pitch / 4 + x];
        Rgba c;
        SDL_GetRGBA(v, argb->format, &c.r, &c.g, &c.b, &c.a);
        return c;
    }
    Rgba pixel(int x, int y) { return pixel(window.frameSurface(), x, y); }
    // A picture of two colours, split across the middle: `first` on top (across) or on the left.
    static Image halves(int size, Rgba first, Rgba second, bool across) {
        Image picture(size, size, second);
        for (int y = 0; y < size; ++y)
            for (int x = 0; x < size; ++x)
                if ((across ? y : x) < size / 2) picture.setPixel(x, y, first);
        return picture;
    }
    // A backdrop covering the view with `picture` (at a pixel a unit).
    BackgroundQuad& backdrop(const std::string& key, const Image& picture) {
        Textures::add(key, picture, 1.f);
        auto& quad = engine.createObject("Background").add<BackgroundQuad>();
        quad.texture = key;
        quad.size = {11.25f, 20.f};
        return quad;
    }
    void drawOneFrame() {
        renderer.requestFrame();
        frames(1);
    }

    Window window;
    Renderer renderer;
};

constexpr Rgba kRed{255, 0, 0, 255}, kBlue{0, 0, 255, 255}, kGreen{0, 255, 0, 255}, kBlack{0, 0, 0, 255};

TEST_F(DrawTest, HeadlessScreenshotIsTheLogicalFrameWithTheSpriteInPlace) {
    // A 2 x 2 unit sprite at world (2, 3): 80 x 80 pixels centred on pixel (305, 280) (y down).
    spriteAt("red", {2.f, 3.f, 0.f}, square);
    TempDir dir;
    std::string path = dir.file("shot.png");
    renderer.captureNextFrame(path);
    frames(1);
    EXPECT_TRUE(renderer.drewLastFrame());

    SDL_Surface* png = IMG_Load(path.c_str());
    ASSERT_NE(png, nullptr) << IMG_GetError();
    EXPECT_EQ(png->w, 450);
    EXPECT_EQ(png->h, 800);
    EXPECT_EQ(pixel(png, 305, 280), kRed);
    EXPECT_EQ(pixel(png, 305 - 36, 280 + 36), kRed);
    EXPECT_EQ(pixel(png, 305 - 45, 280), kBlack);
    EXPECT_EQ(pixel(png, 305, 280 + 45), kBlack);
    EXPECT_EQ(pixel(png, 20, 20), kBlack);
    SDL_FreeSurface(png);
}

TEST_F(DrawTest, HeadlessFramesAreDrawnOnlyWhenAsked) {
    frames(3);
    EXPECT_EQ(renderer.framesDrawn(), 0u);
    drawOneFrame();
    EXPECT_EQ(renderer.framesDrawn(), 1u);
    frames(2);
    EXPECT_EQ(renderer.framesDrawn(), 1u);
    renderer.setDrawEveryFrame(true);
    frames(2);
    EXPECT_EQ(renderer.framesDrawn(), 3u);
}

TEST_F(DrawTest, SortingOrderThenCreationOrderThenOverlaysInTheirOrder) {
    Sprite blue = Textures::add("test-blue", Image(20, 20, kBlue), 10.f);
    GameObject& a = spriteAt("a", {0.f, 0.f, 0.f}, square);
    spriteAt("b", {0.f, 0.f, 0.f}, blue);
    a.get<SpriteRenderer>()->sortingOrder = 1;
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kRed);  // the higher order is on top, though made first

    a.get<SpriteRenderer>()->sortingOrder = 0;
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kBlue);  // same order: the later one is on top

    auto fill = [](Rgba c) {
        return [c](SDL_Renderer* r) {
            SDL_SetRenderDrawColor(r, c.r, c.g, c.b, c.a);
            SDL_Rect box{200, 380, 50, 40};
            SDL_RenderFillRect(r, &box);
        };
    };
    int green = renderer.addOverlayDrawer(fill(kGreen));
    int black = renderer.addOverlayDrawer(fill(kBlack));
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kBlack);  // overlays above the world, the later above the earlier
    renderer.removeOverlayDrawer(black);
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kGreen);
    renderer.removeOverlayDrawer(green);
    a.get<SpriteRenderer>()->setEnabled(false);
    GameObject* b = engine.find("b");
    b->get<SpriteRenderer>()->color = {1.f, 0.f, 0.f, 1.f};  // a tint multiplies: blue x red = black
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kBlack);
}

TEST_F(DrawTest, BackgroundQuadScrollsItsTextureAndWraps) {
    // Top half of the picture blue, bottom half green; the quad covers the whole view.
    auto& quad = backdrop("test-stripes", halves(4, kBlue, kGreen, true));
    struct Case {
        Vec2 offset;
        Rgba upper, lower;  // at a quarter and three quarters of the screen's height
    } cases[] = {
        {{0.f, 0.f}, kBlue, kGreen},
        {{0.f, 0.5f}, kGreen, kBlue},   // half a texture up: the halves swap, wrapping
        {{0.f, 1.f}, kBlue, kGreen},    // a whole texture: as at the start
        {{3.f, -2.5f}, kGreen, kBlue},  // whole turns in x and negative offsets wrap too
    };
    for (const Case& c : cases) {
        quad.textureOffset = c.offset;
        drawOneFrame();
        EXPECT_EQ(pixel(225, 200), c.upper) << "offset y " << c.offset.y;
        EXPECT_EQ(pixel(225, 600), c.lower) << "offset y " << c.offset.y;
    }
}

// In a window the frame is letterboxed (a logical size): the camera's background is filled
// inside the bars, except under a backdrop whose opaque picture covers the whole view.
TEST_F(DrawTest, TheBackgroundShowsWhereverABackdropDoesNotCoverTheViewOpaquely) {
    ASSERT_EQ(SDL_RenderSetLogicalSize(window.renderer(), 450, 800), 0) << SDL_GetError();
    camera->backgroundColor = {1.f, 0.f, 0.f, 1.f};
    Textures::add("test-blue", Image(4, 4, kBlue), 1.f);
    Image holed(4, 4, kBlue);  // its top half transparent
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) holed.setPixel(x, y, Rgba{0, 0, 255, 0});
    Textures::add("test-holed", holed, 1.f);
    GameObject& bg = engine.createObject("Background");
    auto& quad = bg.add<BackgroundQuad>();
    struct Case {
        const char* what;
        const char* texture;
        Vec2 size;
        float alpha;
        bool covers;
        Rgba upperLeft, lowerRight;  // at (100, 200) and (350, 600)
    } cases[] = {
        {"opaque, over the whole view", "test-blue", {11.25f, 20.f}, 1.f, true, kBlue, kBlue},
        {"tinted half transparent",
         "test-blue",
         {11.25f, 20.f},
         .5f,
         false,
         {127, 0, 128, 255},
         {127, 0, 128, 255}},
        {"a picture with a hole", "test-holed", {11.25f, 20.f}, 1.f, false, kRed, kBlue},
        {"narrower than the view", "test-blue", {5.f, 20.f}, 1.f, false, kBlue, kRed},
    };
    for (const Case& c : cases) {
        quad.texture = c.texture;
        quad.size = c.size;
        quad.transform().setPosition({c.size.x * .5f - 5.625f, 0.f, 0.f});
        quad.color = {1.f, 1.f, 1.f, c.alpha};
        EXPECT_EQ(quad.covers(camera->viewRect()), c.covers) << c.what;
        drawOneFrame();
        Rgba upper = pixel(100, 200), lower = pixel(350, 600);
        for (auto [got, want] : {std::pair{upper, c.upperLeft}, std::pair{lower, c.lowerRight}}) {
            EXPECT_NEAR(got.r, want.r, 2) << c.what;
            EXPECT_EQ(got.g, want.g) << c.what;
            EXPECT_NEAR(got.b, want.b, 2) << c.what;
        }
    }
}

// A window of another shape than the logical screen (a desktop's full screen, a phone's page):
// under a backdrop that covers the view, the bars round the letterboxed screen show the backdrop
// going on past the screen's edges, lined up with it and scrolling with it; otherwise they stay
// clear. Here a 600 x 800 target: bars of 75 pixels left and right.
TEST_F(DrawTest, TheBarsOfAnotherShapeOfWindowShowTheBackdropGoingOnPastTheScreen) {
    SoftwareSurface wide(600, 800);
    ASSERT_TRUE(wide.ready()) << SDL_GetError();
    ASSERT_EQ(SDL_RenderSetLogicalSize(wide.renderer, 450, 800), 0) << SDL_GetError();
    renderer.setTarget(wide.renderer, wide.surface);
    // Left half red, right half blue, repeated every 100 pixels (2.5 units) across the screen.
    auto& quad = backdrop("test-halves", halves(10, kRed, kBlue, false));
    quad.tiling = {4.5f, 8.f};
    auto at = [&](int x, int y) {
        auto p = wide.pixel(x, y);
        Uint8 a = static_cast<const Uint8*>(wide.surface->pixels)[y * wide.surface->pitch + x * 4 + 3];
        return Rgba{Uint8(p[0]), Uint8(p[1]), Uint8(p[2]), a};
    };
    for (float offset : {0.f, 0.25f, 0.6f}) {
        quad.textureOffset = {offset, 0.3f};
        drawOneFrame();
        // Each bar pixel is the one a repeat further in (the screen starts at x = 75).
        int differ = 0;
        for (int y : {10, 400, 790})
            for (int x = 0; x < 75; ++x) {
                differ += at(x, y) != at(x + 100, y);
                differ += at(525 + x, y) != at(425 + x, y);
            }
        EXPECT_EQ(differ, 0) << "offset " << offset;
    }
    quad.textureOffset = {};
    drawOneFrame();
    // A repeat begins at the screen's left edge (x = 75) and every 100 pixels from there.
    EXPECT_EQ(at(10, 400), kRed);   // 35 pixels into the repeat left of the screen
    EXPECT_EQ(at(60, 400), kBlue);  // 85 pixels into it
    EXPECT_EQ(at(510, 400), kRed);
    EXPECT_EQ(at(560, 400), kBlue);

    // A backdrop narrower than the view covers nothing: the bars stay clear.
    quad.size = {5.f, 20.f};
    drawOneFrame();
    EXPECT_EQ(at(20, 400), (Rgba{0, 0, 0, 0}));
    EXPECT_EQ(at(580, 400), (Rgba{0, 0, 0, 0}));
    renderer.setTarget(window.renderer(), window.frameSurface());
    Textures::releaseUploads(wide.renderer);
}

// What shades the whole screen shades the bars of such a window too, and the screen is drawn on
// as before afterwards.
TEST(FillWholeTarget, CoversTheBarsAndLeavesTheLetterboxedScreenAsItWas) {
    SoftwareSurface wide(600, 800);
    ASSERT_TRUE(wide.ready()) << SDL_GetError();
    ASSERT_EQ(SDL_RenderSetLogicalSize(wide.renderer, 450, 800), 0) << SDL_GetError();
    fillWholeTarget(wide.renderer, {1.f, 0.f, 0.f, 1.f});
    for (int x : {0, 74, 75, 300, 524, 525, 599})
        EXPECT_EQ(wide.pixel(x, 400), (std::array<int, 3>{255, 0, 0})) << x;
    SDL_SetRenderDrawColor(wide.renderer, 0, 0, 255, 255);
    SDL_RenderFillRect(wide.renderer, nullptr);  // the logical screen, in the middle
    EXPECT_EQ(wide.pixel(74, 400), (std::array<int, 3>{255, 0, 0}));
    EXPECT_EQ(wide.pixel(75, 400), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(wide.pixel(524, 400), (std::array<int, 3>{0, 0, 255}));
    EXPECT_EQ(wide.pixel(525, 400), (std::array<int, 3>{255, 0, 0}));
}

TEST_F(DrawTest, StatisticsShowTheMissedFramesOnASecondLineWhenGiven) {
    // Green text on a dark box at the top-left corner: one line, then two with the missed frames.
    auto greenRows = [&] {
        SDL_Surface* frame = SDL_ConvertSurfaceFormat(window.frameSurface(), SDL_PIXELFORMAT_ARGB8888, 0);
        EXPECT_NE(frame, nullptr) << SDL_GetError();
        if (!frame) return 0;
        int rows = 0;
        for (int y = 0; y < 60; ++y) {
            bool green = false;
            for (int x = 0; x < 200 && !green; ++x) {
                Rgba c = argbPixel(frame, x, y);
                green = c.g > 200 && c.r < 200;
            }
            rows += green;
        }
        SDL_FreeSurface(frame);
        return rows;
    };
    renderer.setStatsVisible(true);
    drawOneFrame();
    int oneLine = greenRows();
    EXPECT_GT(oneLine, 0);
    renderer.setMissedFrames(7);
    drawOneFrame();
    EXPECT_EQ(greenRows(), 2 * oneLine);
    renderer.setMissedFrames(std::nullopt);
    drawOneFrame();
    EXPECT_EQ(greenRows(), oneLine);
}

// Frames of a display at 60 Hz: each present's length and the time since the previous one, ms.
struct Present {
    double took, since;
};

TEST(FramePacer, HoldsFramesUntilPresentsWaitForTheDisplayAndLetsGoOfThemWhenTheyStop) {
    struct Case {
        const char* what;
        std::vector<Present> presents;
        bool displayPaces;
    } cases[] = {
        {"presents that return at once: the loop holds the frames",
         {{0.3, 0}, {0.3, 16.7}, {0.4, 16.6}},
         false},
        {"presents that wait: the display paces", {{12, 0}, {15, 16.7}, {16, 16.6}, {14, 16.8}}, true},
        {"one present let through early among waiting ones changes nothing",
         {{12, 0}, {15, 16.7}, {16, 16.6}, {2, 2.3}, {14, 14.3}, {16, 16.7}, {15, 16.6}},
         true},
        {"slow presents on frames that come back early: held again after three",
         {{12, 0}, {5, 7}, {5, 7}, {5, 7}},
         false},
        {"two early frames are not yet enough", {{12, 0}, {5, 7}, {5, 7}}, true},
    };
    for (const Case& c : cases) {
        FramePacer pacer;
        EXPECT_FALSE(pacer.displayPaces()) << c.what;  // held from the first frame
        for (const Present& p : c.presents) pacer.presented(p.took / 1000.0, p.since / 1000.0);
        EXPECT_EQ(pacer.displayPaces(), c.displayPaces) << c.what;
    }
}

TEST(FramePacer, LooksAgainTwoSecondsAfterLettingGo) {
    FramePacer pacer;
    pacer.presented(0.012, 0.0);
    for (int i = 0; i < 3; ++i) pacer.presented(0.005, 0.007);
    ASSERT_FALSE(pacer.displayPaces());
    // Held frames whose presents wait: not looked at again before 120 presents have passed.
    for (int i = 0; i < 110; ++i) pacer.presented(0.012, 0.0167);
    EXPECT_FALSE(pacer.displayPaces());
    for (int i = 0; i < 20; ++i) pacer.presented(0.012, 0.0167);
    EXPECT_TRUE(pacer.displayPaces());
}

TEST(FramePacer, CountsFramesLongerThanOneAndAHalfPeriodsAsMissed) {
    FramePacer pacer;
    pacer.setPeriod(1.0 / 60.0);
    for (double ms : {16.7, 20.0, 24.9, 25.1, 33.4, 16.0}) pacer.frame(ms / 1000.0);
    EXPECT_EQ(pacer.missedFrames(), 2u);
    FramePacer fast;
    fast.setPeriod(1.0 / 120.0);
    EXPECT_TRUE(fast.frame(0.0130));
    FramePacer odd;
    odd.setPeriod(0.0);  // a display that does not say: 60 Hz
    EXPECT_DOUBLE_EQ(odd.period(), 1.0 / 60.0);
}

TEST(TexturesPainter, PaintsAgainForANewPixelScaleKeepingTheWorldSize) {
    // A picture one unit wide at whatever density it is painted for.
    std::atomic<int> paintings{0};
    auto paint = [&paintings](float density) {
        ++paintings;
        int side = static_cast<int>(std::lround(density));
        return Textures::Painting{{"test-painted", Image(side, side, Rgba{9, 9, 9, 255})}};
    };
    Textures::add("test-painted", Image(40, 40), 40.f);
    Textures::setPainter(40.f, paint);
    EXPECT_EQ(paintings, 0);  // scale 1: what is registered stands

    struct Step {
        float scale;
        int paintings, pixels;
    } steps[] = {
        {2.f, 1, 80},    // a high-density screen
        {2.01f, 1, 80},  // a pixel's difference is not worth it
        {1.5f, 2, 60},   // a smaller window
        {1.f, 3, 40},    // back
        {-1.f, 3, 40},   // nonsense is ignored
    };
    for (const Step& s : steps) {
        Textures::setPixelScale(s.scale);
        Textures::finishPainting();
        EXPECT_EQ(paintings, s.paintings) << s.scale;
        Sprite sp = Textures::sprite("test-painted");
        EXPECT_EQ(sp.pixelWidth, s.pixels) << s.scale;
        EXPECT_NEAR(sp.size.x, 1.f, 1e-6f) << s.scale;
    }
    Textures::setPainter(40.f, nullptr);
    Textures::setPixelScale(1.f);
}

// The frames ask for the window's scale every frame and never wait: a painting is taken by a later
// request, whether it was made on a worker or (without threads, as in the page) is made then.
TEST(TexturesPainter, ALaterRequestOfTheFramesTakesThePaintingWithoutWaiting) {
    auto paint = [](float density) {
        int side = static_cast<int>(std::lround(density));
        return Textures::Painting{{"test-polled", Image(side, side, Rgba{9, 9, 9, 255})}};
    };
    Textures::add("test-polled", Image(40, 40), 40.f);
    Textures::setPainter(40.f, paint);
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (Textures::sprite("test-polled").pixelWidth != 80 && std::chrono::steady_clock::now() < giveUp) {
        Textures::setPixelScale(2.f);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(Textures::sprite("test-polled").pixelWidth, 80);
    Textures::setPainter(40.f, nullptr);
    Textures::setPixelScale(1.f);
}

// Without threads (the page) a painting in parts comes a part a frame, each part taking its old
// pictures' place as it comes; a new scale on the way begins it again, at that scale.
TEST(TexturesPainter, WithoutThreadsAPaintingInPartsComesAPartAFrame) {
    const std::vector<std::string> keys = {"test-part0", "test-part1", "test-part2"};
    std::vector<size_t> painted;
    auto paint = [&](float density, size_t piece) {
        painted.push_back(piece);
        int side = static_cast<int>(std::lround(density));
        return Textures::Painting{{keys.at(piece), Image(side, side, Rgba{9, 9, 9, 255})}};
    };
    for (const auto& key : keys) Textures::add(key, Image(40, 40), 40.f);
    auto widths = [&] {
        std::vector<int> w;
        for (const auto& key : keys) w.push_back(Textures::sprite(key).pixelWidth);
        return w;
    };
    Textures::paintWithoutThreads(true);
    Textures::setPainter(40.f, keys.size(), paint);

    Textures::setPixelScale(2.f);  // the frame that asks draws what it has
    EXPECT_TRUE(painted.empty());
    Textures::setPixelScale(2.f);
    EXPECT_EQ(painted, (std::vector<size_t>{0}));
    EXPECT_EQ(widths(), (std::vector<int>{80, 40, 40}));
    Textures::setPixelScale(1.5f);  // another scale on the way: begun again at the next frame
    Textures::setPixelScale(1.5f);
    Textures::setPixelScale(1.5f);
    EXPECT_EQ(painted, (std::vector<size_t>{0, 0, 1}));
    EXPECT_EQ(widths(), (std::vector<int>{60, 60, 40}));
    Textures::setPixelScale(1.5f);
    EXPECT_EQ(widths(), (std::vector<int>{60, 60, 60}));
    Textures::setPixelScale(1.5f);  // done: nothing more to paint at this scale
    Textures::setPixelScale(1.5f);
    EXPECT_EQ(painted.size(), 4u);
    for (const auto& key : keys) EXPECT_NEAR(Textures::sprite(key).size.x, 1.f, 1e-6f) << key;

    // finishPainting paints what is left at once.
    Textures::setPixelScale(2.f);
    Textures::finishPainting();
    EXPECT_EQ(widths(), (std::vector<int>{80, 80, 80}));
    Textures::setPainter(40.f, nullptr);
    Textures::paintWithoutThreads(false);
    Textures::setPixelScale(1.f);
}

// With a worker the parts are painted there, in one go, and taken together.
TEST(TexturesPainter, WithAWorkerThePartsArePaintedTogether) {
    std::atomic<int> pieces{0};
    auto paint = [&](float density, size_t piece) {
        ++pieces;
        int side = static_cast<int>(std::lround(density));
        return Textures::Painting{
            {"test-together" + std::to_string(piece), Image(side, side, Rgba{9, 9, 9, 255})}};
    };
    for (int i = 0; i < 2; ++i) Textures::add("test-together" + std::to_string(i), Image(40, 40), 40.f);
    Textures::setPainter(40.f, 2, paint);
    Textures::setPixelScale(2.f);
    Textures::finishPainting();
    EXPECT_EQ(pieces, 2);
    EXPECT_EQ(Textures::sprite("test-together0").pixelWidth, 80);
    EXPECT_EQ(Textures::sprite("test-together1").pixelWidth, 80);
    Textures::setPainter(40.f, nullptr);
    Textures::setPixelScale(1.f);
}

TEST(TexturesPainter, APaintingThatFailsIsTriedAgainAtTheNextRequest) {
    std::atomic<int> paintings{0};
    auto paint = [&paintings](float density) {
        if (++paintings == 1) throw std::runtime_error("out of memory");
        int side = static_cast<int>(std::lround(density));
        return Textures::Painting{{"test-retried", Image(side, side, Rgba{9, 9, 9, 255})}};
    };
    Textures::add("test-retried", Image(40, 40), 40.f);
    Textures::setPainter(40.f, paint);
    Textures::setPixelScale(2.f);
    Textures::finishPainting();
    EXPECT_EQ(Textures::sprite("test-retried").pixelWidth, 40);  // the old pictures stand
    Textures::setPixelScale(2.f);  // the same scale again: painted again, this time whole
    Textures::finishPainting();
    EXPECT_EQ(paintings, 2);
    EXPECT_EQ(Textures::sprite("test-retried").pixelWidth, 80);
    Textures::setPainter(40.f, nullptr);
    Textures::setPixelScale(1.f);
}

TEST_F(DrawTest, AHeadlessFrameHasAPixelScaleOfOne) {
    EXPECT_EQ(renderer.pixelScale(), 1.f);
}

TEST_F(DrawTest, ABorrowedPictureIsCopiedInWhenFirstUsedAndDrawsLikeAnyOther) {
    // 2 x 1 pixels at 1 pixel a unit; the caller's pixels change before first use and that is
    // what is drawn: nothing was copied at registration.
    static Rgba pixels[2] = {kBlue, kBlue};
    Sprite s = Textures::addBorrowed("test-borrowed", 2, 1, pixels, 1.f);
    EXPECT_EQ(s.pixelWidth, 2);
    EXPECT_NEAR(s.size.x, 2.f, 1e-6f);
    pixels[0] = pixels[1] = kGreen;
    GameObject& o = engine.createObject("borrowed");
    o.transform().setLocalScale({20.f, 20.f, 1.f});
    o.add<SpriteRenderer>(Textures::sprite("test-borrowed"));
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kGreen);
    ASSERT_NE(Textures::image("test-borrowed"), nullptr);
    EXPECT_EQ(Textures::image("test-borrowed")->pixel(1, 0), kGreen);
    EXPECT_THROW(Textures::addBorrowed("test-borrowed", 0, 1, pixels, 1.f), std::invalid_argument);
}

TEST_F(DrawTest, ABackdropDrawsTheCopyMadeAheadAtTheSizeItIsDrawnAt) {
    // A blue picture drawn over the whole 450 x 800 view, with a green copy already at 450 x 800
    // and a red one at another size: the green copy is what shows. Without a copy of the drawn
    // size, the picture itself is resampled and shows blue.
    static const std::vector<Rgba> blue(16, kBlue), green(450 * 800, kGreen), red(9, kRed);
    struct Case {
        bool withCopy;
        Rgba shown;
    } cases[] = {{true, kGreen}, {false, kBlue}};
    auto& quad = engine.createObject("Background").add<BackgroundQuad>();
    quad.texture = "test-ahead";
    quad.size = {11.25f, 20.f};
    for (const Case& c : cases) {
        Textures::releaseUploads(window.renderer());
        Textures::addBorrowed("test-ahead", 4, 4, blue.data(), 1.f, {.edgesBled = false, .opaque = true});
        EXPECT_TRUE(Textures::opaque("test-ahead"));
        Textures::addSizedCopy("test-ahead", 3, 3, red.data());
        if (c.withCopy) Textures::addSizedCopy("test-ahead", 450, 800, green.data());
        drawOneFrame();
        EXPECT_EQ(pixel(100, 100), c.shown) << c.withCopy;
        EXPECT_EQ(pixel(400, 700), c.shown) << c.withCopy;
    }
    EXPECT_THROW(Textures::addSizedCopy("test-no-such-picture", 3, 3, red.data()), MissingReferenceError);
}

TEST_F(DrawTest, APaintedPictureIsPaintedWhenFirstUsedAndOnlyOnce) {
    int paintings = 0;
    Sprite s = Textures::addPainted(
        "test-painted", 2, 1,
        [&paintings] {
            ++paintings;
            return Image(2, 1, kGreen);
        },
        1.f);
    EXPECT_EQ(s.pixelWidth, 2);
    EXPECT_NEAR(s.size.x, 2.f, 1e-6f);
    EXPECT_EQ(paintings, 0);
    GameObject& o = engine.createObject("painted");
    o.transform().setLocalScale({20.f, 20.f, 1.f});
    o.add<SpriteRenderer>(Textures::sprite("test-painted"));
    drawOneFrame();
    drawOneFrame();
    EXPECT_EQ(pixel(225, 400), kGreen);
    EXPECT_EQ(paintings, 1);

    // A painter that gives another size than was registered leaves the picture empty, and says so.
    platform::log::clear();
    Textures::addPainted(
        "test-misfit", 2, 1, [] { return Image(3, 1, kGreen); }, 1.f);
    ASSERT_NE(Textures::image("test-misfit"), nullptr);
    EXPECT_TRUE(Textures::image("test-misfit")->empty());
    ASSERT_FALSE(platform::log::lines().empty());
    EXPECT_NE(platform::log::lines().back().find("test-misfit"), std::string::npos);
    EXPECT_THROW(Textures::addPainted("test-painted", 2, 1, nullptr, 1.f), std::invalid_argument);
}

}  // namespace
