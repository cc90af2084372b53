#pragma once
#include <string>
#include <vector>

#include "platform/io/settings.h"

namespace aw {

// The ten stored settings: the two sound switches (0 or 1), the two volumes (0 to 1), the five
// achievement accumulators (0 or more) and the screen-shake switch (0 or 1), each with the value a
// first start gives it.
const std::vector<platform::SettingRule>& storedSettingRules();

// What each achievement record reached (progress 0 to 255, level 0 to 3 or 0 to 1 for platinum,
// complete 0 or 1, all ints), by record id 0 to 5; a fresh record's value is 0.
const std::vector<platform::SettingRule>& achievementSettingRules();
// The key of one of those values: the key's prefix followed by the record's id.
std::string achievementSettingKey(const char* prefix, int id);

// Whether the screen shakes: the "Shake" switch, on unless the player turned it off (a settings
// file from before the switch existed has no value for it, and shakes).
bool shakeOn();

// Opens the stored settings at `path` under all those rules.
void openStoredSettings(const std::string& path);

// Sets each of the ten stored settings to its first-start value (Som 1, FX 1, both volumes 0.75,
// the accumulators 0, Shake 1). What the achievements reached is left as it is.
void writeStoredSettingDefaults();

}  // namespace aw
