#pragma once
// A cheap look at a file that tells whether it may have changed, without reading it.
#include <cstdint>
#include <string>

namespace platform::files {

// What the file system says of a path: which file it is, its size and its times. Two stamps of
// the same path that differ mean the file was replaced, rewritten or had its mode changed. Equal
// stamps mean it was left alone, provided the earlier one is settled (below).
struct Stamp {
    bool found = false;  // something (a file, a folder) is at the path
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;  // last change of the contents; of the contents or the mode
    int kind = 0;                           // the file's type and mode bits
    int64_t takenNs = 0;                    // when the stamp was taken (the wall clock); not compared

    bool operator==(const Stamp& o) const {
        return found == o.found && device == o.device && inode == o.inode && size == o.size &&
               modifiedNs == o.modifiedNs && changedNs == o.changedNs && kind == o.kind;
    }
};

// The stamp of `path`; a path that cannot be looked at (missing, unreachable) gives one with
// `found` false. Never throws.
Stamp stamp(const std::string& path);

// The tick of the file system's clock, as the stamp's times show it: a second or a millisecond
// when they are whole ones (some file systems, and the browser's, keep no finer times), else a
// nanosecond.
int64_t clockTickNs(const Stamp& s);

// Whether every later change of the file is sure to give another stamp: the stamp was taken
// after the file's clock had moved on from the file's last change. A stamp taken within the tick
// of that change is not settled: a further change in the same tick, in place and of the same
// size, would leave the stamp as it is, so only the file's contents can tell.
bool settled(const Stamp& s);

}  // namespace platform::files
