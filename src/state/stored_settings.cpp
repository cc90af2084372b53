#include "state/stored_settings.h"

#include <limits>

namespace aw {

namespace {
constexpr double kNoLimit = std::numeric_limits<double>::infinity();
}  // namespace

const std::vector<platform::SettingRule>& storedSettingRules() {
    static const std::vector<platform::SettingRule> rules = {
        {"Som", false, 0, 1, 1},          {"FX", false, 0, 1, 1},          {"MusicVolume", true, 0, 1, 0.75},
        {"FXVolume", true, 0, 1, 0.75},   {"Score", true, 0, kNoLimit, 0}, {"TempoT", true, 0, kNoLimit, 0},
        {"TempoJ", true, 0, kNoLimit, 0}, {"Enemy", true, 0, kNoLimit, 0}, {"Status", true, 0, kNoLimit, 0},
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
