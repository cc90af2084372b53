// The settings reader on any text, under the game's rules: it either refuses the file or returns
// values that keep every rule and that, written again, read back as the same values.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <stdexcept>
#include <string>

#include "platform/io/settings.h"
#include "state/stored_settings.h"

using platform::Settings;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const auto& rules = aw::storedSettingRules();
    Settings::Parsed parsed;
    try {
        parsed = Settings::parse(text, rules);
    } catch (const std::runtime_error&) {
        return 0;
    }
    for (const platform::SettingRule& r : rules) {
        auto it = parsed.values.find(r.key);
        if (it == parsed.values.end()) continue;
        const Settings::Value& v = it->second;
        if (v.isFloat != r.isFloat) std::abort();
        const double x = r.isFloat ? v.f : v.i;
        if (!std::isfinite(x) || x < r.min || x > r.max) std::abort();
    }
    Settings::Parsed again = Settings::parse(Settings::serialize(parsed.values), rules);
    if (!again.replaced.empty() || again.values != parsed.values) std::abort();
    return 0;
}
