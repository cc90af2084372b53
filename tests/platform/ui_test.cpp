#include <SDL.h>
#include <SDL_image.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "platform/input/input.h"
#include "platform/ui/ui.h"
#include "support/engine_fixture.h"
#include "support/software_surface.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

// Applies the fed pointer at the start of each frame, as the window's input service does; it is
// registered before the interface so that the interface sees this frame's pointer.
struct PointerFeed : Subsystem {
    // Hands the engine its own address and withdraws it on destruction, so the engine must outlive
    // this object and the object must stay where it is.
    explicit PointerFeed(Engine& e) : engine(e) { engine.addSubsystem(this); }
    ~PointerFeed() override { engine.removeSubsystem(this); }
    void input() override { Input::get().beginFrame(); }
    Engine& engine;
};

// A software renderer drawing into an RGBA surface of the screen's size.
struct Surface {
    Surface() {
        // The screen size is read once, here, so a test that changes it has to do so before it
        // makes a Surface. In the RGBA32 format the bytes lie in the order R, G, B, A on every
        // platform.
        surf =
            SDL_CreateRGBSurfaceWithFormat(0, Screen::width(), Screen::height(), 32, SDL_PIXELFORMAT_RGBA32);
        ren = SDL_CreateSoftwareRenderer(surf);
        // Opaque black marks a pixel that nothing has drawn on; several tests rely on that.
        SDL_SetRenderDrawColor(ren, 0, 0, 0, 255);
        SDL_RenderClear(ren);
    }
    ~Surface() {
        // The order matters. Cached text textures belong to the renderer and would be left
        // dangling if it went first, and the renderer draws into the surface, so the surface goes
        // last.
        text::releaseTextures(ren);
        SDL_DestroyRenderer(ren);
        SDL_FreeSurface(surf);
    }
    // The pixel at a screen point (origin bottom-left, y up).
    SDL_Color at(int x, int y) const {
        // Surface rows run from the top, so y is flipped: on an 800-pixel screen y = 790 is row 9.
        // Rows are pitch bytes apart, pixels 4. The point is not range-checked.
        const uint8_t* p =
            static_cast<const uint8_t*>(surf->pixels) + (surf->h - 1 - y) * surf->pitch + x * 4;
        return {p[0], p[1], p[2], p[3]};
    }
    SDL_Surface* surf;
    SDL_Renderer* ren;
};

// Compares the colour channels only and ignores alpha; the tolerance absorbs rounding in tinting
// and blending.
bool near(SDL_Color c, int r, int g, int b, int tol = 3) {
    return std::abs(c.r - r) <= tol && std::abs(c.g - g) <= tol && std::abs(c.b - b) <= tol;
}

void expectRect(Rect r, Rect want) {
    EXPECT_NEAR(r.x, want.x, 1e-3f);
    EXPECT_NEAR(r.y, want.y, 1e-3f);
    EXPECT_NEAR(r.w, want.w, 1e-3f);
    EXPECT_NEAR(r.h, want.h, 1e-3f);
}

class UiToolkitTest : public EngineTest {
  protected:
    // Input, Screen and the drawers outlive a single test, so each test starts from a known state:
    // no pointer, the 450 x 800 reference size, where one unit is one pixel, and no custom
    // drawers.
    UiToolkitTest() {
        Input::get().reset();
        Screen::setSize(450, 800);
        setSpriteDrawer({});
        setRotatedSpriteDrawer({});
        setSpriteSizeQuery({});
    }
    ~UiToolkitTest() override {
        Input::get().reset();
        Screen::setSize(450, 800);
        // A drawer installed by a test may capture that test's locals by reference, so it must not
        // stay installed after the test.
        setSpriteDrawer({});
    }

    GameObject& canvas(const std::string& name = "Canvas") {
        GameObject& c = engine.createObject(name);
        c.add<Canvas>();
        return c;
    }
    // An interface object placed by anchor point, pivot and position, with a size.
    UiRect& node(const std::string& name, GameObject& parent, Vec2 anchor, Vec2 pos, Vec2 size,
                 Vec2 pivot = {0.5f, 0.5f}) {
        UiRect& r = engine.createObject(name, &parent).add<UiRect>();
        r.anchor(anchor).at(pos).size(size).pivotAt(pivot);
        return r;
    }
    // The position is the button's centre, measured from the parent's bottom-left corner: {60, 30}
    // covers x 10 to 110 and y 5 to 55. The listener keeps the clicks pointer, so the counter must
    // live as long as the button can be clicked.
    UiButton& button(const std::string& name, GameObject& parent, Vec2 pos, int* clicks) {
        UiRect& r = node(name, parent, {0.f, 0.f}, pos, {100.f, 50.f});
        r.gameObject().add<UiImage>();
        UiButton& b = r.gameObject().add<UiButton>();
        b.addClickListener([clicks] { ++*clicks; });
        return b;
    }
    // Input only records the press; the frame that follows delivers it to the interface. moveTo
    // and release work the same way.
    void press(Vec2 p) {
        Input::get().press(p);
        frames(1);
    }
    void moveTo(Vec2 p) {
        Input::get().move(p);
        frames(1);
    }
    void release() {
        Input::get().release();
        frames(1);
    }
    // Press and release fall in separate frames, so the interface sees the pointer held for one
    // frame.
    void tap(Vec2 p) {
        press(p);
        release();
    }

    // Members are built in the order of declaration, and that order decides which subsystem
    // registers first. Swapping these two would show the interface the pointer of the frame
    // before.
    PointerFeed feed{engine};
    UiSystem ui{engine};
};

TEST_F(UiToolkitTest, LayoutPlacesRectsFromAnchorsPivotAndPositionAndWritesThePivotPoint) {
    struct Case {
        const char* what;
        Vec2 anchorMin, anchorMax, pivot, pos, size;
        Rect want;
    };
    // For the top-right case the anchor (450, 800) plus the position gives (440, 780); that is the
    // rect's top-right pivot, so the corner is 80 left and 40 down, at (360, 740). Where the
    // anchors span an axis, the size is added to the span: the strip is 450 - 20 = 430 wide.
    const Case cases[] = {
        {"centred point", {.5f, .5f}, {.5f, .5f}, {.5f, .5f}, {0, 0}, {100, 50}, {175, 375, 100, 50}},
        {"top-right corner", {1, 1}, {1, 1}, {1, 1}, {-10, -20}, {80, 40}, {360, 740, 80, 40}},
        {"bottom strip", {0, 0}, {1, 0}, {.5f, 0}, {0, 10}, {-20, 60}, {10, 10, 430, 60}},
        {"full with margin", {0, 0}, {1, 1}, {.5f, .5f}, {0, 0}, {-10, -10}, {5, 5, 440, 790}},
    };
    GameObject& c = canvas();
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        UiRect& r = engine.createObject(k.what, &c).add<UiRect>();
        r.anchors(k.anchorMin, k.anchorMax).pivotAt(k.pivot).at(k.pos).size(k.size);
        layoutInterface();
        expectRect(r.screenRect(), k.want);
        // The transform holds the pivot point, not the rect's corner, so each case works it back
        // from the expected rect.
        Vec3 p = r.transform().position();
        EXPECT_NEAR(p.x, k.want.x + k.pivot.x * k.want.w, 1e-3f);
        EXPECT_NEAR(p.y, k.want.y + k.pivot.y * k.want.h, 1e-3f);
    }
}

TEST_F(UiToolkitTest, NestedRectsFollowTheirParentAndTheScreenSize) {
    GameObject& c = canvas();
    UiRect& panel = node("Panel", c, {0, 0}, {20, 30}, {200, 100}, {0, 0});
    // Pinned by its own top-right corner to the panel's, at (20 + 200, 30 + 100) = (220, 130),
    // which puts its bottom-left at (170, 110).
    UiRect& corner = node("Corner", panel.gameObject(), {1, 1}, {0, 0}, {50, 20}, {1, 1});
    UiRect& topRight = node("TopRight", c, {1, 1}, {-10, -20}, {80, 40}, {1, 1});
    layoutInterface();
    expectRect(panel.screenRect(), {20, 30, 200, 100});
    expectRect(corner.screenRect(), {170, 110, 50, 20});
    EXPECT_EQ(corner.transform().position().xy(), Vec2(220, 130));

    // Twice the reference size: every unit is two pixels.
    Screen::setSize(900, 1600);
    frames(1);
    EXPECT_FLOAT_EQ(uiScale(), 2.f);
    expectRect(panel.screenRect(), {40, 60, 400, 200});
    expectRect(corner.screenRect(), {340, 220, 100, 40});
    EXPECT_EQ(corner.transform().position().xy(), Vec2(440, 260));

    // A wider screen of the same height keeps the scale; the right-anchored rect moves right.
    Screen::setSize(900, 800);
    frames(1);
    EXPECT_FLOAT_EQ(uiScale(), 1.f);
    // The position counts from the right edge: 900 - 10 - 80 = 810. The panel hangs from the left
    // edge, so it and its corner are back at their first places.
    expectRect(topRight.screenRect(), {810, 740, 80, 40});
    expectRect(corner.screenRect(), {170, 110, 50, 20});
}

// A rectangle read after elements were enabled is laid out first, with every one of them: the
// rectangles placed after an element was enabled count, and so do the rows enabled after it.
TEST_F(UiToolkitTest, ARectReadAfterElementsAreEnabledIsLaidOutWithAllOfThem) {
    GameObject& c = canvas();
    UiRect& list = node("list", c, {0.5f, 0.5f}, {0, 0}, {200, 400});  // (125, 200) to (325, 600)
    list.gameObject().add<UiVerticalList>();
    UiRect& first = node("first", list.gameObject(), {0, 0}, {0, 0}, {10, 50});
    UiRect& second = node("second", list.gameObject(), {0, 0}, {0, 0}, {10, 60});
    expectRect(list.screenRect(), {125, 200, 200, 400});
    expectRect(second.screenRect(), {125, 490, 200, 60});
    EXPECT_EQ(first.transform().position().xy(), Vec2(225, 575));
}

TEST_F(UiToolkitTest, VerticalListStacksActiveRowsTopDown) {
    GameObject& c = canvas();
    UiRect& list = engine.createObject("list", &c).add<UiRect>();
    list.anchors({0, 0}, {1, 1}).size({-50, -100});  // (25, 50) to (425, 750)
    UiVerticalList& v = list.gameObject().add<UiVerticalList>();
    v.paddingTop = 10;
    v.paddingLeft = 5;
    v.paddingRight = 15;
    v.spacing = 4;
    UiRect& a = node("a", list.gameObject(), {0, 0}, {0, 0}, {10, 50});
    UiRect& hidden = node("hidden", list.gameObject(), {0, 0}, {0, 0}, {10, 300});
    hidden.gameObject().setActive(false);
    UiRect& b = node("b", list.gameObject(), {0, 0}, {0, 0}, {10, 60});
    layoutInterface();
    // The list's top is 750: less 10 padding and the row's 50 gives 690. The next row is 4 + 60
    // lower, at 626, so the inactive row takes neither its height nor a gap. The width is 400 - 5
    // - 15 = 380.
    expectRect(a.screenRect(), {30, 690, 380, 50});
    expectRect(b.screenRect(), {30, 626, 380, 60});
    EXPECT_EQ(b.transform().position().xy(), Vec2(220, 656));

    v.stretchWidth = false;
    layoutInterface();
    // Without stretching a row keeps its own width of 10 and is centred in the padded span: 30 +
    // (380 - 10) / 2 = 215.
    expectRect(a.screenRect(), {215, 690, 10, 50});
}

TEST_F(UiToolkitTest, AClickIsAPressAndAReleaseOnTheSameLiveInteractableButton) {
    struct Case {
        const char* what;
        std::function<void(UiButton&, GameObject& canvas)> setup;
        Vec2 pressAt, releaseAt;
        int clicks;
    };
    const Vec2 on{60, 30}, off{300, 300};
    auto nothing = [](UiButton&, GameObject&) {};
    // The setup runs before the press, so the last four cases test a button that already cannot
    // take clicks.
    const Case cases[] = {
        {"tap", nothing, on, on, 1},
        {"released elsewhere", nothing, on, off, 0},
        {"pressed elsewhere, released on it", nothing, off, on, 0},
        {"not interactable", [](UiButton& b, GameObject&) { b.interactable = false; }, on, on, 0},
        {"inactive object", [](UiButton& b, GameObject&) { b.gameObject().setActive(false); }, on, on, 0},
        {"inactive canvas", [](UiButton&, GameObject& c) { c.setActive(false); }, on, on, 0},
        {"button disabled", [](UiButton& b, GameObject&) { b.setEnabled(false); }, on, on, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        GameObject& c = canvas();
        int clicks = 0;
        UiButton& b = button("Start", c, {60, 30}, &clicks);
        k.setup(b, c);
        press(k.pressAt);
        // Pressing alone must not count, whatever the case: the click belongs to the release.
        EXPECT_EQ(clicks, 0);
        moveTo(k.releaseAt);
        release();
        EXPECT_EQ(clicks, k.clicks);
        // The old canvas has to be gone before the next case, or its button would still lie under
        // the same point.
        engine.destroy(c);
        frames(1);
    }
}

TEST_F(UiToolkitTest, HandlersRunInOrderAndAFailingOneDoesNotStopTheNext) {
    GameObject& c = canvas();
    int dummy = 0;
    // The helper's own listener is the first of four, which is why the recorded order starts at 2.
    UiButton& b = button("Start", c, {60, 30}, &dummy);
    std::vector<int> order;
    b.addClickListener([&] { order.push_back(2); });
    b.addClickListener([] { throw std::runtime_error("broken handler"); });
    b.addClickListener([&] { order.push_back(4); });
    tap({60, 30});
    EXPECT_EQ(dummy, 1);
    EXPECT_EQ(order, (std::vector<int>{2, 4}));
    // The exception is caught and counted by the engine once, while the listener after it still
    // runs.
    EXPECT_EQ(engine.errorCount(), 1u);
}

TEST_F(UiToolkitTest, TheTopmostObjectTakesThePointerAndLabelsPassItToTheirButton) {
    GameObject& c = canvas();
    int under = 0, over = 0;
    button("Under", c, {60, 30}, &under);
    // The buttons cover x 10 to 110 and 30 to 130, so a tap at x = 70 is inside both and the one
    // made later wins.
    UiButton& top = button("Over", c, {80, 30}, &over);  // a later sibling, overlapping
    tap({70, 30});
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);

    // A label with raycastTarget on the top button still clicks it.
    UiRect& label = node("Label", top.gameObject(), {.5f, .5f}, {0, 0}, {40, 20});
    // The label has no button of its own: it is hit first, and the click goes up to its parent's
    // button.
    label.gameObject().add<UiText>().raycastTarget = true;
    tap({80, 30});
    EXPECT_EQ(over, 2);

    // A panel image drawn over both blocks them.
    UiRect& panel = engine.createObject("Panel", &c).add<UiRect>();
    // Made after the buttons and stretched over the whole canvas, so it is the topmost object
    // wherever the tap lands, and it has no button to pass the click to.
    panel.stretch();
    panel.gameObject().add<UiImage>();
    tap({70, 30});
    // Both counters together stay at 2: the tap is swallowed, not handed down to what lies below.
    EXPECT_EQ(under + over, 2);
    panel.gameObject().get<UiImage>()->setEnabled(false);  // a hidden image does not block
    tap({70, 30});
    EXPECT_EQ(over, 3);
}

TEST_F(UiToolkitTest, CanvasesStackInTheOrderTheirObjectsWereMadeAndARemovedCanvasIsNoneAnyMore) {
    // Two canvases of the same sort order: the one on the later object is on top, even though the
    // earlier object took its Canvas last.
    GameObject& first = engine.createObject("First");
    GameObject& second = canvas("Second");
    first.add<Canvas>();
    int under = 0, over = 0;
    button("Under", first, {60, 30}, &under);
    button("Over", second, {60, 30}, &over);
    tap({60, 30});
    EXPECT_EQ(under, 0);
    EXPECT_EQ(over, 1);

    // Without its Canvas the later tree is no interface: the earlier one takes the pointer.
    engine.destroy(*second.get<Canvas>());
    frames(1);
    tap({60, 30});
    EXPECT_EQ(under, 1);
    EXPECT_EQ(over, 1);
    EXPECT_FALSE(interfaceCentreOf("Over"));
}

TEST_F(UiToolkitTest, ButtonLooksPressedWhileHeldAndGreyedWhenNotInteractable) {
    GameObject& c = canvas();
    int clicks = 0;
    UiButton& b = button("Start", c, {60, 30}, &clicks);
    // A default Color is the neutral tint, the one that leaves the picture as it is.
    EXPECT_EQ(b.stateTint(), Color{});
    press({60, 30});
    EXPECT_TRUE(b.pressed());
    EXPECT_EQ(b.stateTint(), b.pressedTint);
    moveTo({300, 300});
    // The pointer is still down here, but being held elsewhere is not enough to look pressed.
    EXPECT_FALSE(b.pressed());
    release();
    b.interactable = false;
    EXPECT_EQ(b.stateTint(), b.disabledTint);
}

// A button that takes no clicks, because it is not interactable or its button component is
// off, is drawn greyed: its picture and its label alike.
TEST_F(UiToolkitTest, AButtonThatTakesNoClicksIsDrawnGreyedWithItsLabel) {
    // Live is the control: the same pixels are measured at full brightness, so the greyed limits
    // have something to stand against.
    enum class Way { Live, NotInteractable, ComponentOff };
    for (Way way : {Way::Live, Way::NotInteractable, Way::ComponentOff}) {
        SCOPED_TRACE(static_cast<int>(way));
        GameObject& c = canvas();
        int clicks = 0;
        UiButton& b = button("Start", c, {225, 400}, &clicks);
        b.gameObject().get<UiRect>()->size({300, 80});
        // Picture and label are told apart by channel. The picture has only blue, so any red found
        // inside the button comes from the white label.
        b.gameObject().get<UiImage>()->color = {0.f, 0.f, 0.5f, 1.f};
        UiRect& label = node("Label", b.gameObject(), {.5f, .5f}, {0, 0}, {300, 80});
        UiText& t = label.gameObject().add<UiText>();
        t.text = "START";
        t.fontSize = 40;
        t.bold = true;
        t.color = {1.f, 1.f, 1.f, 1.f};
        if (way == Way::NotInteractable) b.interactable = false;
        if (way == Way::ComponentOff) b.setEnabled(false);
        EXPECT_EQ(b.stateTint(), way == Way::Live ? Color{} : b.disabledTint);

        Surface out;
        drawInterface(out.ren);
        // No frame has run since the button was made, so its rectangle is read after the drawing,
        // not before.
        Rect r = b.gameObject().get<UiRect>()->screenRect();
        // The picture, at its left end (away from the label); the label, the brightest red there
        // is (the picture has none).
        int picture = out.at(static_cast<int>(r.x) + 4, static_cast<int>(r.y + r.h * 0.5f)).b;
        int labelRed = 0;
        // Glyph edges blend with the picture behind them, so the brightest red over the whole
        // button is taken as the colour of a solid stroke.
        for (int y = static_cast<int>(r.y); y < static_cast<int>(r.y + r.h); ++y)
            for (int x = static_cast<int>(r.x); x < static_cast<int>(r.x + r.w); ++x)
                labelRed = std::max(labelRed, static_cast<int>(out.at(x, y).r));
        if (way == Way::Live) {
            // 0.5 * 255 = 127.5, so an untinted picture shows 128.
            EXPECT_NEAR(picture, 128, 2);
            EXPECT_GE(labelRed, 250);
        } else {
            EXPECT_LE(picture, 50);
            EXPECT_LE(labelRed, 100);
            EXPECT_GT(labelRed, 40);  // greyed, still readable
        }
        engine.destroy(c);
        frames(1);
    }
}

TEST_F(UiToolkitTest, SliderSetValueClampsAndNotifiesOnlyChanges) {
    GameObject& c = canvas();
    UiSlider& s = node("SliderSom", c, {.5f, .5f}, {0, 0}, {400, 40}).gameObject().add<UiSlider>();
    std::vector<float> seen;
    s.addValueChangedListener([&](float v) { seen.push_back(v); });
    struct Step {
        float set, value;
        bool notified;
    };
    // The value is clamped first and then compared: 1.5 becomes 1 and is reported, while 2 also
    // becomes 1, equals the current value and stays silent.
    const Step steps[] = {{0.3f, 0.3f, true}, {0.3f, 0.3f, false}, {1.5f, 1.f, true},
                          {2.f, 1.f, false},  {-0.2f, 0.f, true},  {0.f, 0.f, false}};
    for (const Step& k : steps) {
        SCOPED_TRACE(k.set);
        size_t before = seen.size();
        s.setValue(k.set);
        EXPECT_FLOAT_EQ(s.value(), k.value);
        // Fatal on purpose: the next check reads the last element, which does not exist if no
        // notification came.
        ASSERT_EQ(seen.size(), before + (k.notified ? 1 : 0));
        if (k.notified) {
            EXPECT_FLOAT_EQ(seen.back(), k.value);
        }
    }
}

TEST_F(UiToolkitTest, DraggingTheSliderNotifiesWhileDragging) {
    GameObject& c = canvas();
    // 400 x 40 from (25, 380): the 40 px handle's centre travels from x = 45 to x = 405.
    UiSlider& s = node("SliderFX", c, {.5f, .5f}, {0, 0}, {400, 40}).gameObject().add<UiSlider>();
    // Starts away from 0 without telling anyone, so that the press at the left end is a real
    // change and shows up in the list.
    s.setValueWithoutNotify(0.5f);
    std::vector<float> seen;
    s.addValueChangedListener([&](float v) { seen.push_back(v); });
    // A press moves the handle to the pointer at once, here to 0. The move to x = 135 then gives
    // (135 - 45) / 360 = 0.25, and x = 1000 is clamped to 1.
    press({45, 400});
    EXPECT_TRUE(s.dragging());
    moveTo({135, 400});
    moveTo({1000, 420});  // beyond the end, and off the slider: still dragging
    release();
    EXPECT_FALSE(s.dragging());
    // With the pointer up, passing over the middle must not add 0.5 to the list.
    moveTo({225, 400});
    EXPECT_EQ(seen, (std::vector<float>{0.f, 0.25f, 1.f}));
    EXPECT_FLOAT_EQ(s.value(), 1.f);
    Rect h = s.handleRect();
    EXPECT_NEAR(h.x + h.w / 2, 405.f, 1e-3f);

    s.interactable = false;
    // On a live slider this press would set 0, so an unchanged 1 shows that it was ignored.
    press({45, 400});
    release();
    EXPECT_FLOAT_EQ(s.value(), 1.f);
}

TEST_F(UiToolkitTest, ImageFillAmountIsClamped) {
    // This image has neither a canvas nor a rect: the fill is a plain value that can be set before
    // the object is placed.
    UiImage& img = engine.createObject("Hp").add<UiImage>();
    EXPECT_FLOAT_EQ(img.fillAmount(), 1.f);
    struct Case {
        float set, want;
    };
    for (Case k : {Case{1.5f, 1.f}, Case{-0.2f, 0.f}, Case{0.75f, 0.75f}}) {
        img.setFillAmount(k.set);
        EXPECT_FLOAT_EQ(img.fillAmount(), k.want) << k.set;
    }
}

TEST_F(UiToolkitTest, InterfaceCentreOfFindsActiveInterfaceObjectsOnly) {
    GameObject& c = canvas();
    // The pivot lands at (450 - 20, 20) = (430, 20) and the rect covers x 370 to 430 and y 20 to
    // 60, so its centre is (400, 40).
    node("Special", c, {1, 0}, {-20, 20}, {60, 40}, {1, 0});  // pivot bottom-right: centre differs
    engine.createObject("Loose");                             // not an interface object
    node("Hidden", c, {0, 0}, {0, 0}, {10, 10}).gameObject().setActive(false);
    GameObject& other = canvas("Other");
    node("InOther", other, {0, 0}, {0, 0}, {10, 10});
    other.setActive(false);

    auto centre = interfaceCentreOf("Special");
    ASSERT_TRUE(centre);
    EXPECT_EQ(*centre, Vec2(400, 40));
    EXPECT_FALSE(interfaceCentreOf("Loose"));
    // One object is inactive itself, the next only through its canvas; either is enough to be left
    // out.
    EXPECT_FALSE(interfaceCentreOf("Hidden"));
    EXPECT_FALSE(interfaceCentreOf("InOther"));
    EXPECT_FALSE(interfaceCentreOf("Nothing"));
}

// The sizes of a style share one open font: taking turns, each size draws as it did the first time.
TEST_F(UiToolkitTest, TextSizesTakingTurnsDrawAlike) {
    auto pixels = [](int size, bool bold) {
        text::Style style;
        style.pixelSize = size;
        style.bold = bold;
        SDL_Surface* s = text::renderSurface("Wing 42", style);
        EXPECT_NE(s, nullptr);
        if (!s) return std::make_pair(0, std::vector<uint8_t>{});
        SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(s);
        std::vector<uint8_t> bytes;
        for (int y = 0; y < rgba->h; ++y) {
            const auto* row = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch;
            bytes.insert(bytes.end(), row, row + rgba->w * 4);
        }
        int h = rgba->h;
        SDL_FreeSurface(rgba);
        return std::make_pair(h, bytes);
    };
    auto small = pixels(16, false), boldSmall = pixels(16, true);
    auto large = pixels(48, false);
    EXPECT_GT(large.first, small.first * 2);
    EXPECT_EQ(pixels(16, false), small);
    EXPECT_EQ(pixels(16, true), boldSmall);
    EXPECT_NE(boldSmall.second, small.second);
    EXPECT_EQ(text::font(16, false), text::font(48, false));
}

// A drawn line's capitals start at the y asked for and it stands where its anchor says.
TEST_F(UiToolkitTest, DrawnLinesPutTheirCapitalsWhereAsked) {
    text::Style style;
    style.pixelSize = 40;
    style.bold = true;
    const int capitals = text::capHeight(style);
    ASSERT_GT(capitals, 20);
    EXPECT_GT(text::capTopOffset(style), 0);
    struct Case {
        text::Align anchor;
        int left, right;  // where the line must lie, in drawing pixels
    } cases[] = {{text::Align::Left, 100, 200}, {text::Align::Center, 45, 155}, {text::Align::Right, 0, 100}};
    for (const Case& c : cases) {
        Surface out;
        text::Rendered r = text::drawLine(out.ren, "HIH", style, 100.f, 50.f, c.anchor);
        ASSERT_NE(r.texture, nullptr);
        SDL_RenderPresent(out.ren);
        // Rows and columns holding a lit pixel; drawing y runs down from the top.
        int top = -1, bottom = -1, left = -1, right = -1;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 400; ++x)
                if (out.at(x, Screen::height() - 1 - y).r > 128) {
                    if (top < 0) top = y;
                    bottom = y;
                    left = left < 0 ? x : std::min(left, x);
                    right = std::max(right, x);
                }
        EXPECT_EQ(top, 50) << static_cast<int>(c.anchor);
        EXPECT_NEAR(bottom - top + 1, capitals, 1) << static_cast<int>(c.anchor);
        EXPECT_GE(left, std::max(0, c.left)) << static_cast<int>(c.anchor);
        EXPECT_LE(right, c.right) << static_cast<int>(c.anchor);
        EXPECT_GT(right - left, r.w / 2) << static_cast<int>(c.anchor);
    }
}

TEST_F(UiToolkitTest, TextRendersInItsColour) {
    text::Style style;
    style.pixelSize = 32;
    style.color = {1.f, 0.5f, 0.f, 1.f};
    SDL_Surface* s = text::renderSurface("Score 120", style);
    ASSERT_NE(s, nullptr);
    EXPECT_GT(s->w, 60);
    EXPECT_GT(s->h, 20);
    // The conversion makes a new surface with a known byte order, so the pixels can be read as R,
    // G, B, A; both surfaces have to be freed.
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(s, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(s);
    int solid = 0;
    for (int y = 0; y < rgba->h; ++y)
        for (int x = 0; x < rgba->w; ++x) {
            const uint8_t* p = static_cast<const uint8_t*>(rgba->pixels) + y * rgba->pitch + x * 4;
            // Only fully opaque pixels must have the exact colour, with 0.5 shown as 128; smoothed
            // edges have a lower alpha and are skipped.
            if (p[3] == 255) {
                ++solid;
                EXPECT_TRUE(p[0] == 255 && p[1] == 128 && p[2] == 0) << x << "," << y;
            }
        }
    SDL_FreeSurface(rgba);
    // Without this count an empty picture would pass the colour check above.
    EXPECT_GT(solid, 50);

    // Drawn through the interface: inside its rectangle, in its colour, and cached once.
    GameObject& c = canvas();
    UiText& t = node("Score", c, {0, 0}, {0, 0}, {200, 60}, {0, 0}).gameObject().add<UiText>();
    t.text = "Score 120";
    t.color = {0.f, 1.f, 0.f, 1.f};
    Surface out;
    drawInterface(out.ren);
    // Taken after the first drawing, which fills the cache; an unchanged text must not add an
    // entry when drawn again.
    size_t cached = text::cachedCount();
    drawInterface(out.ren);
    EXPECT_EQ(text::cachedCount(), cached);
    int green = 0, outside = 0;
    // The scan covers 250 x 100 pixels, more than the 200 x 60 rectangle, so that text spilling
    // out at the top or right is noticed.
    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 250; ++x) {
            SDL_Color px = out.at(x, y);
            if (px.r == 0 && px.g == 0 && px.b == 0) continue;
            if (x < 200 && y < 60)
                green += near(px, 0, 255, 0) ? 1 : 0;
            else
                ++outside;
        }
    EXPECT_GT(green, 50);
    EXPECT_EQ(outside, 0);
}

TEST_F(UiToolkitTest, SpritesGoToTheDrawerWithAFlippedRectAndTheFill) {
    struct Call {
        std::string key;
        SDL_Rect dst;
        Color tint;
        float fill;
    };
    std::vector<Call> calls;
    // The drawer only records its arguments. It holds calls by reference, and the fixture's
    // destructor removes it.
    setSpriteDrawer([&](SDL_Renderer*, const std::string& key, SDL_Rect dst, Color tint, float fill) {
        calls.push_back({key, dst, tint, fill});
    });
    GameObject& c = canvas();
    UiRect& bar = node("Hp", c, {0, 1}, {10, -10}, {200, 20}, {0, 1});  // top-left corner
    UiImage& img = bar.gameObject().add<UiImage>();
    img.sprite = "barFill";
    img.color = {1.f, 0.f, 0.f, 1.f};
    img.setFillAmount(0.75f);
    UiRect& off = node("BaseHp", c, {0, 0}, {0, 0}, {10, 10});
    UiImage& hidden = off.gameObject().add<UiImage>();
    hidden.sprite = "barFrame";
    // A disabled image must not reach the drawer at all, hence the single call expected below.
    hidden.setEnabled(false);
    Surface out;
    drawInterface(out.ren);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].key, "barFill");
    EXPECT_EQ(calls[0].dst.x, 10);
    // In upward coordinates the bar covers y 770 to 790; its top edge is 800 - 790 = 10 rows from
    // the top.
    EXPECT_EQ(calls[0].dst.y, 10);  // SDL rows count from the top
    // The full width, not 150: the fill is passed on separately, and cutting the picture is left
    // to the drawer.
    EXPECT_EQ(calls[0].dst.w, 200);
    EXPECT_EQ(calls[0].dst.h, 20);
    EXPECT_EQ(calls[0].tint, img.color);
    EXPECT_FLOAT_EQ(calls[0].fill, 0.75f);
}

TEST_F(UiToolkitTest, TextureSpritesDrawTheirFilledPartTinted) {
    Surface out;
    // White, so that the tint shows unchanged in the result.
    SDL_Surface* white = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_FillRect(white, nullptr, SDL_MapRGBA(white->format, 255, 255, 255, 255));
    SDL_Texture* tex = SDL_CreateTextureFromSurface(out.ren, white);
    // The texture has its own copy of the pixels, so the surface can go before anything is drawn.
    SDL_FreeSurface(white);
    // 100 x 20 px at the top-left corner of the screen, filled to 0.4, tinted orange.
    drawTextureSprite(out.ren, tex, {0, 0, 100, 20}, {1.f, 0.5f, 0.f, 1.f}, 0.4f);
    SDL_DestroyTexture(tex);
    // A fill of 0.4 covers 40 of the 100 pixels, so x = 38 is orange and x = 42 still black. Going
    // down, y = 781 is row 18, inside the 20 rows, and y = 778 is row 21, just below them.
    EXPECT_TRUE(near(out.at(20, 790), 255, 128, 0));
    EXPECT_TRUE(near(out.at(38, 781), 255, 128, 0));
    EXPECT_TRUE(near(out.at(42, 790), 0, 0, 0));
    EXPECT_TRUE(near(out.at(20, 778), 0, 0, 0));
}

// Draws a small screen at half the reference size and writes it as a PNG.
TEST_F(UiToolkitTest, DrawsATestCanvas) {
    // Set before anything is placed or drawn. All sizes below are in reference units and come out
    // halved, so the panel's margin of 20 is 10 pixels.
    Screen::setSize(225, 400);
    GameObject& c = canvas();
    UiRect& bg = engine.createObject("Panel", &c).add<UiRect>();
    bg.stretch(20);
    bg.gameObject().add<UiImage>().color = {0.1f, 0.12f, 0.25f, 1.f};

    UiRect& frame = node("BaseHp", c, {.5f, 1}, {0, -60}, {300, 30});
    frame.gameObject().add<UiImage>().color = {0.35f, 0.35f, 0.35f, 1.f};
    // Hangs from the frame's left middle by its own left middle and has the same size, so it
    // covers the frame exactly and a partial fill uncovers the frame on the right.
    UiRect& hp = node("Hp", frame.gameObject(), {0, .5f}, {0, 0}, {300, 30}, {0, .5f});
    UiImage& fill = hp.gameObject().add<UiImage>();
    fill.color = {0.9f, 0.1f, 0.1f, 1.f};
    fill.setFillAmount(0.75f);

    UiRect& title = node("Title", c, {.5f, 1}, {0, -140}, {400, 60});
    UiText& t = title.gameObject().add<UiText>();
    t.text = "ASTROWING";
    t.fontSize = 48;
    t.bold = true;
    t.color = {1.f, 0.85f, 0.2f, 1.f};

    int clicks = 0;
    UiButton& start = button("Start", c, {225, 400}, &clicks);
    start.gameObject().get<UiRect>()->size({220, 70});
    start.gameObject().get<UiImage>()->color = {0.2f, 0.6f, 0.3f, 1.f};
    UiRect& label = node("Label", start.gameObject(), {.5f, .5f}, {0, 0}, {220, 70});
    UiText& lt = label.gameObject().add<UiText>();
    lt.text = "Start";
    lt.fontSize = 32;

    UiRect& sr = node("SliderSom", c, {.5f, 0}, {0, 160}, {340, 40});
    sr.gameObject().add<UiSlider>().setValueWithoutNotify(0.6f);

    Surface out;
    drawInterface(out.ren);
    TempDir dir;
    // IMG_SavePNG returns 0 on success. The file is not read back; the checks below read the
    // surface it was written from.
    ASSERT_EQ(IMG_SavePNG(out.surf, dir.file("canvas.png").c_str()), 0) << IMG_GetError();

    // At half scale the bar is 150 x 15 px, centred, 30 px below the top: the fill covers its
    // left three quarters and the frame shows to its right.
    EXPECT_TRUE(near(out.at(50, 370), 230, 26, 26));  // fill
    EXPECT_TRUE(near(out.at(170, 370), 89, 89, 89));  // frame
    // The button is 110 x 35 pixels around (112.5, 200), so it starts at (57.5, 182.5), and this
    // point lies just inside its lower left corner.
    EXPECT_TRUE(near(out.at(65, 190), 51, 153, 77));  // button, away from its label
    EXPECT_TRUE(near(out.at(5, 5), 0, 0, 0));         // outside the panel
    EXPECT_TRUE(near(out.at(30, 30), 26, 31, 64));    // panel
    // Slider of 170 x 20 px from x = 27.5 at 0.6: its 20 px handle is centred at
    // x = 27.5 + 10 + 0.6 * 150.
    EXPECT_TRUE(near(out.at(127, 80), 255, 255, 255));
}

// In a window of another shape than the screen, a plain colour over the whole screen (a paused
// game's shade) shades the bars round it too; a smaller one stays inside the screen.
TEST_F(UiToolkitTest, AShadeOverTheWholeScreenShadesTheBarsToo) {
    SoftwareSurface wide(600, 800);  // bars of 75 pixels left and right of the 450 x 800 screen
    ASSERT_TRUE(wide.ready()) << SDL_GetError();
    ASSERT_EQ(SDL_RenderSetLogicalSize(wide.renderer, 450, 800), 0) << SDL_GetError();
    GameObject& c = canvas();
    UiRect& shade = node("Shade", c, {0.5f, 0.5f}, {0, 0}, {0, 0});
    shade.stretch();
    shade.gameObject().add<UiImage>().color = {0.f, 1.f, 0.f, 1.f};
    UiRect& box = node("Box", c, {0.5f, 0.5f}, {0, 0}, {200, 200});
    box.gameObject().add<UiImage>().color = {1.f, 0.f, 0.f, 1.f};
    drawInterface(wide.renderer);
    const std::array<int, 3> green{0, 255, 0}, red{255, 0, 0};
    for (int x : {0, 74, 75, 200, 524, 525, 599}) EXPECT_EQ(wide.pixel(x, 100), green) << x;
    // The box, in the middle of the screen: from 125 to 325 of it, 200 to 400 of the target.
    EXPECT_EQ(wide.pixel(198, 400), green);
    EXPECT_EQ(wide.pixel(202, 400), red);
    EXPECT_EQ(wide.pixel(398, 400), red);
    EXPECT_EQ(wide.pixel(402, 400), green);
    text::releaseTextures(wide.renderer);
}

#ifndef __EMSCRIPTEN__
// A screen's worth of new lines is rendered ahead while the world is drawn, and the interface then
// draws exactly what it draws without them; a few new lines are rendered where they are drawn.
TEST_F(UiToolkitTest, TextRenderedAheadDrawsAsItWouldHaveAndOnlyForAScreensWorth) {
    struct Case {
        int lines;
        size_t ahead;
    };
    for (const Case k : {Case{5, 5}, Case{3, 0}}) {
        SCOPED_TRACE(k.lines);
        GameObject& c = canvas();
        for (int i = 0; i < k.lines; ++i) {
            UiText& t = node("Line" + std::to_string(i), c, {0, 0}, {10.f, 60.f * static_cast<float>(i)},
                             {400, 50}, {0, 0})
                            .gameObject()
                            .add<UiText>();
            t.text = "LINE " + std::to_string(i) + " of " + std::to_string(k.lines);
            t.fontSize = 20.f + 6.f * static_cast<float>(i);
            t.bold = i % 2 == 1;
        }
        auto draw = [](bool ahead) {
            Surface out;
            if (ahead) prepareInterfaceText(out.ren);
            const size_t renderedAhead = text::renderedAheadCount();
            drawInterface(out.ren);
            EXPECT_EQ(text::renderedAheadCount(), 0u) << "every line rendered ahead is drawn";
            const auto* px = static_cast<const uint8_t*>(out.surf->pixels);
            return std::make_pair(renderedAhead,
                                  std::vector<uint8_t>(px, px + out.surf->pitch * out.surf->h));
        };
        const auto ahead = draw(true), where = draw(false);
        EXPECT_EQ(ahead.first, k.ahead);
        EXPECT_EQ(where.first, 0u);
        EXPECT_TRUE(ahead.second == where.second) << "the frames differ";
        c.setActive(false);
    }
}
#endif

}  // namespace

// ---- the keys' focus ----------------------------------------------------------------------

class UiKeysTest : public UiToolkitTest {
  protected:
    void key(Key k) {
        Input::get().key(k, true);
        Input::get().key(k, false);
        frames(2);
    }
    void pad(PadButton b) {
        Input::get().padConnect(true);
        Input::get().padButton(b, true);
        Input::get().padButton(b, false);
        frames(2);
    }
    std::string focused() const {
        Component* c = focusedInterfaceElement();
        return c ? c->gameObject().name() : "";
    }
    // A 2 x 2 grid, top row first in the hierarchy: TL TR / BL BR.
    GameObject& grid() {
        GameObject& c = canvas();
        button("TL", c, {50, 400}, &clicks);
        button("TR", c, {250, 400}, &clicks);
        button("BL", c, {50, 200}, &clicks);
        button("BR", c, {250, 200}, &clicks);
        frames(1);
        return c;
    }
    int clicks = 0;
};

TEST_F(UiKeysTest, ArrowsAndTheDpadMoveToTheNearestButtonThatWayTabCyclesInOrder) {
    grid();
    EXPECT_EQ(focused(), "TL");  // the first in reach, not yet shown
    EXPECT_FALSE(interfaceFocusShown());
    key(Key::Right);  // the first press only shows the ring
    EXPECT_TRUE(interfaceFocusShown());
    EXPECT_EQ(focused(), "TL");
    struct Step {
        std::function<void()> press;
        const char* then;
    };
    const Step steps[] = {
        {[&] { key(Key::Right); }, "TR"},
        {[&] { key(Key::Right); }, "TR"},  // nothing further right: the focus stays
        {[&] { key(Key::Down); }, "BR"},
        {[&] { pad(PadButton::DpadLeft); }, "BL"},
        {[&] { pad(PadButton::DpadUp); }, "TL"},
        {[&] { key(Key::Tab); }, "TR"},
        {[&] { key(Key::Tab); }, "BL"},
        {[&] { key(Key::Tab); }, "BR"},
        {[&] { key(Key::Tab); }, "TL"},  // wraps
        {[&] {
             Input::get().key(Key::Shift, true);
             key(Key::Tab);
             Input::get().key(Key::Shift, false);
         },
         "BR"},  // Shift-Tab goes back, wrapping
    };
    for (const Step& s : steps) {
        s.press();
        EXPECT_EQ(focused(), s.then);
    }
    EXPECT_EQ(clicks, 0);
    key(Key::Enter);
    pad(PadButton::A);
    EXPECT_EQ(clicks, 2);
}

TEST_F(UiKeysTest, TheReachIsTheTopmostOpenModalElseTheTopmostCanvasThatTakesKeys) {
    GameObject& low = grid();
    GameObject& top = canvas("Top");
    top.require<Canvas>().sortOrder = 5;
    int topClicks = 0;
    button("Above", top, {50, 600}, &topClicks);
    // Out of reach: off the screen, not interactable, inactive.
    button("Off", top, {600, 600}, &topClicks);
    button("Grey", top, {50, 100}, &topClicks).interactable = false;
    button("Gone", top, {250, 100}, &topClicks).gameObject().setActive(false);
    frames(1);
    EXPECT_EQ(focused(), "Above");
    key(Key::Down), key(Key::Down), key(Key::Tab), key(Key::Right);
    EXPECT_EQ(focused(), "Above");

    top.require<Canvas>().keyNavigation = false;  // a display over play: its keys steer
    frames(1);
    EXPECT_EQ(focused(), "TL");
    EXPECT_TRUE(interfaceTakesKeys());

    // A modal under the lower canvas holds the focus, wherever it sits in the order.
    GameObject& dialog = engine.createObject("Dialog", &low);
    dialog.add<UiRect>().stretch();
    dialog.add<UiModal>();
    int yes = 0;
    button("Yes", dialog, {50, 700}, &yes);
    button("No", dialog, {250, 700}, &yes);
    frames(1);
    EXPECT_EQ(focused(), "Yes");
    key(Key::Down);
    key(Key::Tab), key(Key::Tab);
    EXPECT_EQ(focused(), "Yes");
    key(Key::Right);
    EXPECT_EQ(focused(), "No");
    dialog.setActive(false);
    frames(1);
    EXPECT_EQ(focused(), "TL");

    low.require<Canvas>().keyNavigation = false;
    frames(1);
    EXPECT_EQ(focusedInterfaceElement(), nullptr);
    EXPECT_FALSE(interfaceTakesKeys());
}

TEST_F(UiKeysTest, LeftAndRightStepAFocusedSliderAndTheBackKeyPressesTheBackButton) {
    GameObject& c = canvas();
    UiSlider& s = node("Volume", c, {0.f, 0.f}, {200, 500}, {200.f, 30.f}).gameObject().add<UiSlider>();
    s.setValueWithoutNotify(0.5f);
    std::vector<float> told;
    s.addValueChangedListener([&](float v) { told.push_back(v); });
    int backs = 0, bar = 0;
    UiButton& back = button("Back", c, {200, 100}, &backs);
    back.backButton = true;
    key(Key::Down);  // shows the focus on the slider
    key(Key::Right), key(Key::Right), pad(PadButton::DpadLeft);
    ASSERT_EQ(told.size(), 3u);
    EXPECT_NEAR(told[0], 0.55f, 1e-6f);
    EXPECT_NEAR(told[1], 0.6f, 1e-6f);
    EXPECT_NEAR(told[2], 0.55f, 1e-6f);
    EXPECT_EQ(focused(), "Volume");
    // At its end, left goes on to what lies left of it.
    int beside = 0;
    button("Switch", c, {40, 490}, &beside);
    s.setValueWithoutNotify(0.05f);
    key(Key::Left);
    EXPECT_EQ(s.value(), 0.f);
    EXPECT_EQ(focused(), "Volume");
    key(Key::Left);
    EXPECT_EQ(focused(), "Switch");
    pad(PadButton::RightShoulder);  // the shoulders step as Tab does: Switch is the last, so on wraps
    EXPECT_EQ(focused(), "Volume");
    pad(PadButton::LeftShoulder);
    EXPECT_EQ(focused(), "Switch");
    key(Key::Right);
    EXPECT_EQ(focused(), "Volume");
    told.clear();

    Input::get().pressBack();
    frames(1);
    key(Key::Escape);
    pad(PadButton::B);
    EXPECT_EQ(backs, 3);

    // A back button tied to a bar closes it only while the bar shows.
    back.backButton = false;
    GameObject& barObject = node("Bar", c, {0.f, 0.f}, {0, 0}, {10.f, 10.f}).gameObject();
    UiButton& opener = button("Opener", c, {300, 300}, &bar);
    opener.backButton = true;
    opener.backWhileActive = &barObject;
    barObject.setActive(false);
    key(Key::Escape);
    EXPECT_EQ(bar, 0);
    barObject.setActive(true);
    key(Key::Escape);
    EXPECT_EQ(bar, 1);
}

TEST_F(UiKeysTest, TheRingShowsFromAKeyUntilThePointerMovesAndIsDrawnRoundTheElement) {
    GameObject& c = canvas();
    UiButton& b = button("Start", c, {100, 300}, &clicks);
    b.gameObject().require<UiImage>().color = {0.2f, 0.2f, 0.8f, 1.f};
    frames(1);
    Rect r = b.gameObject().require<UiRect>().screenRect();
    Rect ring = focusRingRect(r);
    auto ringPixel = [&](const Surface& s) {
        return s.at(static_cast<int>(r.x + r.w * 0.5f), static_cast<int>(ring.y + ring.h - 4));
    };
    {
        Surface hidden;
        drawInterface(hidden.ren);
        EXPECT_TRUE(near(ringPixel(hidden), 0, 0, 0)) << "no ring before a key";
    }
    key(Key::Down);
    ASSERT_TRUE(interfaceFocusShown());
    {
        Surface shown;
        drawInterface(shown.ren);
        EXPECT_TRUE(near(ringPixel(shown), 255, 204, 38, 8));
        // The button itself is drawn as before inside the ring.
        EXPECT_TRUE(near(shown.at(static_cast<int>(r.x + r.w * 0.5f), static_cast<int>(r.y + r.h * 0.5f)), 51,
                         51, 204));
    }
    // A card over the whole screen is ringed at the screen's edges.
    Rect whole = focusRingRect({0.f, 0.f, 450.f, 800.f});
    EXPECT_EQ(whole.x, 0.f);
    EXPECT_EQ(whole.y, 0.f);
    EXPECT_EQ(whole.w, 450.f);
    EXPECT_EQ(whole.h, 800.f);
    Input::get().hover({10, 10});
    frames(1);
    EXPECT_FALSE(interfaceFocusShown());
    key(Key::Enter);  // shows it again, pressing nothing
    EXPECT_EQ(clicks, 0);
    tap({150, 325});  // a tap hides it and clicks as ever
    EXPECT_EQ(clicks, 1);
    EXPECT_FALSE(interfaceFocusShown());
}
