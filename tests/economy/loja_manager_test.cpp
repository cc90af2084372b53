/*
 * Checks the shop page from the tap to the save: what a level costs, when a buy goes through, and
 * what is then stored and shown. The tests enter the shop scene with a chosen balance and levels,
 * act on it, and mostly compare the saved status, the page's texts, the alert's dialog states and
 * the engine's error count. A level costs its current number times 30, and a refused buy leaves
 * the save as it was. Some tests make the save unwritable or unreadable to show that balance and
 * level change together or not at all.
 */
#include "economy/loja_manager.h"

#include "achievements/achievement.h"
#include "achievements/achievements_control.h"
#include "platform/io/files.h"
#include "support/shop_fixture.h"

using namespace aw;
using Status = GameManager::Status;

namespace {

class ShopTest : public AdvertGameTest {
  protected:
    LojaManager& shop() { return engine.find(name::kShopCanvas)->require<LojaManager>(); }
    std::string textOf(const char* name) { return engine.find(name)->require<platform::UiText>().text; }
    // What the upgrades achievement has gathered toward its next step.
    float upgradeAccumulator() { return platform::Settings::get().getFloat(setting::kStatus); }
    // The id must name a ProgressAchievement, because the cast gives null for a record of another
    // type.
    int upgradeSteps() {
        auto record = AchievementsControl::Instance->FindAchievementByID(LojaManager::kUpgradesAchievement);
        return std::dynamic_pointer_cast<ProgressAchievement>(record)->GetProgress();
    }
};

TEST_F(ShopTest, AFreshSaveShowsLevelOneAtThirtyAndEitherBuyOpensTheDialog) {
    enterWith(scene::kShop, 0);
    EXPECT_EQ(engine.errorCount(), 0u);
    EXPECT_EQ(textOf(name::kHpLevel), "Current: 1");
    EXPECT_EQ(textOf(name::kDanoLevel), "Current: 1");
    EXPECT_EQ(textOf(name::kHpCost), "Cost: 30");
    EXPECT_EQ(textOf(name::kDanoCost), "Cost: 30");
    for (const char* button : {name::kUpgradeHp, name::kUpgradeDano}) {
        auto alert = countAlertStates();
        tap(button);
        EXPECT_EQ(alert->entered[anim::kDialog], 1) << button;
        EXPECT_TRUE(shop().dialogOpen);
        // The dialog closes by itself; 3.1 seconds is enough for its whole routine, so the second
        // button starts from a closed dialog.
        seconds(3.1);
        EXPECT_EQ(alert->entered[anim::kDialogClose], 1) << button;
        EXPECT_FALSE(shop().dialogOpen);
    }
    EXPECT_EQ(saved().saveHighscore, 0);
    EXPECT_EQ(saved().saveHp, 1);
    EXPECT_EQ(saved().saveDano, 1);
    // Refused buys must not count toward the upgrades achievement.
    EXPECT_EQ(upgradeAccumulator(), 0.f);
}

TEST_F(ShopTest, ABuyTakesTheCostRaisesTheLevelAndSavesAtOnce) {
    struct Case {
        const char* button;
        int32_t balance, hp, dano;
        int32_t wantBalance, wantHp, wantDano;
    };
    // Each row gives balance and levels before and after one tap. In the second, damage level 4
    // costs 4 * 30 = 120, so 200 becomes 80. In the third, health level 3 costs 90 and 89 does not
    // cover it. In the last, 250 * 30 = 7500 leaves 2500.
    for (const Case& c : std::initializer_list<Case>{
             {name::kUpgradeHp, 30, 1, 1, 0, 2, 1},      // the balance equal to the cost buys
             {name::kUpgradeDano, 200, 3, 4, 80, 3, 5},  // the cost comes from the damage level
             {name::kUpgradeHp, 89, 3, 1, 89, 3, 1},     // one point short: nothing changes
             {name::kUpgradeDano, 10000, 1, 250, 2500, 1, 251},
         }) {
        enterWith(scene::kShop, c.balance, c.hp, c.dano);
        // Cleared for each row so that the check below sees the progress of this tap alone, not a
        // sum over the rows before it.
        platform::Settings::get().setFloat(setting::kStatus, 0.f);
        tap(c.button);
        SavedStatus s = saved();
        EXPECT_EQ(s.saveHighscore, c.wantBalance) << c.button << " " << c.balance;
        EXPECT_EQ(s.saveHp, c.wantHp) << c.button << " " << c.balance;
        EXPECT_EQ(s.saveDano, c.wantDano) << c.button << " " << c.balance;
        // A changed balance is enough to tell a purchase, since the lowest cost is 30 and so no
        // buy can leave the balance equal.
        bool bought = c.wantBalance != c.balance;
        EXPECT_NEAR(upgradeAccumulator(), bought ? LojaManager::kProgressPerLevel : 0.f, 1e-6);
        EXPECT_EQ(shop().dialogOpen, !bought);
        // The page shows the new level and cost from the next frame on.
        EXPECT_EQ(textOf(name::kHpLevel), "Current: " + std::to_string(c.wantHp));
        EXPECT_EQ(textOf(name::kDanoCost), "Cost: " + std::to_string(c.wantDano * 30));
    }
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(ShopTest, ThreeQuickTapsWithTooFewPointsOpenTheDialogOnce) {
    enterWith(scene::kShop, 59, 2, 2);
    auto alert = countAlertStates();
    // Health level 2 costs 60 against 59 points, so each tap is refused. The taps come half a
    // second apart, while the routine of the first is still running, and must not start it again.
    for (int i = 0; i < 3; ++i) {
        tap(name::kUpgradeHp);
        seconds(0.5);
    }
    seconds(3.0);
    EXPECT_EQ(alert->entered[anim::kDialog], 1);
    EXPECT_EQ(alert->entered[anim::kDialogClose], 1);
    EXPECT_EQ(saved().saveHighscore, 59);
    // Once the routine is over, the next refused buy opens the dialog again.
    tap(name::kUpgradeDano);
    EXPECT_EQ(alert->entered[anim::kDialog], 2);
}

TEST_F(ShopTest, ACoveredBuyGoesThroughWhileTheDialogIsOpen) {
    enterWith(scene::kShop, 40, 2, 1);
    tap(name::kUpgradeHp);  // costs 60: refused
    ASSERT_TRUE(shop().dialogOpen);
    // An open dialog holds back only another dialog, not a purchase: 40 points still cover the 30
    // for damage level 1 and leave 10.
    tap(name::kUpgradeDano);  // costs 30: bought
    EXPECT_EQ(saved().saveHighscore, 10);
    EXPECT_EQ(saved().saveDano, 2);
}

TEST_F(ShopTest, AnUnknownIdChangesNothingAndOpensNoDialog) {
    enterWith(scene::kShop, 500);
    auto alert = countAlertStates();
    // Calls the method directly, since the page's buttons pass only known ids. The 500 points
    // would cover a level, so it is the id that stops the buy, and it must not be mistaken for a
    // lack of points.
    shop().Upgrade("Hp");
    shop().Upgrade("");
    frames(2);
    EXPECT_EQ(alert->entered[anim::kDialog], 0);
    EXPECT_EQ(saved().saveHighscore, 500);
    EXPECT_EQ(saved().saveHp, 1);
}

TEST_F(ShopTest, TwoLevelsBoughtMakeOneStepOfTheUpgradesAchievement) {
    // 90 points cover both level 1 upgrades at 30 each. The first adds only part of a step, the
    // second completes it, and it does not matter that they raise different levels.
    enterWith(scene::kShop, 90);
    int steps = upgradeSteps();
    tap(name::kUpgradeHp);
    EXPECT_EQ(upgradeSteps(), steps);
    tap(name::kUpgradeDano);
    EXPECT_EQ(upgradeSteps(), steps + 1);
}

TEST_F(ShopTest, TheCirclesTurnTenDegreesASecondInOppositeWays) {
    enterWith(scene::kShop, 0);
    float dano0 = engine.find(name::kDanoCirculo)->transform().rotation();
    float vida0 = engine.find(name::kVidaCirculo)->transform().rotation();
    seconds(1.0);
    EXPECT_NEAR(engine.find(name::kDanoCirculo)->transform().rotation() - dano0, -10.f, 0.01f);
    EXPECT_NEAR(engine.find(name::kVidaCirculo)->transform().rotation() - vida0, 10.f, 0.01f);
}

TEST_F(ShopTest, BackReturnsToTheMenu) {
    enterWith(scene::kShop, 0);
    tap(name::kBack);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
}

TEST_F(ShopTest, ABuyThatCannotBeSavedLosesNothing) {
    enterWith(scene::kShop, 100, 2, 2);
    // With saving blocked, the 60 points for health level 2 must stay in the balance and the page
    // must go on showing level 2. The same tap after unblocking then succeeds from that state: 100
    // - 60 = 40.
    blockSaves(true);
    uint64_t before = engine.errorCount();
    tap(name::kUpgradeHp);
    EXPECT_GT(engine.errorCount(), before);
    EXPECT_EQ(saved().saveHighscore, 100);
    EXPECT_EQ(saved().saveHp, 2);
    EXPECT_EQ(textOf(name::kHpLevel), "Current: 2");
    blockSaves(false);
    tap(name::kUpgradeHp);
    EXPECT_EQ(saved().saveHighscore, 40);
    EXPECT_EQ(saved().saveHp, 3);
}

TEST_F(ShopTest, AnUnreadableSaveEndsTheStepAndNothingElse) {
    enterWith(scene::kShop, 120);
    TempDir::write(Status::saveFile(), "not a save");
    uint64_t before = engine.errorCount();
    tap(name::kUpgradeHp);
    EXPECT_GT(engine.errorCount(), before);
    // The bytes must stay as they were: a failed read must not lead to fresh values being written
    // over the player's file. The Back button must still work after the error.
    EXPECT_EQ(TempDir::read(Status::saveFile()), "not a save");
    tap(name::kBack);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
}

// Fails the `failing`-th write of the save file from now on (counting from 1).
struct FailingSaveWrite {
    explicit FailingSaveWrite(int failing) {
        // The count lives inside the mutable lambda, so it starts at 1 for each new object and
        // rises only for the save file's path. Just one write fails; those before and after it
        // pass.
        platform::files::setWriteCheck([failing, n = 0](const std::string& path) mutable {
            if (path == Status::saveFile() && ++n == failing)
                throw platform::files::FileError("the disk is full");
        });
    }
    // The check is set for the whole process, so it is removed here to keep later writes and tests
    // free of it.
    ~FailingSaveWrite() { platform::files::setWriteCheck(nullptr); }
};

TEST_F(ShopTest, ABuyIsSavedWholeOrNotAtAll) {
    struct Case {
        int failing;  // which write of the save fails
        int32_t wantBalance, wantHp;
    };
    // With the first write failing, nothing is bought and one error is counted. With the second
    // failing, the purchase is already stored, 100 - 30 = 70 at level 2, and no error is counted.
    for (const Case& c : std::initializer_list<Case>{{1, 100, 1}, {2, 70, 2}}) {
        enterWith(scene::kShop, 100, 1, 1);
        const uint64_t errors = engine.errorCount();
        {
            // The inner scope ends the fault before the save is read back and before the next row
            // sets up its own.
            FailingSaveWrite fault(c.failing);
            tap(name::kUpgradeHp);
        }
        SavedStatus s = saved();
        EXPECT_EQ(s.saveHighscore, c.wantBalance) << c.failing;
        EXPECT_EQ(s.saveHp, c.wantHp) << c.failing;
        EXPECT_EQ(engine.errorCount(), errors + (c.failing == 1 ? 1 : 0)) << c.failing;
        EXPECT_EQ(textOf(name::kHpLevel), "Current: " + std::to_string(c.wantHp)) << c.failing;
    }
}

TEST_F(ShopTest, AHugeLevelCostsWhatItSaysAndIsNotBought) {
    // The cost is 100000000 * 30 = 3000000000, above the 32-bit maximum of 2147483647. Worked out
    // in 32 bits it would wrap to a negative number, which any balance covers, so it needs a wider
    // type.
    enterWith(scene::kShop, 2147483647, 100000000, 1);
    EXPECT_EQ(textOf(name::kHpCost), "Cost: 3000000000");
    auto alert = countAlertStates();
    tap(name::kUpgradeHp);
    EXPECT_EQ(alert->entered[anim::kDialog], 1);
    EXPECT_EQ(saved().saveHp, 100000000);
    EXPECT_EQ(saved().saveHighscore, 2147483647);
    EXPECT_EQ(engine.errorCount(), 0u);
}

}  // namespace
