// The best-run record: its file's rules, and the record kept in the data folder through damage,
// files that cannot be read and other programs sharing the folder.
#include "state/best_run.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <stdexcept>
#include <string>

#include "platform/io/files.h"
#include "platform/io/log.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

namespace fs = std::filesystem;
using aw::BestRun;
using aw::RunRecord;

namespace {

TEST(BestFileTest, ARecordReadsBackAsItWasWritten) {
    for (const RunRecord& r : {RunRecord{1, 0, 0.f}, RunRecord{47, 23, 55.2333336f},
                               RunRecord{2147483647, 2147483647, 1.0e9f}, RunRecord{300, 12, 60.f}})
        EXPECT_EQ(aw::decodeBest(aw::encodeBest(r)), r) << r.score;
    // A number of another version of the game is no reason to lose the best.
    EXPECT_EQ(aw::decodeBest(R"({"score": 5, "kills": 2, "seconds": 3.5, "level": 4})"),
              (RunRecord{5, 2, 3.5f}));
}

TEST(BestFileTest, WhatTheGameNeverWritesIsRefused) {
    const std::string huge =
        R"({"score": 5, "kills": 2, "seconds": 3.5, "pad": ")" + std::string(aw::kBestFileLimit, ' ') + "\"}";
    for (const char* text :
         {"", "not json", "[1, 2, 3]", "\x89PNG\r\n\x1a\n\0\0", R"({"score": 5, "kills": 2})",
          R"({"score": -1, "kills": 2, "seconds": 3.5})", R"({"score": 5, "kills": -2, "seconds": 3.5})",
          R"({"score": 2147483648, "kills": 2, "seconds": 3.5})",
          R"({"score": 5.5, "kills": 2, "seconds": 3.5})", R"({"score": 5, "kills": 2, "seconds": -0.5})",
          R"({"score": 5, "kills": 2, "seconds": 1e300})", R"({"score": 5, "kills": 2, "seconds": 7})",
          R"({"score": "5", "kills": 2, "seconds": 3.5})",
          R"({"score": 5, "kills": 2, "seconds": 3.5, "name": "x"})"})
        EXPECT_THROW(aw::decodeBest(text), aw::BestFormatError) << text;
    EXPECT_THROW(aw::decodeBest(huge), aw::BestFormatError);
}

TEST(BestFileTest, OnlyMorePointsBeatTheBest) {
    struct Case {
        RunRecord run, best;
        bool beats;
    };
    for (const Case& c :
         {Case{{51, 0, 1.f}, {50, 90, 900.f}, true}, Case{{50, 90, 10.f}, {50, 1, 900.f}, false},
          Case{{49, 99, 1.f}, {50, 0, 0.f}, false}, Case{{1, 0, 0.f}, {}, true},
          Case{{0, 30, 200.f}, {}, false}})
        EXPECT_EQ(aw::beats(c.run, c.best), c.beats) << c.run.score << " against " << c.best.score;
}

class BestRunTest : public ::testing::Test {
  protected:
    QuietLog quiet_;  // first, so that the whole fixture is quiet
    BestRunTest() {
        platform::log::clear();
        platform::files::setDataDir(dir.path.string());
    }
    ~BestRunTest() override {
        platform::files::setWriteCheck(nullptr);
        BestRun::get().open("");
    }
    std::string path() const { return dir.file("best.json"); }
    BestRun& record() { return BestRun::get(); }
    // A run of `score` points with `kills` kills and `seconds` of play, judged as its play ends.
    void play(int32_t score, int kills, double seconds) {
        record().startRun();
        for (int i = 0; i < kills; ++i) record().addKill();
        record().addSeconds(seconds);
        record().judge(score);
    }
    int errorLinesWith(const std::string& text) const {
        int n = 0;
        for (const std::string& l : platform::log::lines()) n += l.find(text) != std::string::npos;
        return n;
    }
    TempDir dir;
};

TEST_F(BestRunTest, ARunThatBeatsTheBestIsKeptAndReadAtTheNextStart) {
    record().open(path());
    EXPECT_EQ(record().best(), RunRecord{});
    EXPECT_FALSE(fs::exists(path()));
    play(120, 9, 75.5);
    EXPECT_TRUE(record().newBest());
    EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{120, 9, 75.5f}));
    // A tie and a lower run leave it; neither is a new best.
    for (int32_t score : {120, 80}) {
        play(score, 30, 10.0);
        EXPECT_FALSE(record().newBest()) << score;
        EXPECT_EQ(record().best(), (RunRecord{120, 9, 75.5f})) << score;
    }
    record().open(path());  // the next start
    EXPECT_EQ(record().best(), (RunRecord{120, 9, 75.5f}));
    EXPECT_TRUE(platform::log::lines().empty());
}

TEST_F(BestRunTest, ARunGoingOnAfterAContinueIsStillMeasuredAgainstTheBestBeforeIt) {
    record().open(path());
    play(50, 5, 30.0);
    // The next run: its first game over beats the best, and so does its second, after a continue
    // that carried its kills and seconds on.
    record().startRun();
    record().addKill();
    record().addSeconds(20.0);
    record().judge(60);
    EXPECT_TRUE(record().newBest());
    record().addKill();
    record().addSeconds(15.0);
    record().judge(90);
    EXPECT_TRUE(record().newBest()) << "the run's own first game over is not the best it must beat";
    EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{90, 2, 35.f}));
    // A third game over with no more points: still the run that beat the best before it.
    record().addSeconds(5.0);
    record().judge(90);
    EXPECT_TRUE(record().newBest());
    EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{90, 2, 35.f}));
}

TEST_F(BestRunTest, ADamagedFileIsKeptAsideAndAFreshRecordStarts) {
    for (const std::string& bytes : {std::string("\x00\x01garbage", 9),
                                     std::string(R"({"score": -4, "kills": 1, "seconds": {"float": 2}})"),
                                     std::string(3 * aw::kBestFileLimit, '{')}) {
        fs::remove_all(dir.path);
        fs::create_directories(dir.path);
        TempDir::write(path(), bytes);
        platform::log::clear();
        record().open(path());
        EXPECT_EQ(record().best(), RunRecord{});
        EXPECT_EQ(TempDir::read(path() + ".bad"), bytes);
        EXPECT_EQ(errorLinesWith("kept it as " + path() + ".bad"), 1);
        EXPECT_FALSE(fs::exists(path()));
        play(10, 1, 5.0);
        EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{10, 1, 5.f}));
    }
}

TEST_F(BestRunTest, AFileThatCannotBeReadIsReportedOnceAndNeverWrittenOver) {
    // A file that opens but whose bytes cannot be read (as the process's memory at address 0 is
    // not): an I/O error, also for root.
    fs::create_symlink("/proc/self/mem", path());
    record().open(path());
    EXPECT_EQ(record().best(), RunRecord{});
    play(200, 4, 40.0);
    play(300, 5, 50.0);
    // The runs are kept in memory: the screens show them.
    EXPECT_EQ(record().best(), (RunRecord{300, 5, 50.f}));
    EXPECT_EQ(errorLinesWith("the best run file " + path() + " could not be read"), 1);
    EXPECT_EQ(platform::log::lines().size(), 1u);
    EXPECT_TRUE(fs::is_symlink(path()));
    EXPECT_EQ(fs::read_symlink(path()), "/proc/self/mem");
    EXPECT_FALSE(fs::exists(path() + ".bad"));
}

TEST_F(BestRunTest, AHigherBestThatAnotherProgramWroteMeanwhileIsKept) {
    record().open(path());
    play(100, 3, 30.0);
    // Another program on the same folder keeps a better run.
    platform::files::writeAtomic(path(), aw::encodeBest({500, 40, 300.f}));
    play(200, 6, 60.0);
    EXPECT_FALSE(record().newBest());
    EXPECT_EQ(record().best(), (RunRecord{500, 40, 300.f}));
    EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{500, 40, 300.f}));
    play(600, 50, 400.0);
    EXPECT_TRUE(record().newBest());
    EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{600, 50, 400.f}));
}

TEST_F(BestRunTest, ABestThatCannotBeWrittenIsReportedAndWrittenByTheNextBest) {
    record().open(path());
    platform::files::setWriteCheck([](const std::string&) { throw platform::files::FileError("disk full"); });
    play(100, 3, 30.0);
    EXPECT_EQ(errorLinesWith("the best run could not be stored: disk full"), 1);
    EXPECT_EQ(record().best().score, 100);
    EXPECT_FALSE(fs::exists(path()));
    platform::files::setWriteCheck(nullptr);
    play(150, 4, 40.0);
    EXPECT_EQ(aw::decodeBest(TempDir::read(path())), (RunRecord{150, 4, 40.f}));
}

}  // namespace
