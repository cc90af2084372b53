#include "platform/io/settings.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <nlohmann/json.hpp>
#include <optional>

#include "platform/io/files.h"
#include "platform/io/log.h"

namespace platform {

namespace {

// A settings file holds a few dozen numbers in a few hundred bytes. Anything far beyond these
// bounds is not one: it is refused whole before it can cost the game its stack, its memory or its
// frames. Keys of another version of the game are kept, up to a few; a file with thousands of
// them is not one the game wrote.
constexpr size_t kMaxFileBytes = size_t{1} << 20;
constexpr int kMaxNesting = 16;
constexpr size_t kMaxOtherKeys = 64;
// What a message quotes of the file, so that no value or key of any size fills the log.
constexpr size_t kQuotedChars = 60;
// At most this many lines about replaced or skipped values, then one line for the rest.
constexpr size_t kMaxToldValues = 20;

// The first rule with the key wins. The pointer leads into `rules`, so that vector must outlive
// its use.
const SettingRule* ruleFor(const std::vector<SettingRule>& rules, const std::string& key) {
    for (const SettingRule& r : rules)
        if (r.key == key) return &r;
    return nullptr;
}

Settings::Value fallbackOf(const SettingRule& r) {
    if (r.isFloat) return {true, 0, static_cast<float>(r.fallback)};
    return {false, static_cast<int>(r.fallback), 0.f};
}

// At most kQuotedChars of `text`, cut with "..." when longer.
std::string capped(const std::string& text, size_t most = kQuotedChars) {
    return text.size() <= most ? text : text.substr(0, most - 3) + "...";
}

// A short quote of a stored value: a number or a short string as written, an array or an object
// by its size (never written out whole: its text has no bound of its own).
std::string quoted(const nlohmann::json& v) {
    if (v.is_array()) return "an array of " + std::to_string(v.size()) + " values";
    if (v.is_object()) return "an object of " + std::to_string(v.size()) + " keys";
    if (v.is_string()) return capped(nlohmann::json(capped(v.get_ref<const std::string&>())).dump());
    return capped(v.dump());
}

// Nine significant digits tell any two floats apart, and %g drops trailing zeros: 1.0 is shown as
// 1.
std::string shown(double v) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.9g", v);
    return buf;
}

std::string ruleText(const SettingRule& r) {
    std::string range = r.max == std::numeric_limits<double>::infinity()
                            ? shown(r.min) + " or more"
                            : shown(r.min) + " to " + shown(r.max);
    return std::string(r.isFloat ? "a number " : "a whole number ") + range;
}

// A JSON number as stored, or nothing when the value is not a number at all. Floats are marked
// {"float": v} so that 1.0 reads back as a float, not as the int 1.
struct Stored {
    bool isFloat = false;
    double number = 0.0;  // an int is kept here exactly (JSON ints beyond 2^53 are out of range anyway)
};

// The integer test must come first, because is_number() is also true for integers. A bare 0.5 is
// accepted as a float as well as the wrapped form.
std::optional<Stored> storedNumber(const nlohmann::json& v) {
    if (v.is_number_integer()) return Stored{false, v.get<double>()};
    if (v.is_number()) return Stored{true, v.get<double>()};
    if (v.is_object() && v.size() == 1 && v.contains("float") && v["float"].is_number())
        return Stored{true, v["float"].get<double>()};
    return std::nullopt;
}

// Both int limits are exact as doubles, so the comparison loses nothing; NaN fails it. Callers
// check this before casting, since casting a double outside the int range is undefined.
bool fitsInt(double d) {
    return d >= static_cast<double>(std::numeric_limits<int>::min()) &&
           d <= static_cast<double>(std::numeric_limits<int>::max());
}

bool fitsFloat(double d) {
    return std::isfinite(d) && std::fabs(d) <= static_cast<double>(std::numeric_limits<float>::max());
}

}  // namespace

Settings::Parsed Settings::parse(const std::string& text, const std::vector<SettingRule>& rules) {
    if (text.size() > kMaxFileBytes)
        throw std::runtime_error("larger than " + std::to_string(kMaxFileBytes >> 20) + " MiB");
    using Event = nlohmann::json::parse_event_t;
    size_t otherKeys = 0, otherDropped = 0;
    // Refuses nesting deeper than any settings file has (before the parser's own recursion and
    // the value's destruction could exhaust the stack), and drops the keys of another version
    // beyond the first few while reading, so that they never take memory.
    auto filter = [&](int depth, Event event, nlohmann::json& parsed) {
        if ((event == Event::object_start || event == Event::array_start) && depth >= kMaxNesting)
            throw std::runtime_error("nested deeper than " + std::to_string(kMaxNesting) + " levels");
        if (event == Event::key && depth == 1 && !ruleFor(rules, parsed.get_ref<const std::string&>()) &&
            ++otherKeys > kMaxOtherKeys) {
            ++otherDropped;
            return false;
        }
        return true;
    };
    nlohmann::json j;
    try {
        j = nlohmann::json::parse(text, filter);
    } catch (const nlohmann::json::exception& e) {
        throw std::runtime_error("not JSON: " + capped(e.what(), 4 * kQuotedChars));
    }
    if (!j.is_object()) throw std::runtime_error("not a JSON object");
    Parsed out;
    size_t untold = 0;
    auto tell = [&](std::string line) {
        if (out.replaced.size() < kMaxToldValues)
            out.replaced.push_back(std::move(line));
        else
            ++untold;
    };
    for (auto& [k, v] : j.items()) {
        const std::string name = "\"" + capped(k) + "\"";
        std::optional<Stored> s = storedNumber(v);
        const SettingRule* rule = ruleFor(rules, k);
        if (!rule) {
            // A key of another version of the game: kept when it is a number, else skipped (one
            // odd entry must not cost the player every other setting).
            if (!s || (s->isFloat ? !fitsFloat(s->number) : !fitsInt(s->number))) {
                tell(name + " held " + quoted(v) + ", not a number in range; skipped");
                continue;
            }
            out.values[k] = s->isFloat ? Value{true, 0, static_cast<float>(s->number)}
                                       : Value{false, static_cast<int>(s->number), 0.f};
            continue;
        }
        const bool fits = s && s->isFloat == rule->isFloat && std::isfinite(s->number) &&
                          s->number >= rule->min && s->number <= rule->max &&
                          (rule->isFloat ? fitsFloat(s->number) : fitsInt(s->number));
        if (fits) {
            out.values[k] = rule->isFloat ? Value{true, 0, static_cast<float>(s->number)}
                                          : Value{false, static_cast<int>(s->number), 0.f};
            continue;
        }
        out.values[k] = fallbackOf(*rule);
        std::string was = quoted(v);
        if (s && s->isFloat != rule->isFloat)
            was += s->isFloat ? " (not a whole number)" : " (a whole number)";
        tell(name + " held " + was + ", not " + ruleText(*rule) + "; using " + shown(rule->fallback));
    }
    // Each line reads after "stored setting ", as the ones above.
    if (untold)
        out.replaced.push_back("values beyond these: " + std::to_string(untold) +
                               " more replaced or skipped");
    if (otherDropped)
        out.replaced.push_back("keys the game does not know: " + std::to_string(otherDropped) +
                               " beyond the first " + std::to_string(kMaxOtherKeys) + " dropped");
    return out;
}

std::string Settings::serialize(const Values& values) {
    nlohmann::json j = nlohmann::json::object();
    // The map is sorted by key, so equal values give the same text each time.
    for (auto& [k, v] : values) j[k] = v.isFloat ? nlohmann::json{{"float", v.f}} : nlohmann::json(v.i);
    return j.dump(1);
}

Settings::Values Settings::fallbacks(const std::vector<SettingRule>& rules) {
    Values out;
    for (const SettingRule& r : rules) out[r.key] = fallbackOf(r);
    return out;
}

Settings& Settings::get() {
    static Settings s;
    return s;
}

int Settings::getInt(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0;
    return it->second.isFloat ? 0 : it->second.i;
}

float Settings::getFloat(const std::string& key) const {
    auto it = values_.find(key);
    if (it == values_.end()) return 0.f;
    return it->second.isFloat ? it->second.f : 0.f;
}

bool Settings::has(const std::string& key) const {
    return values_.count(key) != 0;
}

void Settings::setInt(const std::string& key, int value) {
    auto it = values_.find(key);
    // An unchanged value does not mark the store, which spares a file write. An int over a float
    // of the same size does count as a change, since the kind is stored too.
    if (it != values_.end() && !it->second.isFloat && it->second.i == value) return;
    values_[key] = {false, value, 0.f};
    changed();
}

void Settings::setFloat(const std::string& key, float value) {
    auto it = values_.find(key);
    if (it != values_.end() && it->second.isFloat && it->second.f == value) return;
    values_[key] = {true, 0, value};
    changed();
}

void Settings::changed() {
    dirty_ = true;
}

void Settings::flush() {
    if (dirty_) write();
}

bool Settings::flushIfDue(double now, double interval) {
    // lastWrite_ starts at -1e300, so the first pending change is due at once. With an interval of
    // 1, a try at 10.0 allows the next at 11.0.
    if (!dirty_ || now - lastWrite_ < interval) return false;
    // Counted as a try even when it fails, so that a broken disk is tried once a second, not
    // every frame.
    lastWrite_ = now;
    flush();
    return true;
}

void Settings::setAll(const Values& values) {
    // Keys that `values` does not name keep their present value.
    for (auto& [k, v] : values) values_[k] = v;
    write();
}

Settings::Snapshot Settings::snapshot() const {
    return {values_, !path_.empty() && files::exists(path_)};
}

void Settings::restore(const Snapshot& snapshot) {
    // Memory is put back first, so the old values are in place even if writing or removing the
    // file throws.
    values_ = snapshot.values;
    if (path_.empty()) return;
    if (snapshot.stored)
        write();
    else
        files::remove(path_);
}

// Only memory is emptied: the file and path_ stay, so a later write replaces the file with
// whatever has been set since.
void Settings::clear() {
    values_.clear();
    dirty_ = false;
}

std::map<std::string, std::string> Settings::dump() const {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : values_) out[k] = v.isFloat ? std::to_string(v.f) : std::to_string(v.i);
    return out;
}

void Settings::open(const std::string& path, const std::vector<SettingRule>& rules) {
    if (dirty_) {
        try {
            flush();
        } catch (const std::exception& e) {
            log::error(std::string("the stored settings could not be written: ") + e.what());
        }
    }
    path_ = path;
    values_.clear();
    dirty_ = false;
    std::string text;
    try {
        if (!files::exists(path)) {
            values_ = fallbacks(rules);  // stored at the first change
            return;
        }
        text = files::read(path, kMaxFileBytes);  // a longer file is refused unread
    } catch (const std::exception& e) {
        // The file is there but cannot be read: it may be whole, so it is neither moved nor
        // overwritten. This run keeps its changes in memory only.
        values_ = fallbacks(rules);
        path_.clear();
        log::error("the stored settings could not be read (" + std::string(e.what()) +
                   "); left the file as it is and started with the default settings, which will not be "
                   "stored");
        return;
    }
    try {
        Parsed parsed = parse(text, rules);
        values_ = std::move(parsed.values);
        // A key the file lacks (a file cut short, or written before the key existed) reads as
        // its first-start value, not as 0, and is stored with the next change.
        for (const SettingRule& r : rules) values_.try_emplace(r.key, fallbackOf(r));
        for (const std::string& line : parsed.replaced) log::error("stored setting " + line);
    } catch (const std::exception& e) {
        values_ = fallbacks(rules);
        std::string aside;
        bool movedAside = false;
        try {
            aside = files::keepAside(path);
            movedAside = true;
        } catch (const std::exception& e2) {
            aside = std::string("(could not be moved: ") + e2.what() + ")";
        }
        log::error("the stored settings file " + path + " could not be read (" + e.what() + "); kept it as " +
                   aside + " and started with the default settings");
        if (!movedAside) {
            path_.clear();  // never written over while it cannot be kept aside
        } else if (!rules.empty()) {
            try {
                write();
            } catch (const std::exception& e2) {
                log::error("the default settings could not be stored: " + std::string(e2.what()));
            }
        }
    }
}

void Settings::write() {
    // dirty_ stays set here, because nothing has been saved.
    if (path_.empty()) return;  // not opened, or the file is held: kept in memory only
    try {
        files::writeAtomic(path_, serialize(values_));
    } catch (const std::exception& e) {
        // dirty_ is left set as well, so the next flush tries again with the values of that time.
        lastFailure_ = e.what();
        throw;
    }
    // Every value is in the file now, the pending changes too.
    dirty_ = false;
    lastFailure_.clear();
    ++writes_;
}

}  // namespace platform
