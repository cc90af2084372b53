// The saved record is read from save.dat once per change of the file, whoever changed it.
#include <sys/stat.h>

#include <string>

#include "economy/loja_manager.h"
#include "platform/io/file_stamp.h"
#include "platform/io/files.h"
#include "state/save_file.h"
#include "support/game_fixture.h"
#include "support/save_on_disk.h"

using namespace aw;
using Status = GameManager::Status;

namespace {

// Counts the reads of the save file while it lives.
struct SaveReads {
    int count = 0;
    SaveReads() {
        platform::files::setReadCheck([this](const std::string& path) {
            if (path == Status::saveFile()) ++count;
        });
    }
    ~SaveReads() { platform::files::setReadCheck(nullptr); }
};

class SaveRecordTest : public GameTest {
  protected:
    GameManager& gm() { return *GameManager::instance; }
    std::string save() const { return dir.file("save.dat"); }
    std::string textOf(const char* n) { return engine.find(n)->require<platform::UiText>().text; }
    void show(int scene, int n = 2) {
        engine.loadScene(scene);
        frames(n);
    }
    // Asks for every value many times; returns the balance.
    int32_t askOften() {
        int32_t balance = 0;
        for (int i = 0; i < 20; ++i)
            for (const char* id : {status::kHp, status::kDano, status::kHighscore})
                balance = gm().PickStatus(id);
        return balance;
    }
};

// Counting reads needs a file clock finer than a millisecond: where the file system keeps
// coarser times (the browser's), a change of the same size in place within the tick of the last
// one leaves the stamp as it was, so the save is read again on each call until the tick has
// passed, a number of reads that depends on the speed of the machine.
class SaveReadsTest : public SaveRecordTest {
  protected:
    void SetUp() override {
        TempDir::write(dir.file("clock"), "x");
        if (platform::files::clockTickNs(platform::files::stamp(dir.file("clock"))) > 1000)
            GTEST_SKIP() << "the file system keeps times to the millisecond or coarser";
    }
};

TEST_F(SaveReadsTest, PickStatusReadsTheSaveOncePerChangeNotPerCall) {
    engine.loadSceneNow(scene::kMenu);  // a first start: the new save is made, not read
    frames(1);
    SaveReads reads;
    EXPECT_EQ(askOften(), 0);
    EXPECT_EQ(reads.count, 0) << "the save this program wrote is kept, not read back";

    Status::highscore = 40;
    gm().Save();
    EXPECT_EQ(askOften(), 40);
    EXPECT_EQ(reads.count, 0) << "a save by this program";

    struct Change {
        const char* who;
        void (*write)(const std::string& path, const std::string& bytes);
        int32_t balance;
    };
    for (const Change& c : {Change{"another program replaces it", platform::files::writeAtomic, 70},
                            Change{"the player rewrites it in place", TempDir::write, 90},
                            Change{"the same bytes written again", TempDir::write, 90}}) {
        const int before = reads.count;
        c.write(save(), saveBytes({3, 2, c.balance, 1, 1, 1, 1, 0.f, 0.f}));
        Status::hp = -5;
        EXPECT_EQ(askOften(), c.balance) << c.who;
        EXPECT_EQ(Status::hp, 3) << c.who;
        EXPECT_EQ(reads.count, before + 1) << c.who;
    }
    // A change of the file's mode alone is a change too: it may no longer be readable.
    const int before = reads.count;
    ASSERT_EQ(::chmod(save().c_str(), 0644), 0);
    askOften();
    EXPECT_EQ(reads.count, before + 1);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(SaveReadsTest, AnUnreadableSaveIsReadOnceAndFailsEveryCallUntilItChanges) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    SaveReads reads;
    TempDir::write(save(), "not a save");
    for (int i = 0; i < 3; ++i) {
        Status::hp = 7;
        EXPECT_THROW(gm().PickStatus(status::kHp), SaveFormatError);
        EXPECT_THROW(gm().Load(), SaveFormatError);
        EXPECT_EQ(Status::hp, 7) << "a failed read changes no value";
    }
    EXPECT_EQ(reads.count, 1);
    platform::files::remove(save());
    EXPECT_THROW(gm().PickStatus(status::kHp), platform::files::FileError);
    EXPECT_THROW(gm().PickStatus(status::kHp), platform::files::FileError);
    EXPECT_EQ(reads.count, 2);
    TempDir::write(save(), saveBytes({4, 1, 12, 1, 1, 1, 1, 0.f, 0.f}));
    EXPECT_EQ(gm().PickStatus(status::kHp), 4);
    EXPECT_EQ(reads.count, 3);
}

// A later start at the menu, the shop with a buy, and back: the save is read once, by the
// start-up's check, however many times the menu and the shop ask for it.
TEST_F(SaveReadsTest, AVisitOfTheMenuAndTheShopReadsTheSaveOnce) {
    TempDir::write(save(), saveBytes({2, 3, 500, 1, 1, 1, 1, 0.f, 0.f}));
    SaveReads reads;
    engine.loadSceneNow(scene::kMenu);
    frames(30);
    EXPECT_EQ(textOf(name::kHighScore), "500");
    show(scene::kShop, 30);
    engine.find(name::kShopCanvas)->require<LojaManager>().Upgrade(status::kHp);  // costs 60
    frames(30);
    EXPECT_EQ(textOf(name::kHpLevel), "Current: 3");
    show(scene::kMenu, 30);
    EXPECT_EQ(textOf(name::kHighScore), "440");
    EXPECT_EQ(reads.count, 1);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(SaveRecordTest, AnotherProgramsChangeIsShownAtTheNextSceneLoad) {
    engine.loadSceneNow(scene::kMenu);
    frames(2);
    EXPECT_EQ(textOf(name::kHighScore), "0");
    platform::files::writeAtomic(save(), saveBytes({5, 6, 55, 1, 1, 1, 1, 0.f, 0.f}));
    frames(5);
    EXPECT_EQ(textOf(name::kHighScore), "0") << "not looked for every frame";
    show(scene::kMenu);
    EXPECT_EQ(textOf(name::kHighScore), "55");
    show(scene::kShop);
    EXPECT_EQ(textOf(name::kHpLevel), "Current: 5");
    EXPECT_EQ(textOf(name::kDanoLevel), "Current: 6");
    EXPECT_EQ(textOf(name::kHighScore), "55");
}

}  // namespace
