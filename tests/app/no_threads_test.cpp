// The game started where no thread can be made (a user at its process limit): the work it does
// beside the game's own thread (opening the fonts ahead, painting pictures at a new size) is done
// on the game's thread instead, and the game starts and plays.
#ifndef __EMSCRIPTEN__
#include <sys/stat.h>

#include <filesystem>

#include "support/program.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;

namespace {

TEST(NoThreadsTest, AGameThatCanMakeNoThreadStillStartsAndPlays) {
    TempDir dir;
    const fs::path data = fs::path(dir.path) / "data";
    fs::create_directories(data);
    // The unprivileged user writes the data folder and the report.
    fs::permissions(dir.path, fs::perms::all);
    fs::permissions(data, fs::perms::all);
    const std::string report = dir.file("report.json");
    ProgramOptions o;
    o.unprivileged = true;
    // One process for the whole user: the program itself, so no thread of its own can start. (Set
    // in the child, not by a wrapper such as prlimit: a wrapper run as that user would need a way
    // into the build folder, which a checkout in a private folder does not give.)
    o.maxProcesses = 1;
    // The sanitizer build's leak check at exit needs a thread of its own to look.
    o.setEnv = {{"ASAN_OPTIONS", "detect_leaks=0"}};
    ProgramRun r = runProgram({"--headless", "--seed", "7", "--frames", "240", "--autoplay", "--data-dir",
                               data.string(), "--report", report},
                              o);
    ASSERT_EQ(r.status, 0) << r.errors;
    const std::string text = TempDir::read(report);
    EXPECT_NE(text.find("\"frames\": 240,"), std::string::npos) << text.substr(0, 200);
    EXPECT_NE(text.find("\"scene\": 1,"), std::string::npos) << "the pilot's game never began";
}

}  // namespace
#endif
