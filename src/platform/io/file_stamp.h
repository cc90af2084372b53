#pragma once
// A cheap look at a file that tells whether it may have changed, without reading it.
#include <cstdint>
#include <string>

namespace platform::files {

// What the file system says of a path: which file it is, its size and its times. Two stamps of
// the same path that differ mean the file was replaced, rewritten or had its mode changed; equal
// stamps mean it was left alone (to the resolution of the file system's clock).
struct Stamp {
    bool found = false;  // something (a file, a folder) is at the path
    uint64_t device = 0, inode = 0, size = 0;
    int64_t modifiedNs = 0, changedNs = 0;  // last change of the contents; of the contents or the mode
    int kind = 0;                           // the file's type and mode bits

    bool operator==(const Stamp&) const = default;
};

// The stamp of `path`; a path that cannot be looked at (missing, unreachable) gives one with
// `found` false. Never throws.
Stamp stamp(const std::string& path);

}  // namespace platform::files
