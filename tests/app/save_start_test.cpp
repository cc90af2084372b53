// The game started as a user starts it, with its save in trouble: folders it may not write,
// files it may not read, a disk that is full, options that make no sense.
#ifndef __EMSCRIPTEN__
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <regex>

#include "state/save_file.h"
#include "support/program.h"
#include "support/save_on_disk.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

// Every file of a folder and its contents.
std::map<std::string, std::string> folderContents(const fs::path& d) {
    std::map<std::string, std::string> out;
    for (auto& e : fs::directory_iterator(d))
        out[e.path().filename().string()] = TempDir::read(e.path().string());
    return out;
}

int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

class SaveStartTest : public ::testing::Test {
  protected:
    SaveStartTest() : data(dir.path / "data") {
        fs::create_directories(data);
        // The folder may be entered by the unprivileged user but, unless a test opens it up, not
        // written: a read-only folder.
        fs::permissions(dir.path, fs::perms::owner_all | fs::perms::group_exec | fs::perms::others_exec);
        fs::permissions(data, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }
    std::string save() const { return (data / "save.dat").string(); }
    std::vector<std::string> headless(std::vector<std::string> more, int frames = 3) const {
        std::vector<std::string> a = {"--headless", "--frames", std::to_string(frames), "--data-dir",
                                      data.string()};
        a.insert(a.end(), more.begin(), more.end());
        return a;
    }
    TempDir dir;
    fs::path data;
    const std::string kept = saveBytes({5, 4, 321, 1, 1, 1, 1, 0.f, 0.f});
};

TEST_F(SaveStartTest, ResetOnAReadOnlyFolderSaysSoAndLeavesTheSave) {
    TempDir::write(save(), kept);
    ::chmod(save().c_str(), 0644);
    auto before = folderContents(data);
    ProgramOptions o;
    o.unprivileged = true;
    ProgramRun r = runProgram(headless({"--reset-save"}), o);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("astrowing: --reset-save: the reset could not be made"), std::string::npos)
        << r.errors;
    EXPECT_EQ(lineCount(r.errors), 1) << r.errors;
    EXPECT_EQ(folderContents(data), before);
}

TEST_F(SaveStartTest, ResetOnAFullDiskKeepsTheOldSave) {
    TempDir::write(save(), kept);
    ProgramOptions o;
    o.maxFileBytes = 16;  // nothing the game writes fits
    ProgramRun r = runProgram(headless({"--reset-save"}), o);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("the reset could not be made"), std::string::npos) << r.errors;
    EXPECT_EQ(TempDir::read(save()), kept);
    EXPECT_EQ(folderContents(data).size(), 1u) << "no temporary file is left behind";

    // With room, the reset is made.
    r = runProgram(headless({"--reset-save"}));
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(TempDir::read(save()), saveBytes({1, 1, 10000, 1, 1, 1, 1, 0.f, 0.f}));
}

TEST_F(SaveStartTest, StartInAnotherSceneWithoutRoomForASaveExitsWithTheReason) {
    struct Case {
        const char* label;
        bool unprivileged;
        long maxFileBytes;
    };
    for (Case c : {Case{"read-only folder", true, -1}, Case{"full disk", false, 16}}) {
        ProgramOptions o;
        o.unprivileged = c.unprivileged;
        o.maxFileBytes = c.maxFileBytes;
        ProgramRun r = runProgram(headless({"--scene", "1"}), o);
        EXPECT_EQ(r.status, 1) << c.label << ": " << r.errors;
        EXPECT_NE(r.errors.find("astrowing: --scene: no save could be made"), std::string::npos)
            << c.label << ": " << r.errors;
        EXPECT_EQ(lineCount(r.errors), 1) << c.label << ": " << r.errors;
        EXPECT_TRUE(folderContents(data).empty()) << c.label;
    }
}

TEST_F(SaveStartTest, SaveThatCannotBeReadIsReportedAndNeverReplaced) {
    // The folder is writable, so nothing but the game's own care keeps the file in place.
    fs::permissions(data, fs::perms::all);
    TempDir::write(save(), kept);
    const std::string settings = (data / "settings.json").string(), keptSettings = R"({"Som": 0})";
    TempDir::write(settings, keptSettings);
    ::chmod(save().c_str(), 0);  // not even its owner may read them
    ::chmod(settings.c_str(), 0);
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the game as a user who may not read the file";
    ProgramOptions o;
    o.unprivileged = true;
    // From the menu the run goes on without a save; it writes nothing over the file.
    ProgramRun r = runProgram(headless({}, 30), o);
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("the save file " + save() + " could not be read"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("Permission denied"), std::string::npos) << r.errors;
    // Straight into the game scene the start stops.
    r = runProgram(headless({"--scene", "1"}), o);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("astrowing: --scene: the save file"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("the stored settings could not be read"), std::string::npos) << r.errors;
    EXPECT_EQ(TempDir::read(save()), kept);
    EXPECT_EQ(TempDir::read(settings), keptSettings);
    EXPECT_EQ(folderContents(data).size(), 2u) << "nothing kept aside, nothing new";
}

TEST_F(SaveStartTest, NonsenseOptionsAreRefusedByName) {
    struct Case {
        std::vector<std::string> args;
        const char* named;
    };
    for (const Case& c :
         {Case{{"--frame-dt", "nan"}, "--frame-dt"}, Case{{"--frame-dt", "inf"}, "--frame-dt"},
          Case{{"--frame-dt", "0"}, "--frame-dt"}, Case{{"--headless", "--data-dir", ""}, "--data-dir"}}) {
        std::vector<std::string> args = {"--headless", "--frames", "3"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        if (c.args[0] != "--headless") args.insert(args.end(), {"--data-dir", data.string()});
        ProgramRun r = runProgram(args);
        EXPECT_EQ(r.status, 2) << c.args[1] << ": " << r.errors;
        EXPECT_NE(r.errors.find(c.named), std::string::npos) << r.errors;
        EXPECT_EQ(lineCount(r.errors), 1) << r.errors;
    }
    EXPECT_TRUE(folderContents(data).empty());
}

TEST_F(SaveStartTest, WindowWithoutADisplayIsAnErrorThatSaysWhatToTry) {
    ProgramOptions o;
    o.unsetEnv = {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"};
    o.setEnv = {{"SDL_AUDIODRIVER", "dummy"}};
    ProgramRun r = runProgram({"--frames", "30", "--data-dir", data.string()}, o);
    EXPECT_EQ(r.status, 1) << r.errors;
    EXPECT_NE(r.errors.find("astrowing: no usable display"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("--headless"), std::string::npos) << r.errors;
    EXPECT_NE(r.errors.find("DISPLAY"), std::string::npos) << r.errors;
}

// Under strace: every rename into the data folder, and the making of the folder itself, is
// followed by a sync of the folder that holds the new entry.
TEST_F(SaveStartTest, FolderIsSyncedAfterEveryRenameAndAfterItIsMade) {
    if (std::system("strace -V >/dev/null 2>&1") != 0) GTEST_SKIP() << "strace is not installed";
    const std::string trace = dir.file("trace.txt");
    const fs::path fresh = data / "new";
    ProgramOptions o;
    o.setEnv = {{"ASAN_OPTIONS", "detect_leaks=0"}};  // the leak checker cannot run under a tracer
    o.wrapper = {
        "strace", "-f", "-qq", "-e", "trace=mkdir,mkdirat,rename,renameat,renameat2,openat,fsync,fdatasync",
        "-o",     trace};
    ProgramRun r = runProgram({"--headless", "--frames", "3", "--data-dir", fresh.string()}, o);
    ASSERT_EQ(r.status, 0) << r.errors;
    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);

    // The fd of each folder opened with O_DIRECTORY, and whether the same thread then synced it
    // (within its next few calls: another thread's calls, such as the font worker loading its
    // libraries, may come between them in the trace).
    auto threadOf = [](const std::string& line) { return line.substr(0, line.find(' ')); };
    auto syncedAfter = [&](size_t from, const std::string& folder) {
        std::regex open("openat\\(AT_FDCWD, \"" + folder + "\", [^)]*O_DIRECTORY[^)]*\\) = ([0-9]+)");
        for (size_t i = from; i < lines.size(); ++i) {
            std::smatch m;
            if (!std::regex_search(lines[i], m, open)) continue;
            const std::string fd = m[1], thread = threadOf(lines[i]);
            int calls = 0;
            for (size_t k = i + 1; k < lines.size() && calls < 8; ++k) {
                if (threadOf(lines[k]) != thread) continue;
                ++calls;
                if (lines[k].find("fsync(" + fd + ")") != std::string::npos &&
                    lines[k].find("= 0") != std::string::npos)
                    return true;
            }
        }
        return false;
    };
    int renames = 0;
    bool made = false;
    const std::string quotedFresh = '"' + fresh.string() + '"';
    for (size_t i = 0; i < lines.size(); ++i) {
        if (lines[i].find("mkdir") != std::string::npos && lines[i].find(quotedFresh) != std::string::npos) {
            made = true;
            EXPECT_TRUE(syncedAfter(i, data.string())) << lines[i];
        }
        if (lines[i].find("rename") != std::string::npos &&
            lines[i].find(fresh.string()) != std::string::npos &&
            lines[i].find(" = 0") != std::string::npos) {
            ++renames;
            EXPECT_TRUE(syncedAfter(i, fresh.string())) << lines[i];
        }
    }
    EXPECT_TRUE(made);
    EXPECT_GE(renames, 2) << "the first start writes the settings and the save";
}

}  // namespace
#endif
