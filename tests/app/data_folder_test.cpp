// The data folder as two programs, a folder without permissions and an interrupted reset meet it:
// one program at a time writes there, and nothing a program bought is lost to another.
#ifndef __EMSCRIPTEN__
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "economy/shop_texts.h"
#include "platform/io/settings.h"
#include "state/save_file.h"
#include "state/stored_settings.h"
#include "support/program.h"
#include "support/save_on_disk.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using aw::SavedStatus;

namespace {

SavedStatus readSave(const fs::path& data) {
    const std::string bytes = TempDir::read((data / "save.dat").string());
    return aw::readSave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

int lineCount(const std::string& s) {
    int n = 0;
    for (char c : s) n += c == '\n';
    return n;
}

// Whether some program holds the folder's lock: this process cannot take it.
bool lockedByAnother(const fs::path& folder) {
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return false;
    const bool busy = ::flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return busy;
}

class DataFolderTest : public ::testing::Test {
  protected:
    DataFolderTest() : data(dir.path / "data") { fs::create_directories(data); }
    TempDir dir;
    fs::path data;
};

// The shop, bought in by a script: five hit-point levels, then the run ends.
constexpr int kBuys = 5;
std::string shopScript(const TempDir& dir) {
    const std::string script = dir.file("shop.txt");
    std::string lines;
    for (int i = 0; i < kBuys; ++i) lines += std::to_string(0.3 + 0.1 * i) + " tap UpgradeHp\n";
    TempDir::write(script, lines);
    return script;
}

TEST_F(DataFolderTest, ASecondProgramIsRefusedWhileTheFirstRunsAndNoPurchaseIsLost) {
    const int32_t balance = 1000000;
    TempDir::write((data / "save.dat").string(), saveBytes({1, 1, balance, 1, 1, 1, 1, 0.f, 0.f}));
    const std::string script = shopScript(dir);
    const std::vector<std::string> shop = {"--scene", "3",        "--seed", "4",          "--network",
                                           "off",     "--script", script,   "--data-dir", data.string()};

    // The first program runs in real time (a window of SDL's dummy driver, paced by sleeping), so
    // that it is still running, buying, when the second one starts.
    pid_t first = ::fork();
    if (first == 0) {
        std::vector<std::string> args = shop;
        args.insert(args.end(), {"--frames", "120"});
        ProgramOptions o;
        o.setEnv = {{"SDL_VIDEODRIVER", "dummy"}, {"SDL_AUDIODRIVER", "dummy"}};
        ::_exit(runProgram(args, o).status);
    }
    bool locked = false;
    for (int i = 0; i < 500 && !(locked = lockedByAnother(data)) && ::waitpid(first, nullptr, WNOHANG) == 0;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    ASSERT_TRUE(locked) << "the first program never locked the data folder";

    std::vector<std::string> second = shop;
    second.insert(second.begin(), {"--headless", "--frames", "60"});
    ProgramRun refused = runProgram(second);
    EXPECT_EQ(::waitpid(first, nullptr, WNOHANG), 0)
        << "the first program ended before the second was refused";
    EXPECT_EQ(refused.status, 1) << refused.errors;
    EXPECT_NE(refused.errors.find("astrowing: the data folder " + data.string() +
                                  " is in use by another copy of the game"),
              std::string::npos)
        << refused.errors;
    EXPECT_EQ(lineCount(refused.errors), 1) << refused.errors;

    int status = -1;
    ::waitpid(first, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the first program failed";
    EXPECT_FALSE(lockedByAnother(data)) << "the lock outlived its program";

    // Once the first has ended, the second runs, and buys on top of what the first bought.
    ProgramRun after = runProgram(second);
    EXPECT_EQ(after.status, 0) << after.errors;
    const SavedStatus end = readSave(data);
    EXPECT_EQ(end.saveHp, 1 + 2 * kBuys) << "a purchase was lost";
    int64_t spent = 0;
    for (int32_t level = 1; level <= 2 * kBuys; ++level) spent += aw::shop::levelCost(level);
    EXPECT_EQ(end.saveHighscore, balance - spent);
}

// A folder whose lock cannot be taken still plays, and says what that risks; a read-only one
// locks as any other.
TEST_F(DataFolderTest, AFolderThatCannotBeLockedStillPlaysAndSaysSo) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root, to run the game as a user the permissions bind";
    struct Case {
        const char* label;
        fs::perms others;
        bool lockable;
    };
    for (Case c : {Case{"a folder that may be entered and written, not listed",
                        fs::perms::others_write | fs::perms::others_exec, false},
                   Case{"a read-only folder", fs::perms::others_read | fs::perms::others_exec, true}}) {
        fs::remove_all(data);
        fs::create_directories(data);
        const SavedStatus kept{3, 2, 500, 1, 1, 1, 1, 0.f, 0.f};
        TempDir::write((data / "save.dat").string(), saveBytes(kept));
        ::chmod((data / "save.dat").c_str(), 0666);
        fs::permissions(dir.path, fs::perms::owner_all | fs::perms::others_exec);
        fs::permissions(data, fs::perms::owner_all | c.others);
        ProgramOptions o;
        o.unprivileged = true;
        ProgramRun r = runProgram({"--headless", "--frames", "30", "--data-dir", data.string()}, o);
        EXPECT_EQ(r.status, 0) << c.label << ": " << r.errors;
        const bool saidSo =
            r.errors.find("cannot be locked (Permission denied): playing on") != std::string::npos;
        EXPECT_EQ(saidSo, !c.lockable) << c.label << ": " << r.errors;
        fs::permissions(data, fs::perms::all);
        EXPECT_EQ(aw::encodeSave(readSave(data)), aw::encodeSave(kept)) << c.label;
    }
}

// A reset cut short leaves its mark: the next start, without --reset-save, makes it whole.
TEST_F(DataFolderTest, AResetCutShortIsFinishedByTheNextStart) {
    TempDir::write((data / "save.dat").string(), saveBytes({5, 4, 321, 1, 1, 1, 1, 0.f, 0.f}));
    platform::Settings::Values players = platform::Settings::fallbacks(aw::storedSettingRules());
    players["Som"] = {false, 0, 0};
    players["MusicVolume"] = {true, 0, 0.3f};
    TempDir::write((data / "settings.json").string(), platform::Settings::serialize(players));
    TempDir::write((data / "reset.pending").string(), "");

    ProgramRun r = runProgram({"--headless", "--frames", "3", "--data-dir", data.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_NE(r.errors.find("a reset of the save was cut short; making it again"), std::string::npos)
        << r.errors;
    EXPECT_EQ(aw::encodeSave(readSave(data)), aw::encodeSave({1, 1, 10000, 1, 1, 1, 1, 0.f, 0.f}));
    auto stored =
        platform::Settings::parse(TempDir::read((data / "settings.json").string()), aw::storedSettingRules());
    for (const auto& [key, value] : platform::Settings::fallbacks(aw::storedSettingRules()))
        EXPECT_EQ(stored.values[key], value) << key;
    EXPECT_FALSE(fs::exists(data / "reset.pending"));

    // Finished: the start after that leaves the save to the player.
    TempDir::write((data / "save.dat").string(), saveBytes({5, 4, 321, 1, 1, 1, 1, 0.f, 0.f}));
    r = runProgram({"--headless", "--frames", "3", "--data-dir", data.string()});
    EXPECT_EQ(r.status, 0) << r.errors;
    EXPECT_EQ(readSave(data).saveHighscore, 321);
}

}  // namespace
#endif
