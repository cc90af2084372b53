/*
 * Turns a best-run record into text and back, and decides whether one run beats another. Writing
 * and reading both go through the stored settings' code, with one rule table naming the keys and
 * their ranges. Reading is all or nothing: a record comes back only when every key is present and
 * within its rule.
 */
#include "state/best_file.h"

#include <limits>
#include <vector>

#include "platform/io/settings.h"

namespace aw {

namespace {

constexpr const char* kScoreKey = "score";
constexpr const char* kKillsKey = "kills";
constexpr const char* kSecondsKey = "seconds";

// The file's values keep the stored settings' rules, and are written and read by their code.
const std::vector<platform::SettingRule>& bestRules() {
    // A double holds the largest 32-bit integer exactly, so the limit is not rounded.
    constexpr double kMostInt = std::numeric_limits<int32_t>::max();
    static const std::vector<platform::SettingRule> rules = {
        {kScoreKey, false, 0, kMostInt, 0},
        {kKillsKey, false, 0, kMostInt, 0},
        {kSecondsKey, true, 0, kMostBestSeconds, 0},
    };
    return rules;
}

}  // namespace

bool beats(const RunRecord& run, const RunRecord& best) {
    return run.score > best.score;
}

std::string encodeBest(const RunRecord& best) {
    return platform::Settings::serialize({{kScoreKey, {false, best.score, 0.f}},
                                          {kKillsKey, {false, best.kills, 0.f}},
                                          {kSecondsKey, {true, 0, best.seconds}}});
}

RunRecord decodeBest(const std::string& text) {
    if (text.size() > kBestFileLimit)
        throw BestFormatError("longer than " + std::to_string(kBestFileLimit) + " bytes");
    platform::Settings::Parsed parsed;
    try {
        parsed = platform::Settings::parse(text, bestRules());
    } catch (const std::runtime_error& e) {
        // Rethrown as BestFormatError because BestRun::load sets a file aside only for that type.
        throw BestFormatError(e.what());
    }
    // A value that breaks its rule refuses the whole record: a best is never made up.
    if (!parsed.replaced.empty()) {
        const std::string& why = parsed.replaced.front();
        // Keeps the text before the first "; ", or the whole message when there is none.
        throw BestFormatError(why.substr(0, why.find("; ")));
    }
    // Without this check, a missing key would be read below as a zero.
    for (const platform::SettingRule& r : bestRules())
        if (!parsed.values.count(r.key)) throw BestFormatError("no \"" + r.key + "\"");
    return {parsed.values[kScoreKey].i, parsed.values[kKillsKey].i, parsed.values[kSecondsKey].f};
}

}  // namespace aw
