#include "state/save_record.h"

#include "platform/io/files.h"

namespace aw {

SaveRecord& SaveRecord::get() {
    static SaveRecord r;
    return r;
}

const SavedStatus& SaveRecord::at(const std::string& path) {
    // The stamp is taken before the read: a change made while the file is being read gives a
    // later stamp than the one kept, so the next reader reads it again.
    platform::files::Stamp now = platform::files::stamp(path);
    if (held_ && path == path_ && now == stamp_) {
        if (error_) std::rethrow_exception(error_);
        return record_;
    }
    path_ = path;
    stamp_ = now;
    held_ = true;
    ++version_;
    try {
        std::string bytes = platform::files::read(path);
        record_ = readSave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        error_ = nullptr;
    } catch (...) {
        error_ = std::current_exception();
        throw;
    }
    return record_;
}

void SaveRecord::wrote(const std::string& path, const SavedStatus& record) {
    path_ = path;
    stamp_ = platform::files::stamp(path);
    held_ = true;
    record_ = record;
    error_ = nullptr;
    ++version_;
}

void SaveRecord::forget() {
    held_ = false;
    error_ = nullptr;
    ++version_;
}

}  // namespace aw
