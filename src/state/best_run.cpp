#include "state/best_run.h"

#include <algorithm>

#include "combat/effects.h"
#include "platform/io/files.h"
#include "platform/io/log.h"

namespace aw {

namespace files = platform::files;

BestRun& BestRun::get() {
    static BestRun b;
    return b;
}

void BestRun::open(const std::string& path) {
    path_ = path;
    held_ = false;
    best_ = {};
    load();
    startRun();
}

void BestRun::startRun() {
    before_ = best_;
    kills_ = 0;
    seconds_ = 0.0;
    newBest_ = false;
}

RunRecord BestRun::run(int32_t score) const {
    return {score, kills_, static_cast<float>(std::clamp(seconds_, 0.0, kMostBestSeconds))};
}

void BestRun::load() {
    if (path_.empty() || held_) return;
    std::string text;
    try {
        if (!files::exists(path_)) return;
        text = files::read(path_, kBestFileLimit);
    } catch (const std::exception& e) {
        // It may be whole: it stays exactly as it is.
        held_ = true;
        platform::log::error("the best run file " + path_ + " could not be read (" + e.what() +
                             "); it is left as it is and this run will not write over it");
        return;
    }
    try {
        RunRecord kept = decodeBest(text);
        if (beats(kept, best_)) best_ = kept;
    } catch (const BestFormatError& e) {
        try {
            const std::string aside = files::keepAside(path_);
            platform::log::error("the best run file could not be read (" + std::string(e.what()) +
                                 "); kept it as " + aside + " and started a fresh record");
        } catch (const std::exception& e2) {
            held_ = true;
            platform::log::error("the best run file could not be read (" + std::string(e.what()) +
                                 ") and could not be kept aside (" + e2.what() + "); it is left as it is");
        }
    }
}

void BestRun::judge(int32_t score) {
    load();
    const RunRecord now = run(score);
    // A new best beat the one kept before the run, and nothing kept since (another program's
    // best) beats it; the run's own earlier game over does not count against it.
    newBest_ = beats(now, before_) && !beats(best_, now);
    if (!beats(now, best_)) return;
    best_ = now;
    if (path_.empty() || held_) return;
    try {
        files::writeAtomic(path_, encodeBest(best_));
    } catch (const std::exception& e) {
        platform::log::error("the best run could not be stored: " + std::string(e.what()));
    }
}

void RunClock::update() {
    // The wreck's last second before the game-over screen is not play.
    if (ShipFeedback* ship = shipFeedback(); ship && ship->down()) return;
    BestRun::get().addSeconds(platform::engine().time().deltaTime());
}

}  // namespace aw
