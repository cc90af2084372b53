// The recorded run of the real game (tests/recordings/pilot_run.*): the built-in pilot's play
// through the menu, two games, the game-over screen and the shop, kept as the input it fed. Played
// again from its recording it must end with the same report, byte for byte, and the same final
// frame, pixel for pixel, in every build: anything that makes a run differ between builds,
// machines or two runs (an address in a hash, an order left to chance, an uninitialised value,
// the clock) shows here. tools/record-golden records it again when play changes on purpose.
// (The program runs as a child process: not in the browser build's tests.)
#ifndef __EMSCRIPTEN__
#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "support/program.h"
#include "support/temp_dir.h"

namespace {

const std::string kRecordings = ASTROWING_RECORDINGS;
const std::string kRecording = kRecordings + "/pilot_run.rec";
const std::string kReport = kRecordings + "/pilot_run.report.json";
const std::string kPixels = kRecordings + "/pilot_run.pixels";

// A replay as the recording was made: headless, the network taken as there (it decides the
// adverts), a fresh data folder.
ProgramRun replay(const TempDir& dir, const std::string& recording) {
    return runProgram({"--headless", "--network", "on", "--data-dir", dir.file("data"), "--script", recording,
                       "--report", dir.file("report.json"), "--screenshot", dir.file("last.png")});
}

// The picture's size and its pixels as RGBA bytes, hashed (FNV-1a, 64 bits): the same picture
// gives the same hash whatever compressed its file.
std::string pixelHash(const std::string& png) {
    SDL_Surface* loaded = IMG_Load(png.c_str());
    if (!loaded) return std::string("unreadable: ") + IMG_GetError();
    SDL_Surface* rgba = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGBA32, 0);
    SDL_FreeSurface(loaded);
    if (!rgba) return "unconvertible";
    uint64_t h = 1469598103934665603ULL;
    auto add = [&h](const unsigned char* p, size_t n) {
        for (size_t i = 0; i < n; ++i) h = (h ^ p[i]) * 1099511628211ULL;
    };
    const unsigned char size[4] = {
        static_cast<unsigned char>(rgba->w), static_cast<unsigned char>(rgba->w >> 8),
        static_cast<unsigned char>(rgba->h), static_cast<unsigned char>(rgba->h >> 8)};
    add(size, sizeof size);
    for (int y = 0; y < rgba->h; ++y)
        add(static_cast<const unsigned char*>(rgba->pixels) + static_cast<size_t>(y) * rgba->pitch,
            static_cast<size_t>(rgba->w) * 4);
    char text[48];
    std::snprintf(text, sizeof text, "%dx%d %016llx\n", rgba->w, rgba->h, static_cast<unsigned long long>(h));
    SDL_FreeSurface(rgba);
    return text;
}

TEST(RecordedRunTest, ReplaysToTheKeptReportAndFinalFrame) {
    TempDir dir;
    ProgramRun run = replay(dir, kRecording);
    ASSERT_EQ(run.status, 0) << run.errors;
    const std::string report = TempDir::read(dir.file("report.json"));
    const std::string pixels = pixelHash(dir.file("last.png"));
    // tools/record-golden: this replay's report and final frame become the kept ones.
    if (const char* update = std::getenv("ASTROWING_RECORDING_UPDATE");
        update && std::strcmp(update, "1") == 0) {
        TempDir::write(kReport, report);
        TempDir::write(kPixels, pixels);
    }
    EXPECT_EQ(report, TempDir::read(kReport)) << "the replay's report differs from " << kReport;
    EXPECT_EQ(pixels, TempDir::read(kPixels))
        << "the replay's final frame differs from the one hashed in " << kPixels;
}

TEST(RecordedRunTest, AReplayThatNoLongerPlaysTheRecordedRunStopsWithTheFrame) {
    // The recording with the score of its check after frame 3000 (50 s into the first game) one
    // more, as a change of play would make it.
    TempDir dir;
    std::string text = TempDir::read(kRecording);
    const size_t at = text.find("\ncheck 3000 ");
    ASSERT_NE(at, std::string::npos);
    const size_t score = text.find(" score ", at) + 7, end = text.find(' ', score);
    ASSERT_LT(end, text.find('\n', at + 1));
    const std::string was = text.substr(score, end - score);
    text.replace(score, end - score, std::to_string(std::stoll(was) + 1));
    const std::string edited = dir.file("edited.rec");
    TempDir::write(edited, text);
    const long line = std::count(text.begin(), text.begin() + static_cast<long>(at) + 1, '\n') + 1;

    ProgramRun run = replay(dir, edited);
    EXPECT_EQ(run.status, 3);
    EXPECT_EQ(run.errors, "astrowing: --script " + edited + ":" + std::to_string(line) +
                              ": desync after frame 3000: score is " + was + ", the recording has " +
                              std::to_string(std::stoll(was) + 1) + "\n");
    // It stopped there: the report it leaves tells of 3000 frames.
    EXPECT_NE(TempDir::read(dir.file("report.json")).find("\"frames\": 3000,"), std::string::npos);
}

}  // namespace
#endif
