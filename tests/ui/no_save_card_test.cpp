// Without a save that can be made or read, the menu says so on a card and starts no game.
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <functional>
#include <string>

#include "platform/io/files.h"
#include "state/save_file.h"
#include "support/game_fixture.h"
#include "support/save_on_disk.h"
#include "ui/no_save_card.h"

using namespace aw;
using Status = GameManager::Status;

namespace {

class NoSaveCardTest : public GameTest {
  protected:
    ~NoSaveCardTest() override {
        platform::files::setReadCheck(nullptr);
        platform::files::setWriteCheck(nullptr);
    }
    std::string save() const { return dir.file("save.dat"); }
    platform::GameObject* card() { return engine.find(no_save::kCard); }
    bool cardShown() { return card() && card()->activeInHierarchy(); }
    std::string textOf(const char* n) { return engine.find(n)->require<platform::UiText>().text; }
    // A press and a release at the centre of the named interface object, one frame each.
    void tap(const char* n) {
        auto at = platform::interfaceCentreOf(n);
        ASSERT_TRUE(at) << n;
        platform::Input::get().press(*at);
        frame();
        platform::Input::get().release();
        frame();
    }
    void click(const char* n) { engine.find(n)->require<platform::UiButton>().click(); }
    int loadsOf(int scene) {
        int n = 0;
        for (int s : engine.sceneLoads()) n += s == scene;
        return n;
    }
    // PLAY and SHOP, pressed as the player does, open nothing: the card shows instead.
    void expectPlayAndShopRefused(const std::string& cause) {
        for (const char* button : {name::kStart, name::kShop}) {
            click(no_save::kBack);
            ASSERT_FALSE(cardShown()) << cause;
            tap(button);
            framesWithInput(200);  // longer than PLAY's start delay
            EXPECT_TRUE(cardShown()) << cause << ", " << button;
            EXPECT_EQ(engine.activeScene(), scene::kMenu) << cause << ", " << button;
        }
        EXPECT_EQ(loadsOf(scene::kGame), 0) << cause;
        EXPECT_EQ(loadsOf(scene::kShop), 0) << cause;
        EXPECT_EQ(engine.find(name::kPlayerShip), nullptr) << cause;
    }
};

// What keeps the save from being made or read, and how it is mended.
struct Cause {
    const char* name;
    std::function<void(const std::string&save)> make, mend;
    const char* reason;  // a part of the card's reason
};

const Cause kCauses[] = {
    {"AFolderNamedSaveDat", [](const std::string& s) { std::filesystem::create_directory(s); },
     [](const std::string& s) { std::filesystem::remove(s); }, "save.dat: Is a directory"},
    // An I/O error stands for every read that fails: it fails for the superuser too, unlike a mode.
    {"ASaveThatCannotBeRead",
     [](const std::string& s) {
         TempDir::write(s, saveBytes({3, 2, 75, 1, 1, 1, 1, 0.f, 0.f}));
         platform::files::setReadCheck([s](const std::string& p) {
             if (p == s) throw platform::files::FileError("cannot read " + p + ": Input/output error");
         });
     },
     [](const std::string&) { platform::files::setReadCheck(nullptr); }, "Input/output error"},
    {"AFullDiskAtTheFirstStart",
     [](const std::string& s) {
         platform::files::setWriteCheck([s](const std::string& p) {
             if (p == s) throw platform::files::FileError("cannot write " + p + ": No space left on device");
         });
     },
     [](const std::string&) { platform::files::setWriteCheck(nullptr); }, "No space left on device"},
};

void PrintTo(const Cause& c, std::ostream* os) {
    *os << c.name;
}

class NoSaveCauseTest : public NoSaveCardTest, public ::testing::WithParamInterface<Cause> {};

TEST_P(NoSaveCauseTest, TheCardShowsPlayAndShopAreRefusedAndTryAgainMendsIt) {
    const Cause& c = GetParam();
    const std::string folder = dir.path.string();
    c.make(save());
    engine.loadSceneNow(scene::kMenu);
    frames(2);
    ASSERT_TRUE(cardShown());
    EXPECT_EQ(textOf(no_save::kFolder), folder);
    const std::string reason = textOf(no_save::kReason);
    EXPECT_NE(reason.find(c.reason), std::string::npos) << reason;
    EXPECT_EQ(reason.find(folder), std::string::npos) << "the folder has a line of its own: " << reason;
    expectPlayAndShopRefused(c.name);

    // Trying again while the cause lasts keeps the card up.
    tap(no_save::kTryAgain);
    EXPECT_TRUE(cardShown());
    // Mended, but not yet tried again: the run still has no save it may write.
    c.mend(save());
    expectPlayAndShopRefused(c.name);
    tap(no_save::kTryAgain);
    EXPECT_FALSE(cardShown());
    frames(1);
    EXPECT_EQ(textOf(name::kHighScore), std::to_string(savedAt(save()).saveHighscore));
    tap(name::kStart);
    seconds(2.5);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
    EXPECT_NE(engine.find(name::kPlayerShip), nullptr);
    engine.loadScene(scene::kMenu);
    frames(2);
    EXPECT_FALSE(cardShown());
}

INSTANTIATE_TEST_SUITE_P(Causes, NoSaveCauseTest, ::testing::ValuesIn(kCauses),
                         [](const ::testing::TestParamInfo<Cause>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(NoSaveCardTest, AUsableSaveShowsNoCardAndPlayStarts) {
    TempDir::write(save(), saveBytes({2, 2, 30, 1, 1, 1, 1, 0.f, 0.f}));
    engine.loadSceneNow(scene::kMenu);
    frames(2);
    EXPECT_FALSE(cardShown());
    tap(name::kStart);
    seconds(2.5);
    EXPECT_EQ(engine.activeScene(), scene::kGame);
    EXPECT_EQ(engine.errorCount(), 0u);
}

// A failed reset leaves the old save as it was: it is usable, so no card.
TEST_F(NoSaveCardTest, AFailedStartUpStepWithTheOldSaveWholeShowsNoCard) {
    TempDir::write(save(), saveBytes({2, 2, 30, 1, 1, 1, 1, 0.f, 0.f}));
    platform::files::setWriteCheck([](const std::string&) { throw platform::files::FileError("disk full"); });
    EXPECT_THROW(GameManager::CreateSave(true), std::exception);
    EXPECT_EQ(GameManager::SaveUnusable(), "");
    platform::files::setWriteCheck(nullptr);
    std::filesystem::remove(save());
    EXPECT_NE(GameManager::SaveUnusable().find("the reset could not be made"), std::string::npos);
}

TEST_F(NoSaveCardTest, ASaveWithoutReadPermissionShowsTheCard) {
    if (::geteuid() == 0) GTEST_SKIP() << "the superuser reads a file whatever its mode";
    TempDir::write(save(), saveBytes({2, 2, 30, 1, 1, 1, 1, 0.f, 0.f}));
    ASSERT_EQ(::chmod(save().c_str(), 0), 0);
    engine.loadSceneNow(scene::kMenu);
    frames(2);
    EXPECT_TRUE(cardShown());
    EXPECT_NE(textOf(no_save::kReason).find("Permission denied"), std::string::npos);
    expectPlayAndShopRefused("no read permission");
    ::chmod(save().c_str(), 0644);
}

TEST(NoSaveCardReason, TheFolderIsLeftOutOfTheMessageAndTheFirstLetterIsACapital) {
    EXPECT_EQ(
        NoSaveCard::cardReason("no save could be made: cannot replace /d/x/save.dat: Is a directory", "/d/x"),
        "No save could be made: cannot replace save.dat: Is a directory");
    EXPECT_EQ(NoSaveCard::cardReason("cannot open /d/x/save.dat, nor /d/x/save.dat.tmp.1", "/d/x"),
              "Cannot open save.dat, nor save.dat.tmp.1");
    EXPECT_EQ(NoSaveCard::cardReason("cannot open /elsewhere/save.dat", "/d/x"),
              "Cannot open /elsewhere/save.dat");
    EXPECT_EQ(NoSaveCard::cardReason("", "/d/x"), "");
}

}  // namespace
