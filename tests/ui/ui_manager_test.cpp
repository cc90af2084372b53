/*
 * Checks the interface manager inside real scenes: the hit-point bar, the charge that leads to the
 * special and its laser, the pause and the settings bar. A test enters the game or the menu, acts
 * through a button, a finger press or a direct call, lets frames pass and then reads pictures,
 * flags, stored settings or audio events. Timed effects are probed just before and just after
 * their limit, so the waits in a test add up and their order matters.
 */
#include "ui/ui_manager.h"

#include "audio/audio_manager.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "support/game_fixture.h"
#include "ui/pause.h"
#include "ui/settings_bar.h"

using namespace aw;
using platform::UiButton;
using platform::UiImage;
using Status = GameManager::Status;

namespace {

class UiManagerTest : public GameTest {
  protected:
    UIManager& ui() { return *UIManager::instance; }
    UiImage& image(const char* n) { return engine.find(n)->require<UiImage>(); }
    // True when the fill and its base are both on; one of them alone does not count as shown.
    bool hpShown() { return image(name::kHp).enabled() && image(name::kBaseHp).enabled(); }
    void click(const char* n) { engine.find(n)->require<UiButton>().click(); }
    // Searches the object list itself, so the bar is found while it is hidden too. One that is
    // already marked for destruction is passed over, as a menu being left may still have its own.
    platform::GameObject* bar() {
        for (auto& o : engine.objects())
            if (o->name() == name::kSettingsBar && !o->destroyRequested()) return o.get();
        return nullptr;
    }
    // Shares its name with the `picture` namespace. `picture::kSoundOn` still works inside the
    // tests, because a name before `::` is looked up without regard to functions.
    std::string picture(const char* n) { return image(n).sprite; }
    // Counts over the whole event list, so a test takes the number before its action and compares
    // the difference.
    int stops(const char* source) {
        int n = 0;
        for (auto& ev : platform::AudioDevice::get().events())
            n += ev.kind == platform::AudioEvent::Kind::Stop && ev.source == source;
        return n;
    }
};

TEST_F(UiManagerTest, TheHitPointBarShowsForThreeSecondsAfterAChange) {
    enterGame();
    Status::hp = 20;
    seconds(3.1);  // the bar shown as the scene started has gone
    EXPECT_FALSE(hpShown());
    // 15 of 20 hit points fill 0.75 of the bar. The two calls at the end leave that range, 25 / 20
    // = 1.25 and -3 / 20, and are held to 1 and 0.
    ui().BarHp(15);
    EXPECT_TRUE(hpShown());
    EXPECT_FLOAT_EQ(image(name::kHp).fillAmount(), 0.75f);
    seconds(2.9);
    EXPECT_TRUE(hpShown());
    seconds(0.2);
    EXPECT_FALSE(hpShown());
    ui().BarHp(25);  // above full after heals: a full bar
    EXPECT_FLOAT_EQ(image(name::kHp).fillAmount(), 1.f);
    ui().BarHp(-3);
    EXPECT_FLOAT_EQ(image(name::kHp).fillAmount(), 0.f);
}

TEST_F(UiManagerTest, ASecondChangeDoesNotExtendTheHide) {
    enterGame();
    Status::hp = 20;
    ui().BarHp(18);
    seconds(2.0);
    ui().BarHp(16);
    // 2.0 + 0.9 = 2.9 s is still within the first period and 3.1 s is past it. If the second
    // change had started a new one, the bar would stay until 5.0 s.
    seconds(0.9);
    EXPECT_TRUE(hpShown());
    seconds(0.2);
    EXPECT_FALSE(hpShown());  // 1 s after the second change
    EXPECT_FALSE(ui().ativo);
}

TEST_F(UiManagerTest, ThePauseButtonShowsTheBarAndTheResumeButtonHidesIt) {
    enterGame();
    click(name::kStillmarkButton);
    EXPECT_TRUE(hpShown());
    // No frame runs between this call and the check: the bar goes at once and does not wait for
    // its three seconds.
    ui().HpPauseOff();
    EXPECT_FALSE(hpShown());
}

// The same through the finger: a tap on the pause button, then on the panel's resume button, as a
// player makes them (a lost binding of either button fails here).
TEST_F(UiManagerTest, TappingPauseAndThenResumeShowsAndHidesTheBar) {
    enterGame();
    seconds(3.1);  // the bar shown as the scene started has gone
    ASSERT_FALSE(hpShown());
    auto tap = [&](const char* n) {
        const std::optional<platform::Vec2> at = platform::interfaceCentreOf(n);
        // Inside a lambda a failed ASSERT leaves just the lambda, so the test itself goes on to
        // its next check.
        ASSERT_TRUE(at) << n;
        // Press and release get a frame each, so the interface sees the finger go down and then
        // up.
        platform::Input::get().press(*at);
        frame();
        platform::Input::get().release();
        frame();
    };
    tap(name::kStillmarkButton);
    EXPECT_TRUE(Stillmark::status);
    EXPECT_TRUE(hpShown());
    ASSERT_NE(engine.find(name::kPauseMenuPanel), nullptr);
    tap(name::kResumeButton);
    EXPECT_FALSE(Stillmark::status);
    EXPECT_FALSE(hpShown());
    EXPECT_EQ(engine.find(name::kPauseMenuPanel), nullptr);
    EXPECT_EQ(engine.time().timeScale(), 1.f);
}

TEST_F(UiManagerTest, TheTwentiethKillShowsTheSpecialAndTheLaserRunsFiveSeconds) {
    enterGame();
    platform::GameObject* special = ui().special.get();
    ASSERT_NE(special, nullptr);
    EXPECT_FALSE(special->activeSelf());  // placed visible, hidden as the scene starts
    // A kill adds 1/20 of the bar, so 19 give about 0.95. The twentieth fills it, which shows the
    // special and empties the bar in the same call.
    for (int i = 0; i < 19; ++i) ui().BarMana(1.f);
    EXPECT_LT(image(name::kMana).fillAmount(), 1.f);
    EXPECT_GT(image(name::kMana).fillAmount(), 0.9f);
    EXPECT_FALSE(special->activeSelf());
    ui().BarMana(1.f);
    EXPECT_TRUE(special->activeSelf());
    EXPECT_EQ(image(name::kMana).fillAmount(), 0.f);
    ui().BarMana(1.f);  // no charge while the special is ready
    EXPECT_EQ(image(name::kMana).fillAmount(), 0.f);

    int stopsBefore = stops(placed::kEffectsSource);
    // A real tap on the button.
    platform::Vec2 centre = special->require<platform::UiRect>().screenCentre();
    platform::Input::get().press(centre);
    frame();
    platform::Input::get().release();
    frame();
    EXPECT_TRUE(ui().laser);
    EXPECT_FALSE(special->activeSelf());
    ui().BarMana(1.f);  // nor while the laser runs
    EXPECT_EQ(image(name::kMana).fillAmount(), 0.f);
    seconds(4.9);
    EXPECT_TRUE(ui().laser);
    seconds(0.2);
    EXPECT_FALSE(ui().laser);
    EXPECT_EQ(stops(placed::kEffectsSource), stopsBefore + 1);  // the laser's hum is silenced
    // Charging works again once the laser has ended: one kill, 1/20 = 0.05.
    ui().BarMana(1.f);
    EXPECT_FLOAT_EQ(image(name::kMana).fillAmount(), 0.05f);
}

TEST_F(UiManagerTest, APauseStretchesTheLaserPeriod) {
    enterGame();
    for (int i = 0; i < 20; ++i) ui().BarMana(1.f);
    ui().Special();
    seconds(2.0);
    engine.time().setTimeScale(0.f);
    // These ten seconds pass with time stopped and use up none of the laser's five: 2.0 + 2.9 =
    // 4.9 s of running time keep it on, and 5.1 s end it.
    seconds(10.0);
    EXPECT_TRUE(ui().laser);
    engine.time().setTimeScale(1.f);
    seconds(2.9);
    EXPECT_TRUE(ui().laser);
    seconds(0.2);
    EXPECT_FALSE(ui().laser);
}

TEST_F(UiManagerTest, TheSettingsBarOpensSlidesOutAndItsSwitchesMuteAtOnce) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    ASSERT_NE(bar(), nullptr);
    EXPECT_FALSE(bar()->activeSelf());  // placed visible, hidden as the menu starts
    click(name::kSettings);
    EXPECT_TRUE(bar()->activeSelf());
    frames(1);
    EXPECT_EQ(picture(name::kSom), picture::kSoundOn);

    auto& music = *AudioManager::instance->musicasBG;
    // The sound is muted and the choice stored within the click, while the button's picture is
    // read after one more frame.
    click(name::kSom);
    EXPECT_TRUE(music.mute());
    EXPECT_EQ(platform::Settings::get().getInt(setting::kSom), 0);
    frames(1);
    EXPECT_EQ(picture(name::kSom), picture::kSoundOff);
    click(name::kFX);
    EXPECT_TRUE(AudioManager::instance->sonsFX->mute());
    frames(1);
    EXPECT_EQ(picture(name::kFX), picture::kFxOff);
    click(name::kSom);
    EXPECT_FALSE(music.mute());
    EXPECT_EQ(platform::Settings::get().getInt(setting::kSom), 1);

    click(name::kSettings);  // slides out, then hides
    // Closing takes two steps: the animation changes at once, but the bar stays active while it
    // slides, or the movement would not be seen. By 0.4 s it is off.
    EXPECT_EQ(bar()->require<platform::Animator>().currentState(), anim::kHiddenSettings);
    EXPECT_TRUE(bar()->activeSelf());
    seconds(0.4);
    EXPECT_FALSE(bar()->activeSelf());
    click(name::kSettings);  // and opens again, sliding in
    EXPECT_TRUE(bar()->activeSelf());
    frames(1);
    EXPECT_EQ(bar()->require<platform::Animator>().currentState(), anim::kShowSettings);
}

TEST_F(UiManagerTest, EveryReturnToTheMenuBindsItsNewButtonsOnce) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    for (int visit = 0; visit < 3; ++visit) {
        engine.loadScene(scene::kAchievements);
        frames(2);
        engine.loadScene(scene::kMenu);
        frames(2);
        // A second listener on the same button would switch twice per tap and so appear to do
        // nothing.
        EXPECT_EQ(engine.find(name::kSettings)->require<UiButton>().clickListenerCount(), 1u);
        click(name::kSettings);
        frames(1);
        EXPECT_EQ(engine.find(name::kSom)->require<UiButton>().clickListenerCount(), 1u);
        click(name::kSom);
        // The setting starts at 1 and changes once per visit, giving 0, 1, 0. It carries over from
        // visit to visit, so the expected value depends on the visit's parity.
        EXPECT_EQ(platform::Settings::get().getInt(setting::kSom), visit % 2 == 0 ? 0 : 1);
    }
}

TEST_F(UiManagerTest, TheEndMessageHidesTheSettingsBarAndOthersDoNot) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    click(name::kSettings);
    auto& settings = bar()->require<aw::Settings>();
    // Neither of these is the end message, so the bar must stay; the exact constant then hides it
    // within the call, with no frame in between.
    settings.Alert("end");
    settings.Alert("Close");
    EXPECT_TRUE(bar()->activeSelf());
    settings.Alert(kSettingsEndMessage);
    EXPECT_FALSE(bar()->activeSelf());
}

}  // namespace
