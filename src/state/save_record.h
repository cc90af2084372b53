#pragma once
// The one decoded copy of the save file. Every reader of the saved record (PickStatus, Load, the
// start-up check) asks it; every save written goes through it. The file is read only when it has
// changed since it was last read or written here: another program or the player may replace it
// at any time, and the next reader then sees what the file holds, as if it had read it itself.
#include <cstdint>
#include <exception>
#include <string>

#include "platform/io/file_stamp.h"
#include "state/save_file.h"

namespace aw {

class SaveRecord {
  public:
    static SaveRecord& get();

    // The record the save file at `path` holds. Looks at the file's stamp (no read); reads and
    // decodes it only when the stamp, or the path, differs from the copy kept, or when the kept
    // stamp is not settled (a file clock of whole milliseconds or seconds that had not moved on
    // from the file's last change: see platform/io/file_stamp.h). A file that could not be read or
    // decoded throws again, without a new read, until it changes.
    const SavedStatus& at(const std::string& path);
    // `record` has just been written to `path` by this program: kept as the copy, not read back.
    void wrote(const std::string& path, const SavedStatus& record);
    // Drops the copy: the next reader reads the file (a start-up, a new data folder).
    void forget();
    // Moves whenever the record may differ from what its readers last saw: a save written, the
    // copy dropped, or other contents (or another error) found in the file by a reader. The
    // menu's and the shop's texts refresh when it moves.
    uint64_t version() const { return version_; }

  private:
    std::string path_;
    platform::files::Stamp stamp_;
    bool held_ = false;         // path_ and stamp_ describe the copy (or the error) below
    SavedStatus record_;        // the copy, when the last read or write succeeded
    std::exception_ptr error_;  // what the last read threw, when it failed
    uint64_t version_ = 0;
};

}  // namespace aw
