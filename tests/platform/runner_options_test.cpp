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

// A report that cannot be written whole (a full disk) fails the run as a screenshot does.
TEST_F(RunnerOptionsTest, AReportThatCannotBeWrittenEndsTheRunWithStatusOne) {
    struct Case {
        std::string path;
        const char* why;
    } cases[] = {
        {"/dev/full", ": No space left on device"},
        {dir.file("no-such-folder/report.json"), ": No such file or directory"},
    };
    for (const Case& c : cases) {
        if (c.path == "/dev/full" && !std::filesystem::exists(c.path)) continue;  // node has none
        EXPECT_EQ(run({"--frames", "2", "--report", c.path}), 1) << c.path;
        EXPECT_EQ(err, "probe: --report: cannot write " + c.path + c.why + "\n");
    }
    EXPECT_EQ(run({"--frames", "2", "--report", dir.file("report.json")}), 0);
    EXPECT_NE(TempDir::read(dir.file("report.json")).find("\"seed\""), std::string::npos);
}

}  // namespace
