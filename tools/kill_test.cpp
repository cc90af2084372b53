// The kill test: starts a program that saves, kills it with SIGKILL at a random moment, and checks
// that what it left is whole: save.dat decodes to the record before the interrupted write or the
// one it was writing, and settings.json and best.json read back. Prints "N kills, K broken"; exit status 1
// when anything broke. tools/kill-test builds and runs it.
//
//   kill_test [N] [--reset-save] [--program ASTROWING] [--dir DIR] [--seed S]
//
// Without --reset-save the program is a small saver linking the game's libraries (this tool run
// with --saver): it writes record after record, the save and then the stored settings, as the game
// does, and a new best run for each. With --reset-save the program is the game itself, started with
// --reset-save over a save and settings of the player's, and killed while it starts: after each
// kill the save and the settings must be both the player's or both the reset's, and where the
// kill left the reset's mark, the next ordinary start must make them both the reset's.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <optional>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/engine.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "state/best_run.h"
#include "state/game_manager.h"
#include "state/save_file.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"

namespace fs = std::filesystem;
using aw::SavedStatus;
using Clock = std::chrono::steady_clock;

namespace {

// The record of save number i: every value tells i apart from its neighbours.
SavedStatus record(long i) {
    return {static_cast<int32_t>(1 + i),
            static_cast<int32_t>(1 + i % 7),
            static_cast<int32_t>(3 * i),
            1,
            1,
            1,
            1,
            0.f,
            0.f};
}

// The record a reset makes.
const SavedStatus kResetRecord{1, 1, 10000, 1, 1, 1, 1, 0.f, 0.f};

bool same(const SavedStatus& a, const SavedStatus& b) {
    return aw::encodeSave(a) == aw::encodeSave(b);
}

std::optional<SavedStatus> readSave(const std::string& dir, std::string& why) {
    try {
        std::string bytes = platform::files::read(dir + "/" + aw::file::kSave);
        return aw::readSave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
}

std::optional<platform::Settings::Values> readSettings(const std::string& dir, std::string& why) {
    try {
        auto parsed = platform::Settings::parse(platform::files::read(dir + "/" + aw::file::kSettings),
                                                aw::storedSettingRules());
        if (!parsed.replaced.empty()) {
            why = parsed.replaced.front();
            return std::nullopt;
        }
        return parsed.values;
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
}

// The stored settings of `all`: the keys the settings' rules name. The achievements keep their
// records in the same file, written as play goes; the pair a reset makes is the settings.
platform::Settings::Values storedOf(const platform::Settings::Values& all) {
    platform::Settings::Values out;
    for (const auto& rule : aw::storedSettingRules())
        if (auto it = all.find(rule.key); it != all.end()) out.insert(*it);
    return out;
}

std::optional<aw::RunRecord> readBest(const std::string& dir, std::string& why) {
    try {
        return aw::decodeBest(platform::files::read(dir + "/" + aw::file::kBest, aw::kBestFileLimit));
    } catch (const std::exception& e) {
        why = e.what();
        return std::nullopt;
    }
}

// ---- the saver ------------------------------------------------------------------------------

// Saves records first, first + 1, ... until killed; after each record's save, settings and best
// run (of its number of points) are written, prints its number on standard output.
int runSaver(const std::string& dir, long first) {
    platform::log::setEcho(false);
    platform::files::setDataDir(dir);
    aw::openStoredSettings(platform::files::path(aw::file::kSettings));
    aw::BestRun::get().open(platform::files::path(aw::file::kBest));
    platform::Engine engine;  // no scene: the save holds no ship position
    using Status = aw::GameManager::Status;
    for (long i = first;; ++i) {
        SavedStatus r = record(i);
        Status::hp = r.saveHp;
        Status::dano = r.saveDano;
        Status::highscore = r.saveHighscore;
        Status::extraLife = Status::bonusScore = Status::drones = Status::dronesF = 1;
        aw::GameManager::WriteSave();
        platform::Settings::get().setFloat(aw::setting::kScore, static_cast<float>(i));
        // The game writes its settings together, at most once a second; here every record's.
        platform::Settings::get().flush();
        aw::BestRun::get().startRun();
        aw::BestRun::get().judge(static_cast<int32_t>(i));
        std::string line = std::to_string(i) + "\n";
        if (::write(1, line.data(), line.size()) < 0) return 1;
    }
}

// ---- the killer -----------------------------------------------------------------------------

struct Child {
    pid_t pid = -1;
    int out = -1;  // its standard output, or -1
};

Child start(const std::vector<std::string>& args, bool readOutput) {
    int fds[2] = {-1, -1};
    if (readOutput && ::pipe(fds) != 0) return {};
    pid_t pid = ::fork();
    if (pid == 0) {
        int devNull = ::open("/dev/null", O_RDWR);
        ::dup2(devNull, 0);
        ::dup2(readOutput ? fds[1] : devNull, 1);
        ::dup2(devNull, 2);
        std::vector<std::string> copy = args;
        std::vector<char*> argv;
        for (auto& a : copy) argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    if (readOutput) ::close(fds[1]);
    return {pid, readOutput ? fds[0] : -1};
}

// Kills the child after `delay` unless it has ended by then. True when it was killed.
bool killAfter(const Child& c, std::chrono::microseconds delay) {
    std::this_thread::sleep_for(delay);
    ::kill(c.pid, SIGKILL);
    int status = 0;
    ::waitpid(c.pid, &status, 0);
    return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

// The last number the saver printed, or `none`.
long lastPrinted(int fd, long none) {
    std::string all;
    char buf[4096];
    for (ssize_t n; (n = ::read(fd, buf, sizeof buf)) > 0;) all.append(buf, static_cast<size_t>(n));
    ::close(fd);
    long last = none;
    size_t end = all.rfind('\n');
    if (end != std::string::npos) {
        size_t begin = all.rfind('\n', end - 1);
        begin = begin == std::string::npos ? 0 : begin + 1;
        last = std::stol(all.substr(begin, end - begin));
    }
    return last;
}

struct Tally {
    long kills = 0, broken = 0;
    long finishedLater = 0;  // resets cut short that the next start finished
    void fail(long kill, const std::string& what) {
        ++broken;
        if (broken <= 10) std::fprintf(stderr, "kill %ld: %s\n", kill, what.c_str());
    }
};

void writeSeed(const std::string& dir, const SavedStatus& s, const platform::Settings::Values& settings,
               const aw::RunRecord& best = {}) {
    auto bytes = aw::encodeSave(s);
    platform::files::writeAtomic(dir + "/" + aw::file::kSave, std::string(bytes.begin(), bytes.end()));
    platform::files::writeAtomic(dir + "/" + aw::file::kSettings, platform::Settings::serialize(settings));
    platform::files::writeAtomic(dir + "/" + aw::file::kBest, aw::encodeBest(best));
}

// Kills the saver while it saves in a loop.
Tally killSaver(const std::string& self, const std::string& dir, long n, std::mt19937_64& rng) {
    Tally t;
    platform::Settings::Values settings = platform::Settings::fallbacks(aw::storedSettingRules());
    writeSeed(dir, record(0), settings);
    long stored = 0;    // the record in save.dat
    float score = 0.f;  // the score in settings.json
    int32_t best = 0;   // the best run's score in best.json
    std::uniform_int_distribution<long> delay(0, 15000);
    for (long attempt = 0; t.kills < n && attempt < 4 * n; ++attempt) {
        Child c = start({self, "--saver", dir, std::to_string(stored + 1)}, true);
        if (c.pid < 0) {
            t.fail(t.kills, "could not start the saver");
            break;
        }
        const bool killed = killAfter(c, std::chrono::microseconds(delay(rng)));
        const long printed = lastPrinted(c.out, stored);
        const bool nothingPrinted = printed == stored;
        if (!killed) {
            t.fail(t.kills, "the saver stopped by itself");
            break;
        }
        ++t.kills;
        std::string why;
        auto save = readSave(dir, why);
        if (!save) {
            t.fail(t.kills, "save.dat: " + why);
            writeSeed(dir, record(printed), settings);
            stored = printed;
            continue;
        }
        if (same(*save, record(printed)))
            stored = printed;
        else if (same(*save, record(printed + 1)))
            stored = printed + 1;
        else {
            t.fail(t.kills, "save.dat holds neither record " + std::to_string(printed) + " nor the next one");
            writeSeed(dir, record(printed), settings);
            stored = printed;
            continue;
        }
        auto read = readSettings(dir, why);
        if (!read) {
            t.fail(t.kills, "settings.json: " + why);
            continue;
        }
        // The settings follow the save: after a printed record they hold its score or the next one;
        // when nothing was printed they may still hold the earlier one.
        const float now = (*read)[aw::setting::kScore].f;
        const bool expected = now == static_cast<float>(printed) || now == static_cast<float>(printed + 1) ||
                              (nothingPrinted && now == score);
        if (!expected)
            t.fail(t.kills, "settings.json holds the score of neither save " + std::to_string(printed) +
                                " nor the next one");
        score = now;
        // The best run follows the settings the same way.
        auto kept = readBest(dir, why);
        if (!kept) {
            t.fail(t.kills, "best.json: " + why);
            continue;
        }
        const bool bestExpected =
            kept->score == printed || kept->score == printed + 1 || (nothingPrinted && kept->score == best);
        if (!bestExpected)
            t.fail(t.kills, "best.json holds the best of neither save " + std::to_string(printed) +
                                " nor the next one");
        best = kept->score;
    }
    return t;
}

// Kills the game while it starts with --reset-save over the player's save and settings.
Tally killReset(const std::string& program, const std::string& dir, long n, std::mt19937_64& rng) {
    Tally t;
    const std::vector<std::string> args = {program,        "--headless", "--frames", "1",
                                           "--reset-save", "--data-dir", dir};
    const std::vector<std::string> ordinary = {program, "--headless", "--frames", "1", "--data-dir", dir};
    platform::Settings::Values players = platform::Settings::fallbacks(aw::storedSettingRules());
    players[aw::setting::kSom] = {false, 0, 0.f};
    players[aw::setting::kMusicVolume] = {true, 0, 0.3f};
    const platform::Settings::Values defaults = platform::Settings::fallbacks(aw::storedSettingRules());
    // The reset leaves the best run alone.
    const aw::RunRecord playersBest{123, 4, 56.5f};

    // How long a whole start takes: the kills fall anywhere within it.
    long longest = 0;
    for (int i = 0; i < 3; ++i) {
        writeSeed(dir, record(7), players);
        auto begin = Clock::now();
        Child c = start(args, false);
        int status = 0;
        ::waitpid(c.pid, &status, 0);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            t.fail(0, "the game's start with --reset-save failed by itself");
            return t;
        }
        longest = std::max<long>(
            longest, std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - begin).count());
    }
    std::uniform_int_distribution<long> delay(0, longest);
    for (long attempt = 0; t.kills < n && attempt < 4 * n; ++attempt) {
        const SavedStatus old = record(attempt + 1);
        writeSeed(dir, old, players, playersBest);
        Child c = start(args, false);
        if (!killAfter(c, std::chrono::microseconds(delay(rng)))) continue;  // it finished first
        ++t.kills;
        // A reset cut short leaves its mark; the next start, an ordinary one, must make it whole.
        const bool marked = fs::exists(fs::path(dir) / aw::file::kResetMark);
        if (marked) {
            ++t.finishedLater;
            Child next = start(ordinary, false);
            int status = 0;
            ::waitpid(next.pid, &status, 0);
            if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
                t.fail(t.kills, "the start after the kill failed");
            if (fs::exists(fs::path(dir) / aw::file::kResetMark))
                t.fail(t.kills, "the start after the kill left the reset's mark");
        }
        std::string why;
        auto save = readSave(dir, why);
        auto read = readSettings(dir, why);
        if (!save || !read) {
            t.fail(t.kills, std::string(!save ? "save.dat: " : "settings.json: ") + why);
            continue;
        }
        read = storedOf(*read);
        // The save and the settings as a pair: both the player's, or both the reset's.
        const bool bothPlayers = same(*save, old) && *read == players;
        const bool bothReset = same(*save, kResetRecord) && *read == defaults;
        if (marked && !bothReset)
            t.fail(t.kills, "the start after the kill did not finish the reset");
        else if (!bothPlayers && !bothReset)
            t.fail(t.kills, std::string("save.dat holds ") +
                                (same(*save, old)            ? "the player's save"
                                 : same(*save, kResetRecord) ? "the reset save"
                                                             : "neither save") +
                                " and settings.json " +
                                (*read == players    ? "the player's settings"
                                 : *read == defaults ? "the defaults"
                                                     : "neither"));
        auto kept = readBest(dir, why);
        if (!kept)
            t.fail(t.kills, "best.json: " + why);
        else if (!(*kept == playersBest))
            t.fail(t.kills, "best.json no longer holds the player's best run");
    }
    return t;
}

int usage() {
    std::fprintf(stderr,
                 "usage: kill_test [N] [--reset-save] [--program ASTROWING] [--dir DIR] [--seed S]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> a(argv + 1, argv + argc);
    if (a.size() == 3 && a[0] == "--saver") return runSaver(a[1], std::stol(a[2]));

    long n = 1000;
    bool reset = false;
    std::string program, dir;
    uint64_t seed = std::random_device{}();
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] == "--reset-save")
            reset = true;
        else if (a[i] == "--program" && i + 1 < a.size())
            program = a[++i];
        else if (a[i] == "--dir" && i + 1 < a.size())
            dir = a[++i];
        else if (a[i] == "--seed" && i + 1 < a.size())
            seed = std::stoull(a[++i]);
        else if (!a[i].empty() && a[i].find_first_not_of("0123456789") == std::string::npos &&
                 a[i].size() < 10)
            n = std::stol(a[i]);
        else
            return usage();
    }
    if (reset && program.empty()) {
        std::fprintf(stderr, "kill_test: --reset-save needs --program with the game to start\n");
        return 2;
    }
    bool ownDir = dir.empty();
    if (ownDir) {
        std::string pattern =
            (fs::temp_directory_path() / "astrowing-kill-XXXXXX").string();  // honours TMPDIR
        if (!::mkdtemp(pattern.data())) return 1;
        dir = pattern;
    }
    fs::create_directories(dir);
    platform::log::setEcho(false);
    std::mt19937_64 rng(seed);
    std::printf("kill test%s in %s, seed %llu\n", reset ? " of --reset-save" : " of a saving loop",
                dir.c_str(), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    std::string self = fs::canonical("/proc/self/exe").string();
    Tally t = reset ? killReset(fs::absolute(program).string(), dir, n, rng) : killSaver(self, dir, n, rng);
    if (reset) std::printf("%ld resets cut short and finished by the next start\n", t.finishedLater);
    std::printf("%ld kills, %ld broken\n", t.kills, t.broken);
    if (ownDir) fs::remove_all(dir);
    return t.broken == 0 && t.kills == n ? 0 : 1;
}
