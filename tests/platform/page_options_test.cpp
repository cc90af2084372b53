// The page's option reader: what a page's address may give reaches the game as the command line
// would give it, and anything else stops the start with one line.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/app/page_options.h"
#include "platform/app/runner.h"

using namespace platform;

namespace {

// What one reader leaves behind: its status, the options it filled in and what it wrote to stderr.
// Both readers are run into this same shape so that they can be compared field by field. Status -1
// means the arguments were accepted, 2 that they were refused.
struct Read {
    int status;
    Options options;
    std::string err;
};

// The pointers lead into the strings of args, so args must outlive the result and must not be
// changed in between.
std::vector<char*> argvOf(std::vector<std::string>& args) {
    std::vector<char*> argv;
    for (auto& a : args) argv.push_back(a.data());
    return argv;
}

Read readPage(std::vector<std::string> args) {
    // The program name goes in before the pointers are taken, since inserting moves the strings.
    args.insert(args.begin(), "astrowing");
    auto argv = argvOf(args);
    Read r{};
    ::testing::internal::CaptureStderr();
    r.status = readPageOptions("astrowing", static_cast<int>(argv.size()), argv.data(), r.options);
    // This also ends the capture, so it has to run before the function returns.
    r.err = ::testing::internal::GetCapturedStderr();
    return r;
}

Read parseCommandLine(std::vector<std::string> args) {
    args.insert(args.begin(), "astrowing");
    auto argv = argvOf(args);
    Runner runner({"astrowing", "Astrowing", "astrowing-data", "The game."});
    Read r{};
    ::testing::internal::CaptureStderr();
    r.status = runner.parse(static_cast<int>(argv.size()), argv.data());
    r.err = ::testing::internal::GetCapturedStderr();
    // Copied out, because the runner is gone once the function returns.
    r.options = runner.options();
    return r;
}

}  // namespace

// The command line's parser serves as the yardstick, so no expected values are written down. The
// rows vary the order, leave options out and use a seed too large for 32 bits.
TEST(PageOptions, WhatThePagePassesReadsAsTheCommandLineReadsIt) {
    const std::vector<std::vector<std::string>> cases = {
        {"--data-dir", "/data"},
        {"--data-dir", "/data", "--scene", "1", "--seed", "5"},
        {"--seed", "18446744073", "--data-dir", "/data", "--scene", "0"},
        {},
    };
    for (const auto& args : cases) {
        const Read page = readPage(args), line = parseCommandLine(args);
        ASSERT_EQ(page.status, -1) << page.err;
        ASSERT_EQ(line.status, -1) << line.err;
        EXPECT_EQ(page.options.dataDir, line.options.dataDir);
        EXPECT_EQ(page.options.scene, line.options.scene);
        EXPECT_EQ(page.options.seed, line.options.seed);
        // Tells a seed that was passed from one left at its default, which the number alone may
        // not show.
        EXPECT_EQ(page.options.seedGiven, line.options.seedGiven);
        EXPECT_TRUE(page.err.empty()) << page.err;
    }
}

TEST(PageOptions, AValueThatCannotWorkGetsTheCommandLinesMessage) {
    for (const std::vector<std::string>& args : std::vector<std::vector<std::string>>{{"--seed", "abc"},
                                                                                      {"--scene", "-1"},
                                                                                      {"--scene", "1x"},
                                                                                      {"--seed", "\x1b[2J"},
                                                                                      {"--data-dir", ""}}) {
        const Read page = readPage(args), line = parseCommandLine(args);
        EXPECT_EQ(page.status, 2) << args[1];
        EXPECT_EQ(line.status, 2) << args[1];
        // The command line's message ends in a hint at --help that the page's message lacks. The
        // hint is cut off together with its newline, and the newline is put back before comparing.
        EXPECT_EQ(page.err + "",
                  line.err.substr(0, line.err.size() - std::string(" (see --help)\n").size()) + "\n")
            << args[1];
    }
}

TEST(PageOptions, AnythingElseStopsTheStartWithOneLine) {
    // These messages are compared whole. 3000000000 is above 2147483647, the largest 32-bit int,
    // and is refused with a message rather than wrapped round. The control byte in the last row
    // must come out as the four visible characters \x1b.
    const struct {
        std::vector<std::string> args;
        const char* err;
    } cases[] = {
        {{"--reset-save"},
         "astrowing: the page takes --data-dir, --scene and --seed only, not '--reset-save'\n"},
        {{"--seed", "1", "--seed", "2"}, "astrowing: --seed: given twice\n"},
        {{"--scene"}, "astrowing: --scene: expected a value\n"},
        {{"--scene", "3000000000"},
         "astrowing: --scene: expected a whole number of 0 or more, got '3000000000'\n"},
        {{"\x1b[31m"}, "astrowing: the page takes --data-dir, --scene and --seed only, not '\\x1b[31m'\n"},
    };
    for (const auto& c : cases) {
        const Read page = readPage(c.args);
        EXPECT_EQ(page.status, 2) << c.err;
        EXPECT_EQ(page.err, c.err);
    }
}
