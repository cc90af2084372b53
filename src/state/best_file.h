#pragma once
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace aw {

// One run as the best-run record tells it: its points, the enemy ships and asteroids the player's
// fire destroyed in it, and its seconds of play in the game scene (game time: a pause counts none).
struct RunRecord {
    int32_t score = 0;
    int32_t kills = 0;
    float seconds = 0.f;
    bool operator==(const RunRecord&) const = default;
};

// A run beats a best only with more points: a tie leaves the earlier best in place, so a run of no
// points is never a best.
bool beats(const RunRecord& run, const RunRecord& best);

// Raised by decodeBest for any text that is not a best-run file; the message says what was wrong.
class BestFormatError : public std::runtime_error {
  public:
    using runtime_error::runtime_error;
};

// The longest best-run file there is: a longer one (another program's file, say) is not read
// beyond this.
inline constexpr size_t kBestFileLimit = 4096;
// The most seconds a run is kept with (over 31 years of play).
inline constexpr double kMostBestSeconds = 1.0e9;

// The text of best.json: a JSON object with "score" and "kills" (whole numbers) and "seconds"
// (a number), in the stored settings' format.
std::string encodeBest(const RunRecord& best);
// Reads that text. Throws BestFormatError when it is longer than kBestFileLimit, not a JSON object,
// lacks one of the three keys, or holds a value of the wrong kind or out of range (below 0, beyond
// the 32-bit range, seconds not finite or over kMostBestSeconds). Keys of other versions that hold
// numbers are ignored.
RunRecord decodeBest(const std::string& text);

}  // namespace aw
