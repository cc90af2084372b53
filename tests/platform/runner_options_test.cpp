// The engine's command-line options: a value that cannot work is refused before the start, and a
// file the run cannot leave at exit fails the run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/app/runner.h"
#include "platform/core/engine.h"
#include "platform/io/log.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

struct RunnerOptionsTest : ::testing::Test {
    RunnerOptionsTest() { log::setEcho(false); }
    ~RunnerOptionsTest() override { log::setEcho(true); }

    // The program with one empty scene, its data folder in this test's folder; what it wrote to
    // stderr lands in `err`.
    int run(std::vector<std::string> args) {
        args.insert(args.begin(), {"probe", "--headless", "--data-dir", dir.file("data")});
        std::vector<char*> argv;
        for (auto& a : args) argv.push_back(a.data());
        ::testing::internal::CaptureStderr();
        Runner runner({"probe", "Probe", "probe-data", "A probe of the options."});
        int status = runner.parse(static_cast<int>(argv.size()), argv.data());
        if (status < 0) status = runner.run([](Engine& e) { e.registerScene(0, {"empty", nullptr}); });
        err = ::testing::internal::GetCapturedStderr();
        return status;
    }

    TempDir dir;
    std::string err;
};

TEST_F(RunnerOptionsTest, TheMemoryPeriodIsAFiniteNumberOfSecondsInRange) {
    for (const char* bad : {"nan", "-nan", "inf", "0.5", "86401", "1e", ""}) {
        EXPECT_EQ(run({"--frames", "1", "--memory-every", bad}), 2) << bad;
        EXPECT_EQ(err, "probe: --memory-every: expected a period in seconds from 1 to 86400, got '" +
                           std::string(bad) + "' (see --help)\n");
    }
    for (const char* good : {"1", "15", "86400"})
        EXPECT_EQ(run({"--frames", "1", "--memory-every", good}), 0) << good;
}

TEST_F(RunnerOptionsTest, AnOptionsValueIsShownEscaped) {
    EXPECT_EQ(run({"--frames", "\x1b[2J"}), 2);
    EXPECT_EQ(err, "probe: --frames: expected a whole number of 0 or more, got '\\x1b[2J' (see --help)\n");
}

// A path as typed, escape bytes and all, is shown escaped when it cannot be written or read.
TEST_F(RunnerOptionsTest, APathThatFailsIsShownEscaped) {
    const std::string path = dir.file("no-such\x1b[2J/out");
    EXPECT_EQ(run({"--frames", "2", "--report", path}), 1);
    EXPECT_EQ(err, "probe: --report: cannot write " + dir.file("no-such\\x1b[2J/out") +
                       ": No such file or directory\n");
    EXPECT_EQ(run({"--frames", "2", "--script", path}), 2);
    EXPECT_EQ(err.find('\x1b'), std::string::npos) << err;
    EXPECT_NE(err.find("no-such\\x1b[2J/out"), std::string::npos) << err;
}

// A file the run leaves at exit that cannot be written whole (a full disk, a missing folder) fails
// the run with one line, as a screenshot does; the others are still written.
TEST_F(RunnerOptionsTest, AFileThatCannotBeWrittenAtExitEndsTheRunWithStatusOne) {
    const std::string full = "/dev/full", missing = dir.file("no-such-folder/out");
    for (const char* option : {"--report", "--record", "--mix-out"}) {
        for (const std::string& path : {full, missing}) {
            // Node has no /dev/full; a shared machine's may have been written over by a file.
            if (path == full && !std::filesystem::is_character_file(full)) continue;
            const std::string other = option == std::string("--report") ? "--record" : "--report";
            std::filesystem::remove(dir.file("other"));
            EXPECT_EQ(run({"--frames", "2", option, path, other, dir.file("other")}), 1) << option << path;
            EXPECT_EQ(err,
                      "probe: " + std::string(option) + ": cannot write " + path +
                          (path == full ? ": No space left on device\n" : ": No such file or directory\n"));
            EXPECT_FALSE(TempDir::read(dir.file("other")).empty()) << option << path;
        }
    }
    EXPECT_EQ(run({"--frames", "2", "--report", dir.file("report.json")}), 0);
    EXPECT_NE(TempDir::read(dir.file("report.json")).find("\"seed\""), std::string::npos);
}

}  // namespace
