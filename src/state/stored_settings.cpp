/*
 * Keeps the rule tables for the stored settings and passes them to the platform's settings store.
 * Each table is built once, on first use, and returned by reference. Opening the store hands over
 * both tables joined; writing the defaults uses the first alone.
 */
#include "state/stored_settings.h"

#include <limits>

#include "state/vocabulary.h"

namespace aw {

namespace {
// No finite value lies above this, so for the accumulators only the lower bound of 0 restricts
// anything.
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
}  // namespace

const std::vector<platform::SettingRule>& storedSettingRules() {
    // key, float?, lowest, highest, first-start value
    static const std::vector<platform::SettingRule> rules = {
        // clang-format off
        {setting::kSom,         false, 0, 1,        1},
        {setting::kFX,          false, 0, 1,        1},
        {setting::kMusicVolume, true,  0, 1,        0.75},
        {setting::kFXVolume,    true,  0, 1,        0.75},
        {setting::kScore,       true,  0, kNoLimit, 0},
        {setting::kTempoT,      true,  0, kNoLimit, 0},
        {setting::kTempoJ,      true,  0, kNoLimit, 0},
        {setting::kEnemy,       true,  0, kNoLimit, 0},
        {setting::kStatus,      true,  0, kNoLimit, 0},
        {setting::kShake,       false, 0, 1,        1},
        // clang-format on
    };
    return rules;
}

// Prefix "AchievementLevel" with id 5 gives "AchievementLevel5"; players' files hold these keys,
// so changing the format loses their records.
std::string achievementSettingKey(const char* prefix, int id) {
    return prefix + std::to_string(id);
}

const std::vector<platform::SettingRule>& achievementSettingRules() {
    static const std::vector<platform::SettingRule> rules = [] {
        std::vector<platform::SettingRule> out;
        // Both ends are included: ids 0 to 5 with three rules each make 18 entries.
        for (int id = achievement_id::kScore; id <= achievement_id::kPlatina; ++id) {
            out.push_back({achievementSettingKey(setting::kAchievementProgress, id), false, 0, 255, 0});
            out.push_back({achievementSettingKey(setting::kAchievementLevel, id), false, 0,
                           id == achievement_id::kPlatina ? 1.0 : 3.0, 0});
            out.push_back({achievementSettingKey(setting::kAchievementUnlocked, id), false, 0, 1, 0});
        }
        return out;
    }();
    return rules;
}

bool shakeOn() {
    const platform::Settings& s = platform::Settings::get();
    // The presence test comes first, so a missing value counts as on; a stored 0 gives false.
    return !s.has(setting::kShake) || s.getInt(setting::kShake) == 1;
}

void openStoredSettings(const std::string& path) {
    // A copy, so that appending the achievement rules leaves the shared table untouched.
    std::vector<platform::SettingRule> all = storedSettingRules();
    const auto& records = achievementSettingRules();
    all.insert(all.end(), records.begin(), records.end());
    platform::Settings::get().open(path, all);
}

void writeStoredSettingDefaults() {
    platform::Settings::get().setAll(platform::Settings::fallbacks(storedSettingRules()));
}

}  // namespace aw
