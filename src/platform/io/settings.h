#pragma once
#include <map>
#include <string>

namespace platform {

// Stored settings: int and float values by key, kept in one file of the persistent data
// folder. A key that was never stored reads 0. Values change often (every kill, every second
// of play, every slider movement), so a change only marks the store: the file is written by
// flush(), which the program calls at most once a second and at once at a scene change, a
// pause, a loss of focus and at quit. Each write is atomic, so a crash mid-write never loses
// the earlier values; a crash between writes loses at most the changes of the last second.
class Settings {
  public:
    static Settings& get();

    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    bool has(const std::string& key) const;

    // Writes the changes not yet written (nothing when there are none). Throws when the file
    // cannot be written; the changes stay pending for the next try.
    void flush();
    // flush() when changes are pending and the last write is at least `interval` seconds old
    // at `now` (seconds of a steady clock). Returns whether it wrote.
    bool flushIfDue(double now, double interval = 1.0);
    bool pending() const { return dirty_; }
    uint64_t writes() const { return writes_; }

    // Reads the file at `path` (missing: empty store). An unreadable file is kept aside under
    // a new name, logged, and replaced by an empty store. Changes still pending for the file
    // open before are written to it first.
    void open(const std::string& path);
    const std::string& path() const { return path_; }
    void clear();
    std::map<std::string, std::string> dump() const;

  private:
    struct Value {
        bool isFloat = false;
        int i = 0;
        float f = 0.f;
    };
    void write();
    void changed();
    std::map<std::string, Value> values_;
    std::string path_;
    bool dirty_ = false;
    double lastWrite_ = -1e300;
    uint64_t writes_ = 0;
};

}  // namespace platform
