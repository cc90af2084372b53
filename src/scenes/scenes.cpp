#include "scenes/scenes.h"

#include "achievements/achievements_list.h"
#include "platform/core/template.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/joystick.h"
#include "scenes/achievement_data.h"
#include "scenes/scene_kit.h"
#include "scenes/templates.h"
#include "state/vocabulary.h"
#include "ui/achievs.h"

namespace aw {

using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;

namespace {

constexpr Vec2 kTop{0.5f, 1.f}, kTopLeft{0.f, 1.f}, kTopRight{1.f, 1.f};
constexpr Vec2 kBottomRight{1.f, 0.f}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0.f};

// Every scene carries the managers that are placed rather than spawned; the first instance
// of each becomes the live one.
void placeResidents(platform::Engine& e) {
    e.place(cenasManagerObject());
    e.place(achievementsControlObject());
}

platform::ObjectDef menuButton(const char* name, const char* label, float y) {
    return kit::button(name, "buttonBackground", label, kCentre, {0.f, y}, {300.f, 76.f});
}

// The world camera (the game's other scenes have one too, for the backdrop).
platform::ObjectDef camera(const char* name) {
    return ObjectDef(name).tagged(tag::kMainCamera).at({0.f, 0.f, -10.f}).with([](GameObject& o) {
        o.add<platform::Camera>().backgroundColor = {0.01f, 0.01f, 0.05f, 1.f};
    });
}

// The residents, a camera and the star backdrop: what every screen around play starts with.
void placeScreenBasics(platform::Engine& e, const char* backdrop) {
    placeResidents(e);
    e.place(camera(name::kMainCamera));
    e.place(kit::backdrop("Background", backdrop));
}

}  // namespace

void buildMenuScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("MenuCanvas");
    ui.child(
        kit::text("Title", "ASTROWING", kTop, {0.f, -150.f}, {420.f, 80.f}, 56.f, {0.55f, 0.9f, 1.f, 1.f}));
    ui.child(
        kit::text(name::kHighScore, "0", kTop, {0.f, -230.f}, {300.f, 50.f}, 32.f, {1.f, 0.85f, 0.3f, 1.f}));
    ui.child(menuButton(name::kStart, "PLAY", 80.f));
    ui.child(menuButton(name::kShop, "SHOP", -10.f));
    ui.child(menuButton(name::kAchievs, "ACHIEVEMENTS", -100.f));
    ui.child(menuButton(name::kExit, "EXIT", -190.f));
    ui.child(kit::button(name::kSettings, "soundOn", "", kBottomRight, {-50.f, 50.f}, {64.f, 64.f}));
    ui.child(kit::image(name::kAchievsOut, "shopCircle", kTopRight, {-50.f, -50.f}, {64.f, 64.f}));
    ObjectDef bar = kit::image(name::kSettingsBar, "dialogPanel", kBottom, {-40.f, 56.f}, {250.f, 84.f});
    bar.child(kit::button(name::kSom, "soundOn", "", {0.3f, 0.5f}, {}, {60.f, 60.f}));
    bar.child(kit::button(name::kFX, "fxOn", "", {0.7f, 0.5f}, {}, {60.f, 60.f}));
    ui.child(std::move(bar));
    e.place(ui);
}

void buildGameScene(platform::Engine& e) {
    placeResidents(e);
    e.place(kit::backdrop("Background", "starfieldGame"));
    GameObject& knob = e.place(kit::sprite(name::kJoystickKnob, "joystickKnob", {0.f, 0.f, 0.f}, 31));
    GameObject& base = e.place(kit::sprite(name::kJoystickBase, "joystickBase", {0.f, 0.f, 0.f}, 30));
    GameObject& cam = e.place(camera(name::kMainCamera));
    auto& joystick = cam.add<Joystick>();
    joystick.circle = knob;
    joystick.outerCircle = base;

    ObjectDef ui = kit::canvas("GameCanvas");
    ui.child(
        kit::text(name::kScore, "0", kTopRight, {-80.f, -36.f}, {140.f, 44.f}, 30.f, {1.f, 0.9f, 0.4f, 1.f}));
    ui.child(
        kit::button(name::kStillmarkButton, "pauseButtonPlaying", "", kTopLeft, {40.f, -40.f}, {56.f, 56.f}));
    ObjectDef hpFrame = kit::image(name::kBaseHp, "barFrame", kTop, {0.f, -36.f}, {200.f, 24.f});
    hpFrame.child(kit::image(name::kHp, "barFill", kCentre, {}, {194.f, 18.f}));
    ui.child(std::move(hpFrame));
    ObjectDef manaFrame = kit::image("BaseMana", "barFrame", kBottom, {0.f, 24.f}, {200.f, 20.f});
    manaFrame.child(kit::image(name::kMana, "chargeFill", kCentre, {}, {194.f, 14.f}));
    ui.child(std::move(manaFrame));
    // The laser button shows only while the special is charged.
    ui.child(kit::button(name::kSpecial, "specialButton", "", kBottomRight, {-56.f, 80.f}, {84.f, 84.f})
                 .inactive());
    e.place(ui);
    e.place(achievementNoticeCanvas());
}

void buildGameOverScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("GameOverCanvas");
    ui.child(kit::text("Title", "GAME OVER", kCentre, {0.f, 180.f}, {420.f, 80.f}, 52.f,
                       {1.f, 0.35f, 0.35f, 1.f}));
    ui.child(kit::text(name::kScore, "0", kCentre, {0.f, 90.f}, {300.f, 60.f}, 40.f, {1.f, 0.9f, 0.4f, 1.f}));
    ui.child(menuButton("Continue", "CONTINUE", -40.f));
    ui.child(menuButton("Menu", "MENU", -130.f));
    e.place(ui);
    e.place(achievementNoticeCanvas());
}

void buildShopScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("ShopCanvas");
    ui.child(
        kit::text(name::kHighScore, "0", kTop, {0.f, -60.f}, {300.f, 50.f}, 34.f, {1.f, 0.85f, 0.3f, 1.f}));
    ObjectDef panel = kit::image(name::kPanel, "dialogPanel", kCentre, {0.f, 40.f}, {400.f, 360.f});
    panel.child(kit::image(name::kVidaCirculo, "shopCircle", {0.25f, 0.7f}, {}, {90.f, 90.f}));
    panel.child(kit::image(name::kDanoCirculo, "shopCircle", {0.25f, 0.3f}, {}, {90.f, 90.f}));
    ui.child(std::move(panel));
    ui.child(kit::button(name::kAds, "buttonBackground", "WATCH AD", kBottom, {0.f, 170.f}, {300.f, 70.f}));
    ui.child(kit::button("Back", "buttonBackground", "BACK", kBottom, {0.f, 80.f}, {300.f, 70.f}));
    e.place(ui);
    e.place(achievementNoticeCanvas());
}

void buildAchievementsScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("AchievementsCanvas");
    ui.child(
        kit::text("Title", "ACHIEVEMENTS", kTop, {0.f, -60.f}, {420.f, 60.f}, 40.f, {0.55f, 0.9f, 1.f, 1.f}));
    // "LIST" carries the list behaviour; its rectangle "list" stacks the rows.
    ObjectDef list = kit::element(name::kList, kCentre, {0.f, 10.f}, {430.f, 560.f});
    list.with([](GameObject& o) { o.add<AchievementsList>(); });
    list.child(ObjectDef(name::kListRect).with([](GameObject& o) {
        o.add<platform::UiRect>().stretch();
        auto& stack = o.add<platform::UiVerticalList>();
        stack.spacing = 8.f;
        stack.paddingLeft = stack.paddingRight = 5.f;
    }));
    ui.child(std::move(list));
    ui.child(kit::button("Back", "buttonBackground", "BACK", kBottom, {0.f, 60.f}, {300.f, 70.f}));
    GameObject& root = e.place(ui);
    auto& screen = root.add<Achievs>();
    screen.prefabAchievementElement = templates().achievementRow;
    root.findChild("Back")->require<platform::UiButton>().addClickListener(
        [ref = platform::Ref<Achievs>(screen)] { ref->Voltar(); });
    e.place(achievementNoticeCanvas());
}

void registerScenes(platform::Engine& e) {
    e.registerScene(scene::kMenu, {"menu", buildMenuScene});
    e.registerScene(scene::kGame, {"game", buildGameScene});
    e.registerScene(scene::kGameOver, {"game over", buildGameOverScene});
    e.registerScene(scene::kShop, {"shop", buildShopScene});
    e.registerScene(scene::kAchievements, {"achievements", buildAchievementsScene});
}

}  // namespace aw
