// The achievement registry: accumulators, the central addition, per-run restarts, play time,
// the notice, observers and what the player keeps across starts.
#include <gtest/gtest.h>

#include "achievements/achievement_element.h"
#include "achievements/achievements_observer.h"
#include "platform/io/log.h"
#include "state/stored_settings.h"
#include "support/achievements_fixture.h"

namespace {

using aw::AchievementsControl;
using aw::ProgressAchievement;
namespace scene = aw::scene;

// Shares the inherited helpers: rec(id) reaches the live record and stored(key) its accumulator in
// the settings. Each test calls start before it touches a record, since the registry comes with
// the scene.
class RegistryTest : public AchievementsTest {};

TEST_F(RegistryTest, FiftyKillsStayJustBelowOneStepAndTheFiftyFirstMakesIt) {
    start(scene::kGame);
    // Fifty additions of 0.02 would make exactly 1 on paper, but the float sum ends just below it.
    // The step compares with the threshold without a tolerance, so the count stays at 0 until the
    // next kill brings about 1.02.
    for (int i = 0; i < 50; ++i) registry().AddProgressAchievementByID(3, 0.02f);
    EXPECT_LT(stored("Enemy"), 1.0f);
    EXPECT_GT(stored("Enemy"), 0.99f);
    EXPECT_EQ(rec(3).progress, 0);
    registry().AddProgressAchievementByID(3, 0.02f);
    EXPECT_EQ(rec(3).progress, 1);
    EXPECT_EQ(stored("Enemy"), 0.f);
}

TEST_F(RegistryTest, ScoreStepsDropTheOvershoot) {
    // Record 0 needs a larger total for a step than record 3 does. Each addition is 3 * 0.2 = 0.6,
    // so three of them give 1.8 and are still short.
    start(scene::kGame);
    const float valor = 3;
    for (int i = 0; i < 3; ++i) registry().AddProgressAchievementByID(0, valor * 0.2f);
    EXPECT_NEAR(stored("Score"), 1.8f, 1e-5f);
    EXPECT_EQ(rec(0).progress, 0);
    registry().AddProgressAchievementByID(0, valor * 0.2f);  // 2.4: one step, the 0.4 is lost
    EXPECT_EQ(rec(0).progress, 1);
    EXPECT_EQ(stored("Score"), 0.f);
}

TEST_F(RegistryTest, StepsByRecord) {
    // Upgrades: two levels bought make a step; platinum: every addition is one step.
    start(scene::kShop);
    // 0.5050505 alone is short of 1, and twice that is 1.010101, so the second purchase always
    // crosses the threshold in spite of float rounding.
    registry().AddProgressAchievementByID(4, 0.5050505f);
    EXPECT_EQ(rec(4).progress, 0);
    registry().AddProgressAchievementByID(4, 0.5050505f);
    EXPECT_EQ(rec(4).progress, 1);
    registry().AddProgressAchievementByID(5, 0.001f);
    EXPECT_EQ(rec(5).progress, 1);
}

TEST_F(RegistryTest, ACompleteRecordOrAnUnknownOneTakesNothing) {
    start(scene::kGame);
    // Only the state is set and progress stays at 0, so the refusal below rests on the completed
    // flag and not on how far the record has come. The accumulator must stay untouched too.
    rec(3).SetState(true);
    registry().AddProgressAchievementByID(3, 5.f);
    EXPECT_EQ(stored("Enemy"), 0.f);
    EXPECT_EQ(rec(3).progress, 0);
    // An id or header that matches no record is ignored quietly: the error count stays at 0.
    registry().AddProgressAchievementByID(9, 5.f);
    registry().AddProgressAchievementByHeader("No such record", 5);
    EXPECT_EQ(engine.errorCount(), 0u);
    registry().AddProgressAchievementByHeader(rec(4).GetHeader(), 1);
    EXPECT_EQ(rec(4).progress, 1);
}

TEST_F(RegistryTest, PerRunRecordsFallBackToTheirFloorOutsidePlay) {
    start(scene::kGame);
    // Level 1 begins at progress 33, so 45 is 12 steps into the next level. Record 2 has no level,
    // which makes its floor 0.
    rec(0).nivelTScore = 1;
    rec(0).progress = 45;
    rec(2).progress = 20;
    frames(30);
    EXPECT_EQ(rec(0).progress, 45);  // the game scene keeps the run's progress
    // Game over keeps the run's progress as well, because a continue can lead from there back into
    // the same run. Only the menu, entered next, drops 45 to 33 and 20 to 0.
    enter(scene::kGameOver);
    EXPECT_EQ(rec(0).progress, 45);
    enter(scene::kMenu);
    EXPECT_EQ(rec(0).progress, 33);
    EXPECT_EQ(rec(2).progress, 0);
}

TEST_F(RegistryTest, TotalPlayTimeStepsOncePer358WholeSecondsAndNotWhilePaused) {
    start(scene::kMenu);
    // The test clock runs 60 frames a second, so this is 357 seconds, one short of a step.
    frames(60 * 357);
    EXPECT_EQ(rec(1).progress, 0);
    // With the time scale at 0, these five seconds must add nothing. If they counted, the record
    // would step here instead of after the resume.
    engine.time().setTimeScale(0.f);
    frames(60 * 5);
    EXPECT_EQ(rec(1).progress, 0);
    engine.time().setTimeScale(1.f);
    // One more second completes the 358. The five extra frames leave room for rounding in the
    // summed frame times.
    frames(60 * 1 + 5);
    EXPECT_EQ(rec(1).progress, 1);
    EXPECT_EQ(stored("TempoT"), 0.f);
}

TEST_F(RegistryTest, ALevelInTheShopShowsTheNotice) {
    start(scene::kShop);
    frames(1);
    // 32 is one step short of the first level at 33, and 0.99 + 0.02 passes 1, so this single
    // small addition makes the step and the level together.
    rec(3).progress = 32;
    platform::Settings::get().setFloat("Enemy", 0.99f);
    registry().AddProgressAchievementByID(3, 0.02f);
    EXPECT_EQ(rec(3).nivelTEnemy, 1);
    EXPECT_EQ(noticeTitle(), rec(3).GetHeader());
    EXPECT_EQ(noticeIcon(), "iconBronze");
    // Title and icon are set inside the addition itself, while the animator needs a frame to move
    // into its fade state.
    frames(1);
    EXPECT_EQ(noticeAnimator().currentState(), aw::anim::kFade);
}

TEST_F(RegistryTest, ALevelInTheMenuIsCountedWithoutANotice) {
    start(scene::kShop);
    frames(1);
    enter(scene::kMenu);  // the shop's notice objects are gone with it
    frames(1);
    rec(3).progress = 32;
    platform::Settings::get().setFloat("Enemy", 0.99f);
    registry().AddProgressAchievementByID(3, 0.02f);
    EXPECT_EQ(rec(3).nivelTEnemy, 1);
    // The level counts towards platinum even with no notice to show. One sound is expected, as
    // platinum at progress 1 reaches no level of its own.
    EXPECT_EQ(rec(5).progress, 1);
    EXPECT_EQ(levelSounds(), 1);
    EXPECT_FALSE(registry().achievement_header);
    // The registry outlives the shop, so later frames must not reach for the notice objects that
    // went with it.
    frames(2);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(RegistryTest, ASceneWhoseNoticeIsGoneStillCountsTheLevel) {
    start(scene::kGame);
    frames(2);
    engine.destroy(*engine.find(aw::placed::kNoticeCanvas));
    frames(1);
    // Level 1 with progress 49: one step makes 50, where the second level begins.
    rec(2).nivelTTempoJ = 1;
    rec(2).progress = 49;
    registry().AddProgressAchievementByID(2, 1.f);
    EXPECT_EQ(rec(2).nivelTTempoJ, 2);
    EXPECT_EQ(rec(5).progress, 1);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(RegistryTest, FifteenLevelsCompletePlatinumAndTheTriggeringNoticeIsShownLast) {
    start(scene::kGame);
    frames(1);
    for (int id = 0; id < 5; ++id) {
        ProgressAchievement& r = rec(id);
        for (int step = 0; step < 100; ++step) {
            r.progress = static_cast<uint8_t>(step);  // one step short of the next value
            // Record 0 gets 2 because 1 would not fill its larger step; for records 1 to 4 an
            // addition of 1 is a whole step. Each call therefore moves progress by exactly one,
            // through all three levels up to 100.
            registry().AddProgressAchievementByID(id, id == 0 ? 2.f : 1.f);
        }
        EXPECT_EQ(r.level(), 3) << id;
        EXPECT_TRUE(r.GetState()) << id;
    }
    // Five records with three levels each give platinum its 15 steps, one from each level reached.
    EXPECT_EQ(rec(5).progress, 15);
    EXPECT_TRUE(rec(5).GetState());
    EXPECT_EQ(rec(5).nivelTPlatina, 1);
    EXPECT_EQ(levelSounds(), 16);  // fifteen levels and platinum
    // The last gold completed platinum inside its own addition; its notice replaced platinum's.
    EXPECT_EQ(noticeTitle(), rec(4).GetHeader());
    EXPECT_EQ(noticeIcon(), "iconOuro");
}

TEST_F(RegistryTest, PlatinumNoticeShowsThePlatinumMedal) {
    start(scene::kGame);
    frames(1);
    // Platinum has a single level, reached at 15, so 14 is one addition short.
    rec(5).progress = 14;
    registry().AddProgressAchievementByID(5, 1.f);
    EXPECT_EQ(noticeTitle(), rec(5).GetHeader());
    EXPECT_EQ(noticeIcon(), "iconPlatina");
}

// Writes what it is told.
struct Listener : platform::Behaviour, aw::IObserver {
    // Borrowed from the test. Set it before the listener can be told anything, since both
    // callbacks use it unchecked.
    std::vector<std::string>* log = nullptr;
    void OnUpdate(const platform::Template&, int id) override {
        log->push_back("level " + std::to_string(id));
    }
    void OnProgressUpdate(const platform::Template&, int id) override {
        log->push_back("progress " + std::to_string(id));
    }
};

TEST_F(RegistryTest, ObserversAreToldInTheAchievementsSceneOnly) {
    std::vector<std::string> told;
    start(scene::kShop);
    auto& l = engine.createObject("Listener").add<Listener>();
    l.log = &told;
    registry().AddObserver(l);
    rec(3).progress = 32;
    registry().AddProgressAchievementByID(3, 1.f);
    EXPECT_TRUE(told.empty());

    engine.loadScene(scene::kAchievements);
    frames(1);
    auto& l2 = engine.createObject("Listener").add<Listener>();
    l2.log = &told;
    registry().AddObserver(l2);
    rec(3).progress = 49;
    registry().AddProgressAchievementByID(3, 1.f);
    // The order shows the nesting: the record's own step is told first, then platinum's step, made
    // while the level is being handled, and the level itself last. Each entry appears once, so the
    // shop's listener is no longer called.
    EXPECT_EQ(told, (std::vector<std::string>{"progress 3", "progress 5", "level 3"}));
    registry().RemoveObserver(l2);
    // Progress goes from 50 to 51, which would add a line if the removed listener were still told.
    registry().AddProgressAchievementByID(3, 1.f);
    EXPECT_EQ(told.size(), 3u);
}

TEST_F(RegistryTest, AnUnlockObserverPlaysItsSoundAndFades) {
    start(scene::kAchievements);
    auto& o = engine.createObject("UnlockObserver");
    auto& sound = o.add<platform::AudioSource>();
    auto& observer = o.add<aw::AchievementsObserver>();
    observer.achievementUnlockSound = sound;
    frames(1);
    ASSERT_EQ(registry().observers.size(), 1u);
    EXPECT_EQ(observer.UnlockAchievementEvent.size(), 2u);
    // A step without a level must not set off the fade; only OnUpdate does, and it also keeps the
    // notice it was given.
    observer.OnProgressUpdate(notice, 3);
    EXPECT_FALSE(noticeAnimator().isTriggerSet(aw::anim::kFade));
    observer.OnUpdate(notice, 3);
    EXPECT_EQ(observer.achievement, notice);
    EXPECT_TRUE(noticeAnimator().isTriggerSet(aw::anim::kFade));
    engine.destroy(o);
    frames(1);
    // Destroying the object takes the observer off the list, so the registry is not left calling
    // something that is gone.
    EXPECT_TRUE(registry().observers.empty());
}

TEST_F(RegistryTest, AHandleAddsItsCountAtOnce) {
    start(scene::kShop);
    auto& handle = engine.createObject("Handle").add<aw::ProgressAchievementHandle>();
    EXPECT_EQ(handle.countProgress, 10);
    handle.AddProgress(3);  // 10 in the accumulator: one step
    EXPECT_EQ(rec(3).progress, 1);
    // Handing over the record works like giving its id. The count of 10 still gives platinum one
    // step, not ten.
    handle.AddProgress(rec(5));
    EXPECT_EQ(rec(5).progress, 1);
}

TEST_F(RegistryTest, ResetInStartRestartsProgressButKeepsLevels) {
    start(scene::kShop);
    rec(3).nivelTEnemy = 2;
    rec(3).progress = 60;
    // The copy loads from the settings, so the level must be stored before it is placed.
    rec(3).Store();
    // The flag is set while the object is being built, so it already holds when the copy starts
    // up.
    auto& copy = engine.place(platform::ObjectDef("Copy").with([](platform::GameObject& o) {
        o.add<AchievementsControl>().resetAllProgressAchievementsInStart = true;
    }));
    (void)copy;
    EXPECT_EQ(rec(3).progress, 0);  // a duplicate still loads (the same records) and resets
    // The reset goes to 0 although level 2 is kept, unlike the end of a run, which stops at the
    // level's floor.
    EXPECT_EQ(rec(3).nivelTEnemy, 2);
    frames(1);
    EXPECT_FALSE(engine.find("Copy"));
}

TEST_F(RegistryTest, ALevelEarnedIsStillThereAfterARestart) {
    start(scene::kGame);
    rec(3).progress = 32;
    registry().AddProgressAchievementByID(3, 1.f);
    rec(5).progress = 15;  // as if platinum were complete
    rec(5).Check(5);
    ASSERT_EQ(rec(3).nivelTEnemy, 1);

    // A new start: the registry gone, fresh records in the resources, the stored settings read
    // again from their file.
    engine.destroy(registry().gameObject());
    frames(1);
    ASSERT_FALSE(AchievementsControl::Instance);
    platform::Settings::get().open(dir.file("settings.json"));
    // The settings and the fresh records must both be in place before the menu is entered, because
    // the new registry loads one into the other as it starts.
    aw::registerAchievementRecords();
    enter(scene::kMenu);
    EXPECT_EQ(rec(3).nivelTEnemy, 1);
    EXPECT_EQ(rec(3).progress, 33);
    EXPECT_EQ(rec(5).nivelTPlatina, 1);
    EXPECT_TRUE(rec(5).GetState());
    EXPECT_EQ(rec(5).progress, 15);
}

// A record whose stored values no play could leave (a value out of range, or complete below its top
// level) is a fresh record: nothing reached, not complete, taking progress again.
TEST_F(RegistryTest, DamagedStoredValuesGiveFreshRecords) {
    platform::Settings::get().flush();  // the fixture's own change, before the file is replaced
    // Record 4 has a level above 3 and a fractional progress; record 5 has level 2 where platinum
    // has one; record 1 claims to be complete at level 1 of 3. Record 3 is wrong only in its
    // progress, as 300 does not fit the 8-bit field, so its level survives.
    TempDir::write(
        dir.file("settings.json"),
        R"({"AchievementLevel4": 9, "AchievementProgress4": {"float": 12.5}, "AchievementUnlocked4": 1,)"
        R"( "AchievementLevel5": 2, "AchievementUnlocked5": 1, "AchievementProgress5": 7,)"
        R"( "AchievementLevel1": 1, "AchievementUnlocked1": 1, "AchievementProgress1": 90,)"
        R"( "AchievementLevel3": 3, "AchievementProgress3": 300})");
    aw::openStoredSettings(dir.file("settings.json"));
    start(scene::kShop);
    for (int id : {1, 4, 5}) {
        SCOPED_TRACE(id);
        EXPECT_EQ(rec(id).level(), 0);
        EXPECT_EQ(rec(id).progress, 0);
        EXPECT_FALSE(rec(id).GetState());
        // The cleared flag is written back, so the bad value does not return at the next start.
        EXPECT_EQ(platform::Settings::get().getInt("AchievementUnlocked" + std::to_string(id)), 0);
    }
    EXPECT_EQ(rec(3).nivelTEnemy, 3);  // in range: kept
    EXPECT_EQ(rec(3).progress, 0);
    int logged = 0;
    for (auto& line : platform::log::lines()) logged += line.find("\"Achievement") != std::string::npos;
    EXPECT_EQ(logged, 4);
    // The fresh record takes progress and reaches its first level again.
    rec(4).AddProgress(40);
    // 40 lies between the first level at 33 and the second at 50, so Check answers 1.
    EXPECT_EQ(rec(4).Check(4), 1);
}

}  // namespace
