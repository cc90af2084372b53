/*
 * Holds the recipes of the game's five scenes and registers them with the engine, which runs a
 * recipe when its scene loads. A recipe places the resident managers, a backdrop and a camera,
 * then builds the interface as one nested definition and places it. Behaviours are tied to their
 * texts and buttons by name, some in a step of the definition and some on the placed root. A name
 * changed in one place only therefore still compiles and fails when the scene is built or used.
 */
#include "scenes/scenes.h"

#include <algorithm>

#include "achievements/achievements_list.h"
#include "ads/ads_manager.h"
#include "combat/effects.h"
#include "economy/loja_manager.h"
#include "platform/core/animation.h"
#include "platform/core/template.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "player/joystick.h"
#include "scenes/achievement_data.h"
#include "scenes/combat_templates.h"
#include "scenes/controls_card.h"
#include "scenes/no_save_card.h"
#include "scenes/scene_kit.h"
#include "scenes/templates.h"
#include "state/best_run.h"
#include "state/vocabulary.h"
#include "ui/achievs.h"
#include "ui/hud.h"
#include "ui/pause.h"
#include "ui/screens.h"
#include "ui/settings_bar.h"

namespace aw {

using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;

namespace {

// Anchors are fractions of the parent with y growing upwards: {0.5, 1} is the middle of the top
// edge. Offsets from the top or the right edge are therefore negative to stay on the screen.
constexpr Vec2 kTop{0.5f, 1.f}, kTopLeft{0.f, 1.f}, kTopRight{1.f, 1.f};
constexpr Vec2 kBottomRight{1.f, 0.f}, kCentre{0.5f, 0.5f}, kBottom{0.5f, 0.f};

// Every scene carries the managers that are placed rather than spawned; the first instance
// of each becomes the live one.
void placeResidents(platform::Engine& e) {
    e.place(cenasManagerObject());
    placeAudioAndInterface(e);
    e.place(achievementsControlObject());
}

// An image that starts switched off (shown by the game when needed).
ObjectDef hidden(ObjectDef def) {
    // Only the picture is switched off. The object stays active, so it can still be found by name,
    // and its children keep their own pictures; that is why the hit-point frame and its fill are
    // each wrapped in this.
    def.with([](GameObject& o) { o.require<platform::UiImage>().setEnabled(false); });
    return def;
}

// `y` is a row of the settings bar as a fraction of its height, not an offset in units.
ObjectDef volumeSlider(const char* name, float y) {
    return kit::element(name, {0.f, y}, {205.f, 0.f}, {230.f, 34.f}).with([](GameObject& o) {
        auto& s = o.add<platform::UiSlider>();
        s.trackColor = {0.12f, 0.16f, 0.3f, 1.f};
        s.fillColor = {0.35f, 0.8f, 1.f, 1.f};
        s.handleColor = {0.92f, 0.97f, 1.f, 1.f};
        s.trackThickness = 0.3f;
        s.handleSize = 26.f;
    });
}

// A text of the game's heads-up display, bold.
ObjectDef hudText(const char* n, const char* value, Vec2 anchor, Vec2 offset, Vec2 size, float fontSize,
                  platform::Color color) {
    return kit::text(n, value, anchor, offset, size, fontSize, color).with([](GameObject& o) {
        o.require<platform::UiText>().bold = true;
    });
}

// The settings bar slides in from the right edge when shown; "HiddenSettings" slides it back
// out, and leaving that state hides the bar.
constexpr float kBarX = -266.f, kBarOut = 460.f, kSlideSeconds = 0.25f;

// Only x is moved, so the bar keeps its height on the screen. Sliding in runs from 194 to -266: at
// 0.125 s k is 0.75, which is 345 of the 460 units, and the bar stands at -151. The clamp keeps a
// late frame from carrying it past its place.
void slideBar(GameObject& bar, float from, float to, float t) {
    float k = std::clamp(t / kSlideSeconds, 0.f, 1.f);
    k = 1.f - (1.f - k) * (1.f - k);  // eases out
    bar.require<platform::UiRect>().anchoredPosition.x = from + (to - from) * k;
}

ObjectDef settingsBar() {
    // The offset places the bar's centre. On a 450-wide screen the bar covers 14 to 354, which
    // leaves the settings button, 368 to 432, free to press. Slid out by 460, its left edge is at
    // 474, 24 units beyond the screen.
    ObjectDef bar = kit::image(name::kSettingsBar, "dialogPanel", {1.f, 0.f}, {kBarX, 122.f}, {340.f, 180.f});
    bar.with([](GameObject& o) {
        o.add<Settings>();
        auto& a = o.add<platform::Animator>();
        a.addState(anim::kShowSettings, kSlideSeconds).track([](GameObject& self, float t) {
            slideBar(self, kBarX + kBarOut, kBarX, t);
        });
        a.addState(anim::kHiddenSettings, kSlideSeconds).track([](GameObject& self, float t) {
            slideBar(self, kBarX, kBarX + kBarOut, t);
        });
        // This transition is what leaves the hiding state once the slide is over, and so what lets
        // the hook below do its work. Without it the bar would stay active beyond the edge of the
        // screen.
        a.addTransition(anim::kHiddenSettings, anim::kShowSettings).atExitTime(1.f);
        a.addHook(anim::kHiddenSettings, std::make_shared<SettingsBar>());
    });
    // Three rows, each 60 units apart: the screen shake on top, then the music and the effects,
    // each a switch and its volume.
    constexpr float kShakeRow = 0.5f + 60.f / 180.f, kSomRow = 0.5f, kFxRow = 0.5f - 60.f / 180.f;
    // The rows are fractions of the bar's height of 180, which puts them 150, 90 and 30 units
    // above its lower edge. If the height changes, the 180 in the row constants must change with
    // it.
    bar.child(kit::button(name::kShake, picture::kShakeOn, "", {0.f, kShakeRow}, {46.f, 0.f}, {54.f, 54.f}));
    bar.child(kit::text("ShakeLabel", "SCREEN SHAKE", {0.f, kShakeRow}, {205.f, 0.f}, {230.f, 34.f}, 20.f,
                        {0.85f, 0.92f, 1.f, 1.f})
                  .with([](GameObject& o) {
                      auto& t = o.require<platform::UiText>();
                      t.align = platform::UiTextAlign::Left;
                      t.bold = true;
                  }));
    bar.child(kit::button(name::kSom, picture::kSoundOn, "", {0.f, kSomRow}, {46.f, 0.f}, {54.f, 54.f}));
    bar.child(volumeSlider(name::kSliderSom, kSomRow));
    bar.child(kit::button(name::kFX, picture::kFxOn, "", {0.f, kFxRow}, {46.f, 0.f}, {54.f, 54.f}));
    bar.child(volumeSlider(name::kSliderFX, kFxRow));
    return bar;
}

platform::ObjectDef menuButton(const char* name, const char* label, float y, float height = 76.f) {
    return kit::button(name, "buttonBackground", label, kCentre, {0.f, y}, {300.f, height});
}

// The world camera (the game's other scenes have one too, for the backdrop).
platform::ObjectDef camera(const char* name) {
    // The camera stands at depth -10, the game's objects at 0 and the backdrop at 10, so the stars
    // lie behind everything in play.
    return ObjectDef(name).tagged(tag::kMainCamera).at({0.f, 0.f, -10.f}).with([](GameObject& o) {
        o.add<platform::Camera>().backgroundColor = {0.01f, 0.01f, 0.05f, 1.f};
    });
}

// The residents, a camera and the star backdrop: what every screen around play starts with.
GameObject& placeScreenBasics(platform::Engine& e, const char* backdrop) {
    // Returns the backdrop because the menu hands its quad to Login; the other screens ignore the
    // result.
    placeResidents(e);
    e.place(camera(name::kMainCamera));
    return e.place(kit::backdrop("Background", backdrop));
}

// Binds a click of the button `name` under `root` to `action` of the behaviour `target`.
template <class T>
void onClick(GameObject& root, const char* name, T& target, void (T::*action)()) {
    // The listener uses the Ref without testing it, so the target must live as long as the button.
    // That holds for the callers here, whose behaviours sit on the object above their buttons.
    root.requireChild(name).require<platform::UiButton>().addClickListener(
        [ref = platform::Ref<T>(target), action] { ((*ref).*action)(); });
}

// Where the application cannot close itself (a page in a browser), quitting stops the game
// behind this card; a tap anywhere on it brings the menu back.
ObjectDef quitCard() {
    ObjectDef card =
        kit::image(name::kQuitCard, "", kCentre, {}, {450.f, 800.f}, {0.01f, 0.01f, 0.05f, 0.94f});
    card.with([](GameObject& o) {
        o.require<platform::UiRect>().stretch();
        // The whole card is one button. A white pressed tint leaves its colour unchanged, so the
        // dim does not flash under a tap.
        o.add<platform::UiButton>().pressedTint = {1.f, 1.f, 1.f, 1.f};
        o.add<platform::UiModal>();
    });
    card.inactive();
    ObjectDef box = kit::image("QuitCardBox", "dialogPanel", kCentre, {}, {420.f, 300.f});
    // Lets a tap on the box reach the card's button behind it; otherwise the middle of the screen
    // would not answer.
    box.with([](GameObject& o) { o.require<platform::UiImage>().raycastTarget = false; });
    box.child(kit::title("QuitCardTitle", "SEE YOU SOON", kCentre, {0.f, 90.f}));
    box.child(kit::text("QuitCardBody",
                        "The game has stopped to save your battery. Close this tab when you are done.",
                        kCentre, {0.f, 10.f}, {320.f, 96.f}, 21.f)
                  .with([](GameObject& o) { o.require<platform::UiText>().wrap = true; }));
    box.child(kit::text("QuitCardHint", "TAP TO GO BACK TO THE MENU", kCentre, {0.f, -96.f}, {340.f, 36.f},
                        20.f, {1.f, 0.85f, 0.3f, 1.f}));
    card.child(std::move(box));
    return card;
}

// The pause menu: while paused, its panel dims the game and offers resume and quit.
ObjectDef pauseMenu() {
    ObjectDef menu(name::kPauseMenu);
    menu.with([](GameObject& o) { o.add<platform::UiRect>().stretch(); });
    ObjectDef panel =
        kit::image(name::kPauseMenuPanel, "", kCentre, {}, {450.f, 800.f}, {0.f, 0.f, 0.03f, 0.72f});
    panel.with([](GameObject& o) {
        o.require<platform::UiRect>().stretch();
        o.add<platform::UiModal>();
    });
    ObjectDef box = kit::image("PauseBox", "dialogPanel", kCentre, {0.f, 20.f}, {360.f, 330.f});
    box.child(kit::title("PauseTitle", "PAUSED", kCentre, {0.f, 110.f}));
    box.child(
        kit::button(name::kResumeButton, "buttonBackground", "RESUME", kCentre, {0.f, 10.f}, {290.f, 76.f}));
    box.child(kit::button(name::kQuitButton, "buttonBackground", "QUIT TO MENU", kCentre, {0.f, -90.f},
                          {290.f, 76.f}));
    box.child(controlsButton(kTopRight, {-34.f, -34.f}, 50.f));
    panel.child(std::move(box));
    menu.child(std::move(panel));
    // The behaviour sits on the outer object and not on the panel, so switching the panel off does
    // not switch off the code that has to show it again.
    menu.with([](GameObject& o) {
        auto& pause = o.add<PauseMenuExample>();
        onClick(o, name::kResumeButton, pause, &PauseMenuExample::ResumeGame);
        onClick(o, name::kQuitButton, pause, &PauseMenuExample::QuitGame);
    });
    return menu;
}

}  // namespace

// The interface is placed first and wired afterwards: the fields of Login refer to live objects,
// which exist only once e.place has returned the root.
void buildMenuScene(platform::Engine& e) {
    GameObject& background = placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("MenuCanvas");
    ui.child(kit::title("Title", "ASTROWING", kTop, {0.f, -150.f}));
    // The banked points, to spend in the shop.
    ui.child(kit::text("HighScoreLabel", "YOUR POINTS", kTop, {0.f, -198.f}, {300.f, 22.f}, 16.f,
                       {0.75f, 0.8f, 0.95f, 1.f}));
    ui.child(
        kit::text(name::kHighScore, "0", kTop, {0.f, -230.f}, {300.f, 50.f}, 32.f, {1.f, 0.85f, 0.3f, 1.f}));
    // Four buttons 82 units apart, the lowest clear of the open settings bar.
    ui.child(menuButton(name::kStart, "PLAY", 96.f, 72.f));
    ui.child(menuButton(name::kShop, "SHOP", 14.f, 72.f));
    ui.child(menuButton(name::kAchievs, "ACHIEVEMENTS", -68.f, 72.f));
    // The button is 72 high around -150, so on an 800-high screen its lower edge is at 214. The
    // settings bar, 180 high around 122, ends at 212. Moving either one by more than two units
    // towards the other makes them overlap.
    ui.child(menuButton(name::kExit, "EXIT", -150.f, 72.f));
    ui.child(kit::button(name::kSettings, "soundOn", "", kBottomRight, {-50.f, 50.f}, {64.f, 64.f}));
    ui.child(
        kit::text(name::kBestRun, "", kTop, {0.f, -48.f}, {300.f, 36.f}, 26.f, {0.55f, 1.f, 0.65f, 1.f}));
    ui.child(kit::text(name::kBestRunDetail, "", kTop, {0.f, -76.f}, {300.f, 26.f}, 18.f,
                       {0.75f, 0.8f, 0.95f, 1.f}));
    // The turning ring round a medal: a way to the achievements, as the button is.
    ui.child(kit::button(name::kAchievsOut, "shopCircle", "", kTopRight, {-50.f, -50.f}, {72.f, 72.f}));
    // The medal is a sibling of the ring and not its child, so it stays upright while the ring
    // turns. It covers the middle of the ring's button, so it has to let taps through.
    ui.child(kit::image("AchievsOutMedal", "iconOuro", kTopRight, {-50.f, -50.f}, {40.f, 40.f})
                 .with([](GameObject& o) { o.require<platform::UiImage>().raycastTarget = false; }));
    ui.child(settingsBar());
    ui.child(controlsButton(kTopLeft, {50.f, -50.f}));
    ui.child(controlsCard());
    ui.child(quitCard());
    ui.child(noSaveCard());
    GameObject& root = e.place(ui);
    auto& login = root.add<Login>();
    login.quad = background.require<platform::BackgroundQuad>();
    login.bestText = root.requireChild(name::kBestRun).require<platform::UiText>();
    login.bestDetail = root.requireChild(name::kBestRunDetail).require<platform::UiText>();
    login.quitCard = root.findChild(name::kQuitCard);
    // The card is hidden, but placing it has already run its steps, so its behaviour exists and
    // can be taken here.
    login.noSaveCard = root.requireChild(no_save::kCard).require<NoSaveCard>();
    onClick(root, name::kStart, login, &Login::Jogar);
    onClick(root, name::kShop, login, &Login::Loja);
    onClick(root, name::kAchievs, login, &Login::Conquistas);
    onClick(root, name::kAchievsOut, login, &Login::Conquistas);
    onClick(root, name::kExit, login, &Login::Sair);
    onClick(root, name::kQuitCard, login, &Login::DismissQuitCard);
    bindControlsCard(root);
    // The back key closes the settings bar when it is open.
    auto& settings = root.requireChild(name::kSettings).require<platform::UiButton>();
    settings.backButton = true;
    // The back key presses the settings button only while the bar is active. At other times this
    // button leaves the key alone.
    settings.backWhileActive = root.findChild(name::kSettingsBar);
}

// This scene does without placeScreenBasics because its parts carry more: Main sits on the
// backdrop, and the shake and the joystick sit on the camera.
void buildGameScene(platform::Engine& e) {
    placeResidents(e);
    e.place(kit::backdrop("Background", "starfieldGame").with([](GameObject& o) {
        o.add<Main>().quad = o.require<platform::BackgroundQuad>();
    }));
    // The knob and its base are world sprites, not interface elements. Order 31 against 30 draws
    // the knob on top of the base.
    GameObject& knob = e.place(kit::sprite(name::kJoystickKnob, "joystickKnob", {0.f, 0.f, 0.f}, 31));
    GameObject& base = e.place(kit::sprite(name::kJoystickBase, "joystickBase", {0.f, 0.f, 0.f}, 30));
    GameObject& cam = e.place(camera(name::kMainCamera));
    cam.add<ScreenShake>();
    // The "joystick" report field looks for this component on the object named name::kMainCamera,
    // so moving it to another object would turn that field into null.
    auto& joystick = cam.add<Joystick>();
    joystick.circle = knob;
    joystick.outerCircle = base;

    // Keys steer in play: they reach only its dialogs and the pause panel.
    ObjectDef ui = kit::canvas("GameCanvas").with([](GameObject& o) {
        o.require<platform::Canvas>().keyNavigation = false;
    });
    ui.child(
        kit::text(name::kScore, "0", kTopRight, {-80.f, -36.f}, {140.f, 44.f}, 30.f, {1.f, 0.9f, 0.4f, 1.f}));
    // The pause switch: its picture shows whether the game runs or is paused.
    ui.child(
        kit::button(name::kStillmarkButton, picture::kPausePlaying, "", kTopLeft, {44.f, -44.f}, {60.f, 60.f})
            .with([](GameObject& o) {
                // The behaviour gets the same two picture keys as the button uses. The button
                // starts with the playing picture, which fits a scene that starts unpaused.
                auto& pause = o.add<Stillmark>();
                pause.useEvent = true;
                pause.pausedSprite = picture::kPausePaused;
                pause.playingSprite = picture::kPausePlaying;
                o.require<platform::UiButton>().addClickListener(
                    [ref = platform::Ref<Stillmark>(pause)] { ref->TogglePause(); });
            }));
    // The hit-point bar shows only for a while after each change (and while paused). It sits in
    // the strip under the lowest the ship can fly, so that it never covers the ship.
    ObjectDef hpFrame = hidden(kit::image(name::kBaseHp, "barFrame", kBottom, {0.f, 70.f}, {200.f, 24.f}));
    // The fill is 194 by 18 in a frame of 200 by 24, so 3 units of the frame show all round. The
    // charge bar below keeps the same margin.
    hpFrame.child(hidden(kit::image(name::kHp, "barFill", kCentre, {}, {194.f, 18.f})));
    ui.child(std::move(hpFrame));
    ObjectDef manaFrame = kit::image("BaseMana", "barFrame", kBottom, {0.f, 34.f}, {200.f, 20.f});
    // The fill amount, from 0 to 1, is what the "charge" report field reads, through the name
    // name::kMana.
    manaFrame.child(kit::image(name::kMana, "chargeFill", kCentre, {}, {194.f, 14.f}).with([](GameObject& o) {
        o.require<platform::UiImage>().setFillAmount(0.f);  // the charge starts empty
    }));
    manaFrame.child(hudText("ChargeLabel", "LASER CHARGE", kCentre, {0.f, 1.f}, {200.f, 20.f}, 12.f,
                            {0.92f, 0.9f, 1.f, 0.9f}));
    ui.child(std::move(manaFrame));
    // The laser button shows only while the special is charged: the interface manager finds it
    // by name and hides it as the scene starts.
    ObjectDef special =
        kit::button(name::kSpecial, "specialButton", "", kBottomRight, {-56.f, 80.f}, {84.f, 84.f});
    // The button gets an empty label of its own, because this one is smaller and sits at the lower
    // edge. As a child of the button it is shown and hidden with it.
    special.child(
        hudText("SpecialLabel", "LASER", kBottom, {0.f, -8.f}, {90.f, 20.f}, 15.f, {0.55f, 0.9f, 1.f, 1.f}));
    ui.child(std::move(special));
    // What a new player needs told, and the extra life (the HUD shows and hides them).
    ObjectDef hint = kit::element(name::kSteerHint, kCentre, {0.f, -110.f}, {420.f, 80.f});
    hint.child(hudText("SteerHintTitle", "DRAG ANYWHERE TO FLY", kTop, {0.f, -18.f}, {420.f, 36.f}, 28.f,
                       {0.55f, 0.9f, 1.f, 1.f}));
    hint.child(hudText("SteerHintBody", "Your guns fire by themselves", kBottom, {0.f, 16.f}, {420.f, 28.f},
                       18.f, {0.85f, 0.9f, 1.f, 1.f}));
    ui.child(std::move(hint));
    // A message is an empty element with its title and body as children, so the HUD switches both
    // with one object.
    ObjectDef lastLife = kit::element(name::kLastLife, kCentre, {0.f, 90.f}, {420.f, 100.f});
    lastLife.child(hudText("LastLifeTitle", "LAST LIFE", kTop, {0.f, -28.f}, {420.f, 56.f}, 46.f,
                           {1.f, 0.42f, 0.35f, 1.f}));
    lastLife.child(hudText("LastLifeBody", "Your extra life brought you back", kBottom, {0.f, 14.f},
                           {420.f, 28.f}, 18.f, {1.f, 0.85f, 0.6f, 1.f}));
    ui.child(std::move(lastLife));
    ObjectDef extraLife = kit::element(name::kExtraLifeIcon, {0.f, 0.f}, {40.f, 50.f}, {70.f, 70.f});
    extraLife.child(kit::image("ExtraLifeShip", "playerShip", kTop, {0.f, -20.f}, {34.f, 36.f}));
    extraLife.child(hudText("ExtraLifeLabel", "EXTRA LIFE", kBottom, {0.f, 8.f}, {80.f, 16.f}, 11.f,
                            {0.85f, 0.9f, 1.f, 1.f}));
    ui.child(std::move(extraLife));
    ui.child(bonusOfferDialog());
    ui.child(pauseMenu());
    // The HUD finds its three parts by name under this canvas, so they have to stay below it.
    // Their layout can change without touching the HUD.
    ui.with([](GameObject& root) {
        auto& hud = root.add<Hud>();
        hud.steerHint = root.findChild(name::kSteerHint);
        hud.lastLife = root.findChild(name::kLastLife);
        hud.extraLifeIcon = root.findChild(name::kExtraLifeIcon);
    });
    ui.child(controlsCard());
    // The switch lies deep in the pause panel and the card directly under the canvas. Binding from
    // the canvas root, once it is placed, reaches both by name.
    bindControlsCard(e.place(ui));
    e.place(ObjectDef("RunClock").with([](GameObject& o) { o.add<RunClock>(); }));
    e.place(enemySpawnerObject());
    e.place(consumableSpawnerObject());
    e.place(achievementNoticeCanvas());
}

void buildGameOverScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("GameOverCanvas");
    ui.child(kit::title("Title", "GAME OVER", kCentre, {0.f, 180.f}, {1.f, 0.35f, 0.35f, 1.f}));
    // The game scene's score text has the same name, so a lookup by name gives a different text
    // depending on the scene that is loaded.
    ui.child(kit::text(name::kScore, "0", kCentre, {0.f, 90.f}, {300.f, 60.f}, 40.f, {1.f, 0.9f, 0.4f, 1.f}));
    ui.child(kit::text(name::kNewBest, "NEW BEST", kCentre, {0.f, 133.f}, {300.f, 30.f}, 24.f,
                       {0.45f, 1.f, 0.55f, 1.f}));
    ui.child(
        kit::text(name::kBestRun, "", kCentre, {0.f, 48.f}, {300.f, 30.f}, 22.f, {0.75f, 0.8f, 0.95f, 1.f}));
    // With the default height of 76 the button reaches from -2 down to -78. The hint fits beneath
    // it, from -80 to -108, and MENU starts at -122, so the hint clearly belongs to CONTINUE.
    ui.child(menuButton(name::kContinue, "CONTINUE", -40.f));
    ui.child(kit::text("ContinueHint", "Watch an ad to fly on", kCentre, {0.f, -94.f}, {300.f, 28.f}, 18.f,
                       {0.75f, 0.8f, 0.95f, 1.f}));
    ui.child(menuButton(name::kMenuButton, "MENU", -160.f));
    ui.child(kit::text("ReturnCountdown", "", kBottom, {0.f, 120.f}, {360.f, 30.f}, 20.f,
                       {0.75f, 0.8f, 0.95f, 1.f}));
    GameObject& root = e.place(ui);
    auto& screen = root.add<GameOver>();
    screen.countdown = root.requireChild("ReturnCountdown").require<platform::UiText>();
    screen.bestText = root.requireChild(name::kBestRun).require<platform::UiText>();
    screen.newBest = root.requireChild(name::kNewBest).require<platform::UiText>();
    // The continue: a rewarded advert that, watched to the end, takes the run back to play.
    onClick(root, name::kContinue, screen, &GameOver::Continue);
    onClick(root, name::kMenuButton, screen, &GameOver::Login);
    // The back key goes to MENU and not to CONTINUE, so it leaves the run and cannot start an
    // advert.
    root.requireChild(name::kMenuButton).require<platform::UiButton>().backButton = true;
    e.place(achievementNoticeCanvas());
}

namespace {

// One upgrade of the shop page: its turning circle with the upgrade's picture, its name, the
// current level and the next level's cost, and its buy button.
ObjectDef upgradeRow(const char* rowName, const char* title, const char* icon, const char* circle,
                     const char* levelText, const char* costText, const char* buyButton, float y) {
    constexpr platform::Color kTitle{0.55f, 0.9f, 1.f, 1.f};
    // `y` is a fraction of the panel's height of 340. Rows at 0.74 and 0.26 are centred at about
    // 252 and 88; being 150 high, they leave about 13 units between them, where the divider sits
    // at 170.
    ObjectDef row = kit::element(rowName, {0.5f, y}, {}, {380.f, 150.f});
    // The circle and the icon are siblings at the same spot, so turning the circle leaves the icon
    // upright. The circle has its own name so that it can be found and turned.
    row.child(kit::image(circle, "shopCircle", {0.f, 0.5f}, {58.f, 0.f}, {104.f, 104.f}));
    row.child(kit::image(std::string(rowName) + "Icon", icon, {0.f, 0.5f}, {58.f, 0.f}, {64.f, 64.f}));
    ObjectDef name = kit::text(std::string(rowName) + "Title", title, {0.f, 0.5f}, {190.f, 38.f},
                               {150.f, 34.f}, 24.f, kTitle);
    // The level and cost texts start out worded for level 1. buildShopScene hands both to
    // LojaManager, which knows the real levels.
    ObjectDef level =
        kit::text(levelText, shop::levelText(1), {0.f, 0.5f}, {190.f, 2.f}, {150.f, 30.f}, 21.f);
    ObjectDef cost = kit::text(costText, shop::costText(1), {0.f, 0.5f}, {190.f, -30.f}, {150.f, 30.f}, 21.f,
                               {1.f, 0.85f, 0.3f, 1.f});
    // The alignment has to be set before the moves below, since a moved definition no longer
    // belongs to its local variable. The list holds pointers because an initializer list of the
    // definitions themselves would style copies.
    for (ObjectDef* t : {&name, &level, &cost})
        t->with([](GameObject& o) { o.require<platform::UiText>().align = platform::UiTextAlign::Left; });
    row.child(std::move(name));
    row.child(std::move(level));
    row.child(std::move(cost));
    ObjectDef buy = kit::button(buyButton, "buyButton", "BUY", {1.f, 0.5f}, {-56.f, -4.f}, {100.f, 52.f});
    // children[0] is the label that kit::button adds for a text that is not empty. This step is
    // added after the one that made the label, so its colour is the one that stays.
    buy.children[0].with([](GameObject& o) {
        o.require<platform::UiText>().color = {0.16f, 0.08f, 0.f, 1.f};
    });
    row.child(std::move(buy));
    return row;
}

}  // namespace

void buildShopScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas(name::kShopCanvas);
    ui.child(kit::title("Title", "UPGRADES", kTop, {0.f, -58.f}));
    ui.child(kit::text("BalanceLabel", "YOUR POINTS", kTop, {0.f, -108.f}, {300.f, 28.f}, 18.f,
                       {0.75f, 0.8f, 0.95f, 1.f}));
    ui.child(
        kit::text(name::kHighScore, "0", kTop, {0.f, -146.f}, {300.f, 50.f}, 38.f, {1.f, 0.85f, 0.3f, 1.f}));
    ObjectDef panel = kit::image(name::kPanel, "dialogPanel", kCentre, {0.f, 30.f}, {420.f, 340.f});
    panel.child(upgradeRow("HpRow", "HIT POINTS", "upgradeHp", name::kVidaCirculo, name::kHpLevel,
                           name::kHpCost, name::kUpgradeHp, 0.74f));
    panel.child(kit::image("Divider", "", kCentre, {}, {360.f, 2.f}, {0.22f, 0.96f, 1.f, 0.35f}));
    panel.child(upgradeRow("DanoRow", "DAMAGE", "upgradeDano", name::kDanoCirculo, name::kDanoLevel,
                           name::kDanoCost, name::kUpgradeDano, 0.26f));
    ui.child(std::move(panel));
    ObjectDef ads =
        kit::button(name::kAds, "watchAdButton", shop::advertRewardText(AdsManager::kShopFinished), kBottom,
                    {0.f, 176.f}, {380.f, 72.f});
    // The label leaves room for the play mark at the button's left end.
    ads.children[0].with([](GameObject& o) {
        // kit::button stretches its label over the whole button, so this offset shifts the label
        // as a whole. The advert button's text is long, hence 21 instead of the usual 24.
        o.require<platform::UiRect>().at({26.f, 0.f});
        o.require<platform::UiText>().fontSize = 21.f;
    });
    ui.child(std::move(ads));
    ui.child(kit::button(name::kBack, "buttonBackground", "BACK", kBottom, {0.f, 80.f}, {300.f, 70.f}));
    // This dialog has no button among its content, so it takes no taps and the shop's buttons
    // under it still work while it shows.
    ui.child(kit::dialog(name::kAlert, kCentre, {0.f, 30.f}, {360.f, 170.f},
                         {kit::text("AlertTitle", "NOT ENOUGH POINTS", kCentre, {0.f, 36.f}, {330.f, 40.f},
                                    28.f, {1.f, 0.42f, 0.45f, 1.f}),
                          kit::text("AlertBody", "Play a run or watch an ad to earn more.", kCentre,
                                    {0.f, -26.f}, {300.f, 64.f}, 20.f)
                              .with([](GameObject& o) { o.require<platform::UiText>().wrap = true; })}));
    // The shop's behaviour sits on the page's canvas and drives its buttons.
    ui.with([](GameObject& root) {
        // The behaviour is added inside the definition, so each time the shop loads it is made and
        // wired along with the canvas.
        auto& loja = root.add<LojaManager>();
        auto textOf = [&root](const char* n) { return root.requireChild(n).get<platform::UiText>(); };
        loja.hpText = textOf(name::kHpLevel);
        loja.hpPrecoText = textOf(name::kHpCost);
        loja.danoText = textOf(name::kDanoLevel);
        loja.danoPrecoText = textOf(name::kDanoCost);
        platform::Ref<LojaManager> shop(loja);
        // Hides the template of the same name within this step. That one binds only methods
        // without arguments, while Upgrade needs to be told which status to raise.
        auto onClick = [&root](const char* n, std::function<void()> f) {
            root.requireChild(n).require<platform::UiButton>().addClickListener(std::move(f));
        };
        onClick(name::kUpgradeHp, [shop] { shop->Upgrade(status::kHp); });
        onClick(name::kUpgradeDano, [shop] { shop->Upgrade(status::kDano); });
        onClick(name::kBack, [shop] { shop->Sair(); });
        // Only one button of the page takes the back key, so the key leaves the shop by the same
        // path as a press of BACK.
        root.requireChild(name::kBack).require<platform::UiButton>().backButton = true;
    });
    e.place(ui);
    e.place(achievementNoticeCanvas());
}

void buildAchievementsScene(platform::Engine& e) {
    placeScreenBasics(e, "starfieldMenu");
    ObjectDef ui = kit::canvas("AchievementsCanvas");
    ui.child(kit::title("Title", "ACHIEVEMENTS", kTop, {0.f, -58.f}));
    // "LIST" carries the list behaviour; its rectangle "list" stacks the rows.
    ObjectDef list = kit::element(name::kList, kCentre, {0.f, 10.f}, {430.f, 560.f});
    list.with([](GameObject& o) { o.add<AchievementsList>(); });
    list.child(ObjectDef(name::kListRect).with([](GameObject& o) {
        o.add<platform::UiRect>().stretch();
        auto& stack = o.add<platform::UiVerticalList>();
        // With 5 units of padding on each side, the 430-wide list leaves 420 for a row.
        stack.spacing = 8.f;
        stack.paddingLeft = stack.paddingRight = 5.f;
    }));
    ui.child(std::move(list));
    ui.child(kit::button(name::kBack, "buttonBackground", "BACK", kBottom, {0.f, 60.f}, {300.f, 70.f}));
    GameObject& root = e.place(ui);
    auto& screen = root.add<Achievs>();
    // The row comes from templates(), so makeTemplates must have run before this scene is built.
    // setupGame sees to that before it registers the scenes.
    screen.prefabAchievementElement = templates().achievementRow;
    root.findChild(name::kBack)
        ->require<platform::UiButton>()
        .addClickListener([ref = platform::Ref<Achievs>(screen)] { ref->Voltar(); });
    root.findChild(name::kBack)->require<platform::UiButton>().backButton = true;
    e.place(achievementNoticeCanvas());
}

// No scene is built here; the engine only gets the functions to call. setupGame registers the demo
// under scene::kMenu after this call, so that the demo's entry is the one that counts.
void registerScenes(platform::Engine& e) {
    e.registerScene(scene::kMenu, {"menu", buildMenuScene});
    e.registerScene(scene::kGame, {"game", buildGameScene});
    e.registerScene(scene::kGameOver, {"game over", buildGameOverScene});
    e.registerScene(scene::kShop, {"shop", buildShopScene});
    e.registerScene(scene::kAchievements, {"achievements", buildAchievementsScene});
}

}  // namespace aw
