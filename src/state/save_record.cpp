#include "state/save_record.h"

#include <cstring>
#include <stdexcept>

#include "platform/io/files.h"

namespace aw {

namespace {

bool same(const SavedStatus& a, const SavedStatus& b) {
    return a.saveHp == b.saveHp && a.saveDano == b.saveDano && a.saveHighscore == b.saveHighscore &&
           a.saveExtraLife == b.saveExtraLife && a.saveBonusScore == b.saveBonusScore &&
           a.saveDrones == b.saveDrones && a.saveDronesF == b.saveDronesF &&
           std::memcmp(&a.saveX, &b.saveX, sizeof a.saveX) == 0 &&
           std::memcmp(&a.saveY, &b.saveY, sizeof a.saveY) == 0;
}

std::string messageOf(const std::exception_ptr& e) {
    try {
        std::rethrow_exception(e);
    } catch (const std::exception& x) {
        return x.what();
    } catch (...) {
        return "?";
    }
}

}  // namespace

SaveRecord& SaveRecord::get() {
    static SaveRecord r;
    return r;
}

const SavedStatus& SaveRecord::at(const std::string& path) {
    // The stamp is taken before the read: a change made while the file is being read gives a
    // later stamp than the one kept, so the next reader reads it again. A kept stamp that is not
    // settled (taken in the same tick of a coarse file clock as the file's last change) cannot
    // rule out a later change in that tick: the file is read again until one is.
    platform::files::Stamp now = platform::files::stamp(path);
    if (held_ && path == path_ && now == stamp_ && platform::files::settled(stamp_)) {
        if (error_) std::rethrow_exception(error_);
        return record_;
    }
    const bool had = held_ && path == path_;
    const SavedStatus before = record_;
    const std::exception_ptr errorBefore = error_;
    path_ = path;
    stamp_ = now;
    held_ = true;
    try {
        std::string bytes = platform::files::read(path);
        record_ = readSave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
        error_ = nullptr;
    } catch (...) {
        error_ = std::current_exception();
    }
    // Readers are told of a change of what the file holds, not of every read.
    const bool changed = !had || bool(error_) != bool(errorBefore) ||
                         (error_ ? messageOf(error_) != messageOf(errorBefore) : !same(record_, before));
    if (changed) ++version_;
    if (error_) std::rethrow_exception(error_);
    return record_;
}

void SaveRecord::wrote(const std::string& path, const SavedStatus& record) {
    path_ = path;
    stamp_ = platform::files::stamp(path);
    // A file that cannot be looked at right after its write leaves nothing to tell a later change
    // by: the next reader reads it.
    held_ = stamp_.found;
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
