/*
 * Turns one stat call into a comparable stamp, then judges from the stamp's own times how coarse
 * the file's clock is and whether the stamp can be relied on.
 */
#include "platform/io/file_stamp.h"

#include <sys/stat.h>

#include <algorithm>
#include <chrono>

namespace platform::files {

Stamp stamp(const std::string& path) {
    Stamp s;
    // Read before the file is looked at, so a change landing in between cannot make the stamp seem
    // settled.
    s.takenNs = std::chrono::duration_cast<std::chrono::nanoseconds>(
                    std::chrono::system_clock::now().time_since_epoch())
                    .count();
    struct ::stat st {};
    if (::stat(path.c_str(), &st) != 0) return s;
    s.found = true;
    s.device = static_cast<uint64_t>(st.st_dev);
    s.inode = static_cast<uint64_t>(st.st_ino);
    s.size = static_cast<uint64_t>(st.st_size);
    s.kind = static_cast<int>(st.st_mode);
#if defined(__APPLE__)
    s.modifiedNs = int64_t{st.st_mtimespec.tv_sec} * 1000000000 + st.st_mtimespec.tv_nsec;
    s.changedNs = int64_t{st.st_ctimespec.tv_sec} * 1000000000 + st.st_ctimespec.tv_nsec;
#else
    s.modifiedNs = int64_t{st.st_mtim.tv_sec} * 1000000000 + st.st_mtim.tv_nsec;
    s.changedNs = int64_t{st.st_ctim.tv_sec} * 1000000000 + st.st_ctim.tv_nsec;
#endif
    return s;
}

int64_t clockTickNs(const Stamp& s) {
    // Coarsest first, and both times must fit: 5.000 s and 5.003 s give a millisecond.
    for (int64_t tick : {int64_t{1000000000}, int64_t{1000000}})
        if (s.modifiedNs % tick == 0 && s.changedNs % tick == 0) return tick;
    return 1;
}

bool settled(const Stamp& s) {
    // A file appearing later flips `found`, so the stamps differ.
    if (!s.found) return true;
    // Two ticks: the wall clock and the file's clock may not turn over at the same instant.
    const int64_t tick = clockTickNs(s);
    // With whole-second times, a change at 5 s is settled from 7 s on.
    return s.takenNs >= std::max(s.modifiedNs, s.changedNs) + 2 * tick;
}

}  // namespace platform::files
