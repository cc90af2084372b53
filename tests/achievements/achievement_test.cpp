// The achievement records and their level check.
#include <gtest/gtest.h>

#include "achievements/achievements_control.h"
#include "support/achievements_fixture.h"

namespace {

using aw::ProgressAchievement;

// The test framework builds a new fixture for each test, so the constructor starts the shop scene
// again before each body.
class RecordTest : public AchievementsTest {
  protected:
    RecordTest() { start(aw::scene::kShop); }
};

TEST_F(RecordTest, CheckPromotesOneLevelInsideItsBand) {
    struct Case {
        int level, progress, result, levelAfter;
    };
    // Bronze is given from 33 to 49, silver from 50 to 99 and gold at 100, each only from the
    // level just below. Progress 100 at level 1 therefore earns nothing, as silver's band has
    // passed and gold needs level 2.
    const Case cases[] = {
        {0, 32, 0, 0},  {0, 33, 1, 1}, {0, 34, 1, 1},  {0, 50, 0, 0},  // above the bronze band: no level
        {1, 34, 0, 1},  {1, 49, 0, 1}, {1, 50, 2, 2},  {1, 99, 2, 2},
        {1, 100, 0, 1}, {2, 99, 0, 2}, {2, 100, 3, 3}, {3, 100, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " progress " + std::to_string(c.progress));
        ProgressAchievement& r = rec(3);
        r.nivelTEnemy = static_cast<uint8_t>(c.level);
        r.progress = static_cast<uint8_t>(c.progress);
        // The rows share record 3, so the completed state from the gold row must be cleared: the
        // last row, at level 3 with progress 100, expects it to be false.
        r.SetState(false);
        EXPECT_EQ(r.Check(3), c.result);
        EXPECT_EQ(r.nivelTEnemy, c.levelAfter);
        EXPECT_EQ(r.GetState(), c.levelAfter == 3 && c.result == 3);
    }
}

// The result reports a promotion, not the level held: 33 returns 1, then 34 returns 0 while the
// level stays 1 and no second sound plays.
TEST_F(RecordTest, BronzeReturnsZeroAgainOnTheNextStep) {
    ProgressAchievement& r = rec(0);
    r.progress = 33;
    EXPECT_EQ(r.Check(0), 1);
    r.progress = 34;
    EXPECT_EQ(r.Check(0), 0);
    EXPECT_EQ(r.nivelTScore, 1);
    EXPECT_EQ(levelSounds(), 1);
}

TEST_F(RecordTest, GoldCompletesTheRecordAndHoldsItsProgressAtTheMaximum) {
    ProgressAchievement& r = rec(1);
    r.nivelTTempoT = 2;
    r.progress = 120;  // past the maximum (a handle can add more than one step)
    // The promotion accepts 120 as well as 100, then pulls the progress back to 100.
    EXPECT_EQ(r.Check(1), 3);
    EXPECT_TRUE(r.GetState());
    EXPECT_EQ(r.progress, 100);
}

TEST_F(RecordTest, EachPromotionGivesThePlatinumRecordOneStep) {
    ProgressAchievement& r = rec(4);
    // These are the lowest values of the three bands, so each pass promotes record 4 once and
    // record 5 ends with three steps.
    for (int p : {33, 50, 100}) {
        r.progress = static_cast<uint8_t>(p);
        r.Check(4);
    }
    EXPECT_EQ(r.nivelTStatus, 3);
    EXPECT_EQ(rec(5).progress, 3);
    EXPECT_EQ(levelSounds(), 3);
}

TEST_F(RecordTest, PlatinumCompletesAtExactlyFifteen) {
    ProgressAchievement& p = rec(5);
    // The match is exact, so 16 is refused just like 14. The 15 comes last because it completes
    // the record, and the single level sound shows that the first two rows promoted nothing.
    const std::pair<int, int> cases[] = {{14, 0}, {16, 0}, {15, 1}};
    for (auto [progress, result] : cases) {
        p.progress = static_cast<uint8_t>(progress);
        EXPECT_EQ(p.Check(5), result) << progress;
    }
    EXPECT_EQ(levelSounds(), 1);
    EXPECT_TRUE(p.GetState());
    EXPECT_EQ(p.nivelTPlatina, 1);
    EXPECT_EQ(p.progress, 15);  // the platinum branch does not feed itself again
}

TEST_F(RecordTest, ResetMinFallsToTheFixedFloorOfTheLevel) {
    struct Case {
        int id, level, progress, after;
    };
    // For records 0 and 2 the floors are 0, 33 and 50 at levels 0, 1 and 2, so 47 at level 1 falls
    // to 33. Level 3 keeps its progress, and the rows for records 1, 3 and 4 expect no change.
    const Case cases[] = {
        {0, 0, 20, 0},  {0, 1, 47, 33}, {0, 2, 70, 50}, {0, 3, 47, 47},
        {2, 1, 40, 33}, {1, 1, 47, 47}, {3, 2, 70, 70}, {4, 0, 20, 20},
    };
    for (const Case& c : cases) {
        ProgressAchievement& r = rec(c.id);
        *r.levelField(c.id) = static_cast<uint8_t>(c.level);
        r.progress = static_cast<uint8_t>(c.progress);
        r.ResetMin(c.id);
        EXPECT_EQ(r.progress, c.after) << "id " << c.id << " level " << c.level;
    }
}

TEST_F(RecordTest, ResetKeepsTheLevelSoAGoldRecordIsNeverPromotedAgain) {
    ProgressAchievement& r = rec(3);
    r.nivelTEnemy = 2;
    r.progress = 100;
    ASSERT_EQ(r.Check(3), 3);
    r.Reset();
    EXPECT_EQ(r.progress, 0);
    EXPECT_FALSE(r.GetState());
    EXPECT_EQ(r.nivelTEnemy, 3);
    // Every band's lowest value is tried again, and none promotes because Reset left the level at
    // 3.
    for (int p : {33, 50, 100}) {
        r.progress = static_cast<uint8_t>(p);
        EXPECT_EQ(r.Check(3), 0);
    }
}

TEST_F(RecordTest, ProgressWrapsAtAByte) {
    ProgressAchievement& r = rec(3);
    r.progress = 250;
    // The sum 260 does not fit in eight bits, so 256 is lost and 4 remains.
    EXPECT_EQ(r.AddProgress(10), 4);
    EXPECT_EQ(r.GetProgress(), 4);
}

TEST_F(RecordTest, IconsByLevel) {
    ProgressAchievement& r = rec(0);
    EXPECT_EQ(r.GetLockedIcon(), "iconLock");
    // Levels outside 1 to 4 have no icon and return an empty key.
    const std::pair<int, const char*> cases[] = {{1, "iconBronze"},  {2, "iconPrata"}, {3, "iconOuro"},
                                                 {4, "iconPlatina"}, {0, ""},          {5, ""}};
    for (auto [level, key] : cases) EXPECT_EQ(r.GetUnlockedIcon(level), key) << level;
}

TEST_F(RecordTest, TheSixRecordsLoadInIdOrderWithTitlesAndIcons) {
    auto& all = aw::AchievementsControl::Instance->GetAchievements();
    ASSERT_EQ(all.size(), 6u);
    for (int i = 0; i < 6; ++i) {
        auto* r = dynamic_cast<ProgressAchievement*>(all[i].get());
        // The cast gives null for a record of another type, so the assertion must stop the test
        // before r is used.
        ASSERT_NE(r, nullptr);
        EXPECT_EQ(r->GetID(), i);
        EXPECT_FALSE(r->GetHeader().empty());
        EXPECT_EQ(r->MaxProgress, 100);
        for (const std::string* icon : {&r->icon_lock, &r->bronze, &r->prata, &r->ouro, &r->platina})
            EXPECT_TRUE(platform::Textures::has(*icon)) << *icon;
    }
}

}  // namespace
