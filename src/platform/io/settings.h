#pragma once
#include <map>
#include <string>
#include <vector>

namespace platform {

// What a stored value must be, for the keys whose users rely on a range: an int or a float, within
// [min, max] (finite), and the value used when the stored one is not.
struct SettingRule {
    std::string key;
    bool isFloat = false;
    double min = 0.0, max = 0.0;
    double fallback = 0.0;
};

// Stored settings: int and float values by key, kept in one file of the persistent data
// folder. A key that was never stored reads 0. Values change often (every kill, every second
// of play, every slider movement), so a change only marks the store: the file is written by
// flush(), which the program calls at most once a second and at once at a scene change, a
// pause, a loss of focus and at quit. Each write is atomic, so a crash mid-write never loses
// the earlier values; a crash between writes loses at most the changes of the last second.
class Settings {
  public:
    struct Value {
        bool isFloat = false;
        int i = 0;
        float f = 0.f;
        bool operator==(const Value&) const = default;
    };
    using Values = std::map<std::string, Value>;

    // What reading a settings file gave: the values, and one line for each value that broke its
    // rule and was replaced by the rule's fallback.
    struct Parsed {
        Values values;
        std::vector<std::string> replaced;
    };
    // Reads the text of a settings file. Throws std::runtime_error when it is not a settings file
    // at all: not JSON, not an object, over 1 MiB, or nested deeper than 16 levels. A key without
    // a rule whose value is not a number in range is skipped and told in `replaced`; such keys
    // beyond the first 64 are dropped unread, told in one line. `replaced` tells at most 20 values
    // one by one, then the count of the rest. Every quote of the file in it is cut short. A ruled
    // key that is missing stays missing.
    static Parsed parse(const std::string& text, const std::vector<SettingRule>& rules);
    // The text of a settings file holding `values`.
    static std::string serialize(const Values& values);
    // The values the rules fall back to, every ruled key set.
    static Values fallbacks(const std::vector<SettingRule>& rules);

    static Settings& get();

    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    bool has(const std::string& key) const;
    // Sets every key of `values` and writes the file once.
    void setAll(const Values& values);

    // Writes the changes not yet written (nothing when there are none). Throws when the file
    // cannot be written; the changes stay pending for the next try.
    void flush();
    // flush() when changes are pending and the last write is at least `interval` seconds old
    // at `now` (seconds of a steady clock). Returns whether it wrote.
    bool flushIfDue(double now, double interval = 1.0);
    bool pending() const { return dirty_; }
    uint64_t writes() const { return writes_; }
    // Why the last write failed ("" when it succeeded), so that a retry failing the same way is
    // not reported again.
    const std::string& lastFailure() const { return lastFailure_; }

    // The store as it is now, and whether its file exists, to be put back by restore() when a
    // change made of several steps fails part way.
    struct Snapshot {
        Values values;
        bool stored = false;
    };
    Snapshot snapshot() const;
    // Puts the values back and rewrites the file (or removes it, when there was none).
    void restore(const Snapshot& snapshot);

    // Reads the file at `path`. A ruled key that is missing (the whole file, or a key it lacks)
    // reads as the rule's fallback; a value that breaks its rule is replaced by the rule's fallback
    // and logged; the file is rewritten at the next change. A file that
    // cannot be parsed is kept aside under a new name, logged, and replaced by the fallbacks of
    // every rule, written at once. A file that cannot be read is logged and left alone; the store
    // starts from the fallbacks and writes nothing over it. Changes still pending for the file
    // open before are written to it first.
    void open(const std::string& path, const std::vector<SettingRule>& rules = {});
    const std::string& path() const { return path_; }
    void clear();
    std::map<std::string, std::string> dump() const;

  private:
    void write();
    void changed();
    Values values_;
    std::string path_;
    bool dirty_ = false;
    double lastWrite_ = -1e300;
    uint64_t writes_ = 0;
    std::string lastFailure_;
};

}  // namespace platform
