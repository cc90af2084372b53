#pragma once
#include <string>

#include "platform/core/engine.h"
#include "state/best_file.h"

namespace aw {

// The best run kept in the data folder (best.json), and the run under way. A run lasts from the
// menu's start of play to the next menu: a continue carries it on, with its score, its kills and
// its seconds. It is judged against the kept best when its play ends (a game over, a quit to the
// menu); a run left by closing the program is not judged, as its score is not banked either.
class BestRun {
  public:
    static BestRun& get();

    // Reads the best kept at `path` and starts a run. A missing file is no best. A file whose
    // contents do not decode (damage, another program's bytes, values out of range, a huge file)
    // is kept aside and a fresh record starts. A file that is there but cannot be read is reported
    // once and never written over; this program run keeps its best in memory only.
    void open(const std::string& path);
    const std::string& path() const { return path_; }

    // The kept best (all 0 when there is none).
    const RunRecord& best() const { return best_; }

    // A new run: its kills and seconds start at 0, and the best as it is now is the one it must beat.
    void startRun();
    void addKill() { ++kills_; }
    void addSeconds(double s) { seconds_ += s; }
    // The run so far, with `score` points.
    RunRecord run(int32_t score) const;

    // The run's play ends with `score` points: when that beats the kept best, it becomes the best
    // and is written at once (atomically). The file is read again first, so that a higher best
    // that another program wrote meanwhile is kept. A write that fails is reported; the best stays
    // in memory and the next judged run tries again.
    void judge(int32_t score);
    // The last judged run beat the best kept before the run began, and is the best now.
    bool newBest() const { return newBest_; }

  private:
    void load();
    std::string path_;
    bool held_ = false;  // the file could not be read: it is never written over
    RunRecord best_, before_;
    int32_t kills_ = 0;
    double seconds_ = 0.0;
    bool newBest_ = false;
};

// Counts the run's seconds of play: lives in the game scene and adds each frame's game time,
// until the ship is out of play at the run's end.
class RunClock : public platform::Behaviour {
  public:
    void update() override;
};

}  // namespace aw
