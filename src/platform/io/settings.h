#pragma once
#include <map>
#include <string>

namespace platform {

// Stored settings: int and float values by key, kept in one file of the persistent data
// folder. A key that was never stored reads 0. Every change is written at once, atomically,
// so a crash mid-write never loses the earlier values.
class Settings {
  public:
    static Settings& get();

    int getInt(const std::string& key) const;
    float getFloat(const std::string& key) const;
    void setInt(const std::string& key, int value);
    void setFloat(const std::string& key, float value);
    bool has(const std::string& key) const;

    // Reads the file at `path` (missing: empty store). An unreadable file is kept aside under
    // a new name, logged, and replaced by an empty store.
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
    std::map<std::string, Value> values_;
    std::string path_;
};

}  // namespace platform
