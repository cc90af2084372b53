#pragma once
#include <string>
#include <vector>

#include "platform/io/settings.h"

namespace aw {

// The nine stored settings: the two sound switches (0 or 1), the two volumes (0 to 1) and the five
// achievement accumulators (0 or more), each with the value a first start gives it.
const std::vector<platform::SettingRule>& storedSettingRules();

// Opens the stored settings at `path` under those rules.
void openStoredSettings(const std::string& path);

// Sets every stored setting to its first-start value (Som 1, FX 1, both volumes 0.75, the
// accumulators 0).
void writeStoredSettingDefaults();

}  // namespace aw
