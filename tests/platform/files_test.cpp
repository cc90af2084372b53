#include "platform/io/files.h"

#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <optional>
#include <vector>

#include "platform/io/log.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
namespace files = platform::files;

namespace {

#ifndef __EMSCRIPTEN__
// Two programs saving into one folder at the same time: every write of each one succeeds and the
// file always holds one whole write of one of them.
TEST(FilesTest, TwoProcessesWritingOneFileNeverSpoilEachOther) {
    TempDir dir;
    const std::string target = dir.file("save.dat");
    const std::string mine(274, 'p'), theirs(274, 'c');
    constexpr int kWrites = 400;
    // Writes `bytes` kWrites times; returns the failed writes. `check` runs after each write.
    auto writeMany = [&](const std::string& bytes, bool check) {
        int failures = 0;
        for (int i = 0; i < kWrites; ++i) {
            try {
                files::writeAtomic(target, bytes);
            } catch (const std::exception&) {
                ++failures;
            }
            if (!check) continue;
            const std::string now = TempDir::read(target);
            EXPECT_TRUE(now == mine || now == theirs) << "a mixed or partial file after write " << i;
        }
        return failures;
    };
    pid_t child = ::fork();
    if (child == 0) ::_exit(writeMany(theirs, false) == 0 ? 0 : 1);
    const int failures = writeMany(mine, true);
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_EQ(failures, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the other process's writes failed";
}

TEST(FilesTest, TemporariesOfProcessesThatAreGoneAreRemovedAtStart) {
    TempDir dir;
    pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ::waitpid(gone, nullptr, 0);
    const std::string goneId = std::to_string(gone);
    struct Case {
        std::string name;
        bool removed;
    };
    const Case cases[] = {
        {"save.dat.tmp." + goneId, true},
        {"best.json.tmp." + goneId, true},
        {"save.dat.tmp." + std::to_string(::getppid()), false},  // a running program's own
        {"photo.tmp." + goneId, false},                          // not a file the program writes
        {"old-save.dat.tmp." + goneId, false},
        {"notes.tmp.txt", false},
    };
    for (const Case& c : cases) TempDir::write(dir.file(c.name), "x");
    files::setDataDir(dir.path.string());
    files::removeStaleTemporaries({"save.dat", "best.json"});
    for (const Case& c : cases) EXPECT_EQ(fs::exists(dir.file(c.name)), !c.removed) << c.name;
}

// Whatever holds a kept-aside name (a folder, a file, a link to nowhere) is passed over, never
// replaced; once every name is taken the file stays where it is.
TEST(FilesTest, AFileIsKeptAsideUnderTheFirstFreeName) {
    TempDir dir;
    const std::string p = dir.file("save.dat");
    TempDir::write(p, "damaged");
    fs::create_directory(p + ".bad");
    TempDir::write(p + ".bad1", "earlier");
    fs::create_symlink(dir.file("nowhere"), p + ".bad2");
    EXPECT_EQ(files::keepAside(p), p + ".bad3");
    EXPECT_EQ(TempDir::read(p + ".bad3"), "damaged");
    EXPECT_TRUE(fs::is_directory(p + ".bad"));
    EXPECT_EQ(TempDir::read(p + ".bad1"), "earlier");
    EXPECT_TRUE(fs::is_symlink(p + ".bad2"));

    for (int i = 4; i < 1000; ++i) TempDir::write(p + ".bad" + std::to_string(i), "");
    TempDir::write(p, "damaged again");
    EXPECT_THROW(files::keepAside(p), files::FileError);
    EXPECT_EQ(TempDir::read(p), "damaged again");
}
#endif

TEST(FilesTest, MissingFileIsNotAnUnreachableOne) {
    TempDir dir;
    EXPECT_FALSE(files::exists(dir.file("save.dat")));
    EXPECT_FALSE(files::exists(dir.file("no-folder/save.dat")));
    TempDir::write(dir.file("plain"), "x");
    EXPECT_FALSE(files::exists(dir.file("plain/save.dat")));  // a file where a folder should be
    EXPECT_THROW(files::setDataDir(""), files::FileError);
    EXPECT_THROW(files::setDataDir(dir.file("plain")), files::FileError);
}

// A folder that cannot be synced after the rename: the new file is in place, so the write and the
// move count as made, and the sync's failure is logged.
TEST(FilesTest, AFailedSyncAfterTheRenameIsLoggedAndTheChangeStands) {
    TempDir dir;
    const std::string p = dir.file("save.dat");
    TempDir::write(p, "old");
    platform::log::clear();
    files::setFolderSyncCheck([](const std::string& folder) {
        throw files::FileError("cannot sync the folder " + folder + ": Input/output error");
    });
    EXPECT_NO_THROW(files::writeAtomic(p, "new"));
    EXPECT_EQ(TempDir::read(p), "new");
    std::string aside;
    EXPECT_NO_THROW(aside = files::keepAside(p));
    files::setFolderSyncCheck(nullptr);
    EXPECT_EQ(aside, p + ".bad");
    EXPECT_FALSE(std::filesystem::exists(p));
    EXPECT_EQ(TempDir::read(aside), "new");
    ASSERT_EQ(platform::log::lines().size(), 2u);
    EXPECT_NE(platform::log::lines()[0].find("Input/output error"), std::string::npos);
}

// Files written together share their folder's sync: one, at the end of the outermost scope,
// once every file is in place; alone, each write syncs the folder before it returns.
TEST(FilesTest, FilesWrittenTogetherShareOneFolderSyncAfterTheirRenames) {
    struct Case {
        const char* what;
        bool together, nested;
        int syncsBeforeTheEnd, syncs;
    };
    const Case cases[] = {
        {"alone", false, false, 2, 2},
        {"together", true, false, 0, 1},
        {"together, nested", true, true, 0, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        const std::string save = dir.file("save.dat"), settings = dir.file("settings.json");
        std::vector<std::string> seen;  // what the save and the settings held at each sync
        files::setFolderSyncCheck([&](const std::string& folder) {
            EXPECT_EQ(fs::path(folder), fs::path(save).parent_path());
            seen.push_back(TempDir::read(save) + (fs::exists(settings) ? "+" + TempDir::read(settings) : ""));
        });
        size_t beforeTheEnd = 0;
        {
            std::optional<files::SharedFolderSync> outer, inner;
            if (k.together) outer.emplace();
            if (k.nested) inner.emplace();
            files::writeAtomic(save, "s");
            files::writeAtomic(settings, "t");
            inner.reset();
            beforeTheEnd = seen.size();
        }
        files::setFolderSyncCheck(nullptr);
        EXPECT_EQ(beforeTheEnd, static_cast<size_t>(k.syncsBeforeTheEnd));
        ASSERT_EQ(seen.size(), static_cast<size_t>(k.syncs));
        EXPECT_EQ(seen.back(), "s+t");
    }
}

#ifndef __EMSCRIPTEN__
// Held for the first frame, files written together are in place when their scope ends, without
// waiting for their syncs; those are all made when syncHeldFiles is called. A scope that does not
// ask for it, or one made while nothing is held, syncs at its end.
TEST(FilesTest, SyncsHeldForTheFirstFrameAreMadeByItsEndAndOnlyWhenAskedFor) {
    using Durable = files::SharedFolderSync::Durable;
    struct Case {
        const char* what;
        bool holding;
        Durable when;
        bool syncedAtTheEnd;
    };
    const Case cases[] = {
        {"held for the first frame", true, Durable::AfterTheFirstFrame, false},
        {"a scope that does not ask", true, Durable::AtTheEnd, true},
        {"nothing held", false, Durable::AfterTheFirstFrame, true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        TempDir dir;
        const std::string save = dir.file("save.dat"), settings = dir.file("settings.json");
        std::vector<std::string> seen;  // what the two files held at each folder sync
        files::setFolderSyncCheck(
            [&](const std::string&) { seen.push_back(TempDir::read(save) + "+" + TempDir::read(settings)); });
        if (k.holding) files::holdSyncsForFirstFrame();
        {
            files::SharedFolderSync together(k.when);
            files::writeAtomic(save, "s");
            files::writeAtomic(settings, "t");
        }
        EXPECT_EQ(TempDir::read(save), "s");
        EXPECT_EQ(TempDir::read(settings), "t");
        EXPECT_EQ(seen.size(), k.syncedAtTheEnd ? 1u : 0u);
        files::syncHeldFiles();
        EXPECT_EQ(seen, std::vector<std::string>{"s+t"});
        // Nothing is held any more: the next scope that asks syncs at its end.
        {
            files::SharedFolderSync together(Durable::AfterTheFirstFrame);
            files::writeAtomic(save, "s2");
        }
        files::setFolderSyncCheck(nullptr);
        EXPECT_EQ(seen.size(), 2u);
    }
}
#endif

// A write that fails inside the scope does not keep the folder of one made before it unsynced.
TEST(FilesTest, AFailedWriteTogetherStillSyncsTheFolderOfTheOneMade) {
    TempDir dir;
    const std::string save = dir.file("save.dat"), settings = dir.file("settings.json");
    int syncs = 0;
    files::setFolderSyncCheck([&](const std::string&) { ++syncs; });
    files::setWriteCheck([&](const std::string& p) {
        if (p == settings) throw files::FileError("cannot write " + p + ": No space left on device");
    });
    try {
        files::SharedFolderSync together;
        files::writeAtomic(save, "s");
        files::writeAtomic(settings, "t");
        ADD_FAILURE() << "the settings' write should have failed";
    } catch (const files::FileError&) {
    }
    files::setWriteCheck(nullptr);
    files::setFolderSyncCheck(nullptr);
    EXPECT_EQ(syncs, 1);
    EXPECT_EQ(TempDir::read(save), "s");
    EXPECT_FALSE(fs::exists(settings));
}

}  // namespace
