#pragma once
#include <cstdint>
#include <functional>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform::files {

// A file or folder that is there but cannot be read, listed or written (permissions, an I/O error,
// a full disk). Distinct from a file whose contents turn out to be wrong, which the caller judges.
class FileError : public std::runtime_error {
  public:
    using runtime_error::runtime_error;
};

// The persistent data folder (save file, stored settings). Set once at start-up: the folder is
// made when missing (and its parent synced, so that it survives a power cut). Throws FileError.
void setDataDir(const std::string& dir);
// Removes from the data folder the temporary files ("<name>.tmp.<process id>") of the named files
// that processes killed mid-write left behind. Only those names: anything else in the folder (the
// player's own "photo.tmp.123") is not the program's, and the temporaries of a process still
// running are its own.
void removeStaleTemporaries(const std::vector<std::string>& names);
const std::string& dataDir();
// dataDir() + "/" + name
std::string path(const std::string& name);

// Whether a regular file is at `path`. A path that cannot be looked at (a folder without search
// permission, an I/O error) is a FileError, not a missing file, so that nobody mistakes an
// unreachable save for a first start.
bool exists(const std::string& path);
bool remove(const std::string& path);  // a missing file is no error; returns whether one was removed
// remove(), and the folder synced after it (and, in the page, the folder written back to the
// browser's storage), so that a power cut cannot bring the file back. Throws FileError when the
// file is there and stays; a folder that fails to sync is logged.
void removeDurably(const std::string& path);
// Whole-file read; throws FileError with the path and the reason on failure. With `limit`, reading
// stops after limit + 1 bytes, so that a caller that takes no more than `limit` can tell a longer
// file without holding all of it.
std::string read(const std::string& path, size_t limit = SIZE_MAX);
// For tests of reads: `check` is called with the path before each read, and what it throws fails
// that read (an I/O error, say); it may also just count the reads. An empty function removes it.
void setReadCheck(std::function<void(const std::string&)> check);
// Writes a temporary file beside `path` (its name unique to this process, so that two programs
// sharing the folder never write into each other's), flushes it to the disk, renames it over
// `path` and syncs the folder, so that a failure at any point leaves the previous file as it was
// and a completed write survives a power cut. Throws FileError when the file is not replaced;
// once it is, a folder that fails to sync is logged, not thrown (the new file is in place).
void writeAtomic(const std::string& path, const std::string& bytes);
// While one is alive on a thread, the folder syncs of that thread's writeAtomic calls wait for its
// end, where each folder is synced once, after every rename made in it: files written together
// (a first start's save and stored settings) share one sync. Each file is still flushed to the
// disk before its rename, so a power cut leaves every file whole, old or new; a write made
// inside is sure to survive one once the outermost one has ended, not when writeAtomic returns.
//
// A scope made with AfterTheFirstFrame, while the program holds its syncs for its first frame
// (holdSyncsForFirstFrame), goes further: the files written inside are renamed into place without
// waiting for the disk, and both their flush to the disk and their folders' syncs are made just
// after that frame is shown (syncHeldFiles). A kill at any moment still leaves every file old or
// new; a sync that then fails is logged, as a folder's is. Anywhere else it is a scope like the
// others.
class SharedFolderSync {
  public:
    enum class Durable { AtTheEnd, AfterTheFirstFrame };
    explicit SharedFolderSync(Durable when = Durable::AtTheEnd);
    ~SharedFolderSync();
    SharedFolderSync(const SharedFolderSync&) = delete;
    SharedFolderSync& operator=(const SharedFolderSync&) = delete;
};
// From now until syncHeldFiles, the syncs of AfterTheFirstFrame scopes wait for the first frame
// (the program's start; nothing is held in the page, whose folder syncs are its storage's).
void holdSyncsForFirstFrame();
// The first frame is shown, or the run ends before it: the held syncs are made, and nothing is held
// any more.
void syncHeldFiles();
// For tests of failed writes: `check` is called with the path before each writeAtomic, and what
// it throws fails that write before anything is touched. An empty function removes it.
void setWriteCheck(std::function<void(const std::string&)> check);
// The same for a folder's sync: `check` is called with the folder before each sync, and what it
// throws fails that sync.
void setFolderSyncCheck(std::function<void(const std::string&)> check);
// Moves an unreadable file aside as "<path>.bad", or the first of "<path>.bad1", "<path>.bad2", ...
// up to "<path>.bad999" that nothing (no file, no folder, no link) has taken, never overwriting
// an earlier one. Returns the new name. Throws FileError when the file is not moved (every name
// taken, too); a folder that fails to sync after the move is logged.
std::string keepAside(const std::string& path);

}  // namespace platform::files
