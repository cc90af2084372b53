#include "state/stored_settings.h"

#include <limits>

#include "state/vocabulary.h"

namespace aw {

namespace {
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
        // clang-format on
    };
    return rules;
}

void openStoredSettings(const std::string& path) {
    platform::Settings::get().open(path, storedSettingRules());
}

void writeStoredSettingDefaults() {
    platform::Settings::get().setAll(platform::Settings::fallbacks(storedSettingRules()));
}

}  // namespace aw
