// The achievements screen's list, in the game's own scenes.
#include <gtest/gtest.h>

#include <cstdio>

#include "achievements/achievement_element.h"
#include "achievements/achievements_list.h"
#include "platform/io/resources.h"
#include "support/game_fixture.h"

namespace {

using aw::AchievementsControl;
using aw::ProgressAchievement;

class ListTest : public GameTest {
  protected:
    // Passes through the menu before opening the list, so records set up by a test meet the menu's
    // per-run fallback first and the rows show what is left after it.
    void showList() {
        engine.loadSceneNow(aw::scene::kMenu);
        frames(1);
        engine.loadScene(aw::scene::kAchievements);
        frames(2);
    }
    ProgressAchievement& rec(int id) {
        // The same objects the registry loads.
        return dynamic_cast<ProgressAchievement&>(
            *platform::Resources::loadAll<aw::Achievement>(aw::resource::kAchievements).at(id));
    }
    // Looked up afresh on each call through the list object, so it works only while the
    // achievements scene is loaded.
    platform::GameObject& row(int i) {
        auto& list = engine.find(aw::name::kList)->require<aw::AchievementsList>();
        return *list.achievementInstances.at(i);
    }
    platform::UiText& text(int i, const char* child) {
        return row(i).findChild(child)->require<platform::UiText>();
    }
    // The state text's colour as #RRGGBB.
    std::string stateColour(int i) {
        // Adding one half before the cast rounds to the nearest step instead of cutting off:
        // 232/255 comes back as 232, printed as E8. The buffer holds exactly the hash, six digits
        // and the terminator, so channels must stay between 0 and 1.
        platform::Color c = text(i, "state").color;
        char out[8];
        std::snprintf(out, sizeof out, "#%02X%02X%02X", int(c.r * 255.f + .5f), int(c.g * 255.f + .5f),
                      int(c.b * 255.f + .5f));
        return out;
    }
    std::string icon(int i) {
        return row(i).findChild(aw::name::kRowIcon)->require<platform::UiImage>().sprite;
    }
};

TEST_F(ListTest, AFreshListShowsEveryRecordLocked) {
    showList();
    auto& rows = engine.find(aw::name::kListRect)->transform().children();
    ASSERT_EQ(rows.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        EXPECT_EQ(rows[i], &row(i));
        EXPECT_EQ(row(i).name(), AchievementsControl::Instance->GetAchievements()[i]->name);
        EXPECT_EQ(row(i).require<aw::AchievementElement>().GetAchievementID(), i);
        EXPECT_EQ(text(i, "header").text, rec(i).GetHeader());
        // The first five records count to 100 percent, while the last one counts the fifteen
        // levels the other five can give.
        EXPECT_EQ(text(i, "state").text, i < 5 ? "0/100%" : "0/15");
        EXPECT_EQ(stateColour(i), "#E83838");
        EXPECT_EQ(icon(i), "iconLock");
    }
}

TEST_F(ListTest, RowsShowLevelsAndCompletion) {
    rec(0).nivelTScore = 1;
    rec(0).progress = 33;
    rec(3).nivelTEnemy = 3;
    // Records 3 and 5 are marked complete. Record 5 keeps its progress untouched and still has to
    // read Completo, so the text follows the state and not the count.
    rec(3).SetState(true);
    rec(3).progress = 100;
    rec(4).nivelTStatus = 2;
    rec(4).progress = 61;
    rec(5).nivelTPlatina = 1;
    rec(5).SetState(true);
    // Stored as well as set, so that loading the records from the settings gives these same
    // values.
    for (int id : {0, 3, 4, 5}) rec(id).Store();
    showList();
    EXPECT_EQ(text(0, "state").text, "33/100%");  // the menu's fallback keeps the bronze floor
    EXPECT_EQ(icon(0), "iconBronze");
    EXPECT_EQ(text(3, "state").text, "Completo");
    EXPECT_EQ(stateColour(3), "#1CC046");
    // A silver level alone does not change the colour: it stays the red of a locked record until
    // the record is complete.
    EXPECT_EQ(stateColour(4), "#E83838");
    EXPECT_EQ(icon(3), "iconOuro");
    EXPECT_EQ(text(4, "state").text, "61/100%");
    EXPECT_EQ(icon(4), "iconPrata");
    EXPECT_EQ(text(5, "state").text, "Completo");
    EXPECT_EQ(icon(5), "iconPlatina");
}

TEST_F(ListTest, TheTotalTimeRowFollowsEachWholeSecondAndANewLevelShowsTheNotice) {
    showList();
    auto& s = platform::Settings::get();
    // Just under one step, so the next whole second of play tips the accumulator over without
    // waiting minutes.
    s.setFloat("TempoT", 0.999f);
    // From 31 the first step gives 32, which is no level, and the second gives 33, which is
    // bronze. Both cases are seen on the open list.
    rec(1).progress = 31;
    rec(1).Store();
    seconds(1.0);
    EXPECT_EQ(text(1, "state").text, "32/100%");
    // The step before emptied the accumulator, so it has to be filled again.
    s.setFloat("TempoT", 0.999f);
    seconds(1.0);
    EXPECT_EQ(text(1, "state").text, "33/100%");
    EXPECT_EQ(icon(1), "iconBronze");
    EXPECT_EQ(text(5, "state").text, "1/15");  // the platinum step is shown live too
    EXPECT_EQ(engine.find(aw::name::kNoticeName)->require<platform::UiText>().text, rec(1).GetHeader());
    EXPECT_EQ(engine.find(aw::name::kNoticeIcon)->require<platform::UiImage>().sprite, "iconBronze");
}

TEST_F(ListTest, TheListLeavesTheRegistryWithItsScene) {
    showList();
    EXPECT_EQ(AchievementsControl::Instance->observers.size(), 1u);
    engine.loadScene(aw::scene::kMenu);
    frames(2);
    // The registry outlives the scene, so a list that stayed registered would be called after its
    // own end.
    EXPECT_TRUE(AchievementsControl::Instance->observers.empty());
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(ListTest, EveryScreenButTheMenuCarriesTheNotice) {
    engine.loadSceneNow(aw::scene::kMenu);
    frames(1);
    EXPECT_FALSE(engine.find(aw::name::kNoticeUnlocked));
    for (int index : {aw::scene::kGame, aw::scene::kGameOver, aw::scene::kShop, aw::scene::kAchievements}) {
        engine.loadScene(index);
        frames(3);
        SCOPED_TRACE(index);
        EXPECT_TRUE(engine.find(aw::name::kNoticeName));
        EXPECT_TRUE(engine.find(aw::name::kNoticeIcon));
        auto* unlocked = engine.find(aw::name::kNoticeUnlocked);
        ASSERT_TRUE(unlocked);
        EXPECT_TRUE(unlocked->require<platform::Animator>().hasState(aw::anim::kFade));
        // The registry's own references must point at the notice of the scene just loaded, since
        // the objects of the scene before are gone.
        EXPECT_TRUE(AchievementsControl::Instance->achievement_header);
        EXPECT_TRUE(AchievementsControl::Instance->achievement_icon);
    }
}

}  // namespace
