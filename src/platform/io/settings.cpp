#include "platform/io/settings.h"

#include <nlohmann/json.hpp>

#include "platform/io/files.h"
#include "platform/io/log.h"

namespace platform {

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
    if (!dirty_) return;
    write();
    dirty_ = false;
}

bool Settings::flushIfDue(double now, double interval) {
    if (!dirty_ || now - lastWrite_ < interval) return false;
    // Counted as a try even when it fails, so that a broken disk is tried once a second, not
    // every frame.
    lastWrite_ = now;
    flush();
    return true;
}

void Settings::clear() {
    values_.clear();
    dirty_ = false;
}

std::map<std::string, std::string> Settings::dump() const {
    std::map<std::string, std::string> out;
    for (auto& [k, v] : values_) out[k] = v.isFloat ? std::to_string(v.f) : std::to_string(v.i);
    return out;
}

void Settings::open(const std::string& path) {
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
    if (!files::exists(path)) return;
    try {
        auto j = nlohmann::json::parse(files::read(path));
        if (!j.is_object()) throw std::runtime_error("not a JSON object");
        for (auto& [k, v] : j.items()) {
            if (v.is_number_integer())
                values_[k] = {false, v.get<int>(), 0.f};
            else if (v.is_number())
                values_[k] = {true, 0, v.get<float>()};
            else if (v.is_object() && v.contains("float"))
                values_[k] = {true, 0, v["float"].get<float>()};
            else
                throw std::runtime_error("the value of \"" + k + "\" is not a number");
        }
    } catch (const std::exception& e) {
        values_.clear();
        std::string aside;
        try {
            aside = files::keepAside(path);
        } catch (const std::exception& e2) {
            aside = std::string("(could not be moved: ") + e2.what() + ")";
        }
        log::error("the stored settings file " + path + " could not be read (" + e.what() + "); kept it as " +
                   aside + " and started with empty settings");
    }
}

void Settings::write() {
    if (path_.empty()) return;  // not opened: kept in memory only (tests)
    nlohmann::json j = nlohmann::json::object();
    // Floats are marked so that 1.0 reads back as a float, not as the int 1.
    for (auto& [k, v] : values_) j[k] = v.isFloat ? nlohmann::json{{"float", v.f}} : nlohmann::json(v.i);
    files::writeAtomic(path_, j.dump(1));
    ++writes_;
}

}  // namespace platform
