/*
 * Builds the help card that lists the touch, keyboard and gamepad controls, together with the
 * button that opens it. The small helpers each return or add object definitions, and controlsCard
 * places them in a box by fixed offsets from its centre, y upwards. The card starts hidden, and
 * its active flag is the only record of whether it is open. Closing is wired inside the card
 * itself, while opening needs bindControlsCard to be called on a built object that holds both the
 * card and the button.
 */
#include "scenes/controls_card.h"

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "scenes/scene_kit.h"

namespace aw {

using platform::Color;
using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kHeading{0.55f, 0.9f, 1.f, 1.f};
constexpr Color kLabel{0.92f, 0.95f, 1.f, 1.f};
constexpr Color kGold{1.f, 0.85f, 0.3f, 1.f};
constexpr float kCap = 40.f;  // a letter's cap, in interface units

// A key cap with its letters; wide caps for words.
ObjectDef cap(const std::string& letters, Vec2 at, bool wide = false) {
    // A wide cap is 2.4 caps across, 96 by 40 units.
    Vec2 size = wide ? Vec2{kCap * 2.4f, kCap} : Vec2{kCap, kCap};
    ObjectDef c = kit::image("Cap " + letters, wide ? "keyCapWide" : "keyCap", kCentre, at, size);
    c.with([](GameObject& o) { o.require<platform::UiImage>().raycastTarget = false; });
    // size() counts bytes, so a UTF-8 arrow, three bytes long, gets the 15 unit text just as "ESC"
    // does; only single letters such as "W" get 19.
    c.child(kit::text("CapLabel", letters, kCentre, {0.f, 2.f}, size,
                      wide || letters.size() > 1 ? 15.f : 19.f, kLabel)
                .with([](GameObject& o) { o.require<platform::UiText>().bold = true; }));
    return c;
}

// Four caps as the arrows sit: one up, three in the row below, round `centre`.
void cluster(ObjectDef& into, Vec2 centre, const char* up, const char* left, const char* down,
             const char* right) {
    // Caps sit 46 apart, leaving a gap of 6. Round {-140, 95} the upper cap is centred at y 118,
    // the lower row at y 72, and the row's centres run from x -186 to -94.
    const float step = kCap + 6.f;
    into.child(cap(up, {centre.x, centre.y + step * 0.5f}));
    into.child(cap(left, {centre.x - step, centre.y - step * 0.5f}));
    into.child(cap(down, {centre.x, centre.y - step * 0.5f}));
    into.child(cap(right, {centre.x + step, centre.y - step * 0.5f}));
}

// `at` is the middle of the text's box, but the text is left-aligned, so it begins at at.x - width
// / 2: at x 70 with width 200 it starts at -30. Changing the width therefore also moves the start
// of the text.
ObjectDef label(const std::string& name, const std::string& value, Vec2 at, float width, float size = 17.f,
                Color color = kLabel) {
    return kit::text(name, value, kCentre, at, {width, 26.f}, size, color).with([](GameObject& o) {
        o.require<platform::UiText>().align = platform::UiTextAlign::Left;
    });
}

ObjectDef heading(const std::string& value, float y) {
    return kit::text("Heading " + value, value, kCentre, {0.f, y}, {380.f, 28.f}, 19.f, kHeading)
        .with([](GameObject& o) { o.require<platform::UiText>().bold = true; });
}

// With the aspect preserved, `size` is the room the picture may fill, not necessarily its drawn
// shape.
ObjectDef picture(const std::string& name, const std::string& sprite, Vec2 at, Vec2 size) {
    return kit::image(name, sprite, kCentre, at, size).with([](GameObject& o) {
        auto& img = o.require<platform::UiImage>();
        img.preserveAspect = true;
        img.raycastTarget = false;
    });
}

}  // namespace

ObjectDef controlsButton(Vec2 anchor, Vec2 offset, float size) {
    return kit::button(controls::kButton, "controlsButton", "", anchor, offset, {size, size});
}

ObjectDef controlsCard() {
    // A dim over the screen that takes the pointer, so that nothing under it is pressed.
    ObjectDef card =
        kit::image(controls::kCard, "", kCentre, {}, {450.f, 800.f}, {0.01f, 0.01f, 0.05f, 0.9f});
    card.with([](GameObject& o) {
        o.require<platform::UiRect>().stretch();
        o.add<platform::UiModal>();
    });
    card.inactive();
    // Offsets below are from the box's centre, so content must stay within 215 units to either
    // side and 385 up or down.
    ObjectDef box = kit::image("ControlsBox", "", kCentre, {}, {430.f, 770.f}, {0.04f, 0.06f, 0.16f, 0.96f});
    box.child(kit::text("ControlsTitle", "CONTROLS", kCentre, {0.f, 345.f}, {380.f, 50.f}, 34.f, kHeading)
                  .with([](GameObject& o) { o.require<platform::UiText>().bold = true; }));

    // Touch, or the mouse's left button on a desktop.
    box.child(heading("TOUCH OR MOUSE", 292.f));
    box.child(picture("FingerDrag", "fingerDrag", {-120.f, 222.f}, {130.f, 110.f}));
    box.child(label("DragText", "DRAG ANYWHERE TO FLY", {70.f, 240.f}, 200.f));
    box.child(label("LaserTapText", "TAP THE LASER TO FIRE", {70.f, 208.f}, 200.f));

    // The keyboard.
    box.child(heading("KEYBOARD", 148.f));
    cluster(box, {-140.f, 95.f}, "\u2191", "\u2190", "\u2193", "\u2192");
    box.child(label("OrText", "OR", {-35.f, 95.f}, 40.f, 15.f, kGold));
    // The right-hand cap ends at x 111 (45 + 46 + 20), and the "MOVE" text starts at 120, so
    // moving or widening one means checking the other.
    cluster(box, {45.f, 95.f}, "W", "A", "S", "D");
    box.child(label("MoveText", "MOVE", {160.f, 95.f}, 80.f, 17.f, kGold));
    box.child(cap("SPACE", {-140.f, 25.f}, true));
    box.child(cap("ENTER", {-30.f, 25.f}, true));
    box.child(label("LaserText", "LASER", {110.f, 25.f}, 160.f, 17.f, kGold));
    box.child(cap("ESC", {-163.f, -25.f}));
    box.child(cap("P", {-117.f, -25.f}));
    box.child(label("PauseText", "PAUSE, BACK", {40.f, -25.f}, 220.f, 17.f, kGold));
    box.child(cap("TAB", {-163.f, -75.f}));
    box.child(cap("\u2191", {-117.f, -75.f}));
    box.child(label("MenuText", "MENUS (ENTER PRESSES)", {60.f, -75.f}, 260.f, 17.f, kGold));
    box.child(cap("F11", {-163.f, -125.f}));
    box.child(label("FullText", "FULL SCREEN", {-50.f, -125.f}, 130.f, 15.f));
    box.child(cap("F3", {45.f, -125.f}));
    box.child(label("StatsText", "FRAME STATS", {145.f, -125.f}, 150.f, 15.f));

    // A gamepad.
    box.child(heading("GAMEPAD", -172.f));
    box.child(picture("Gamepad", "gamepadOutline", {-105.f, -238.f}, {170.f, 110.f}));
    box.child(label("StickText", "STICK, D-PAD: MOVE", {95.f, -200.f}, 190.f, 15.f));
    box.child(label("AText", "A: LASER, PRESS", {95.f, -225.f}, 190.f, 15.f));
    box.child(label("StartText", "START: PAUSE", {95.f, -250.f}, 190.f, 15.f));
    box.child(label("BText", "B: BACK", {95.f, -275.f}, 190.f, 15.f));

    box.child(
        kit::button(controls::kBack, "buttonBackground", "BACK", kCentre, {0.f, -335.f}, {260.f, 62.f}));
    // The box is moved into the card here, so everything that belongs in it must have been added
    // before.
    card.child(std::move(box));
    card.with([](GameObject& o) {
        auto& back = o.requireChild(controls::kBack).require<platform::UiButton>();
        back.backButton = true;
        // The listener keeps a Ref and tests it, so a click does nothing once the card is gone.
        back.addClickListener([card = platform::Ref<GameObject>(o)] {
            if (card) card->setActive(false);
        });
    });
    return card;
}

// Both the card and its button must already exist under `root`, the card still being inactive at
// that point. Each call adds another listener, but repeated ones merely activate the same card
// again.
void bindControlsCard(GameObject& root) {
    platform::Ref<GameObject> card(root.requireChild(controls::kCard));
    root.requireChild(controls::kButton).require<platform::UiButton>().addClickListener([card] {
        if (card) card->setActive(true);
    });
}

}  // namespace aw
