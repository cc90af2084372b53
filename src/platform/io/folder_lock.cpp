#include "platform/io/folder_lock.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "platform/io/log.h"

#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>
#endif

namespace platform::files {

FolderLock FolderLock::take(const std::string& folder) {
    FolderLock lock;
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    // O_CLOEXEC: a program this one starts does not inherit the lock and keep it after it ends.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0 && ::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        lock.fd_ = fd;
        return lock;
    }
    const int err = errno;
    if (fd >= 0) ::close(fd);
    if (err == EWOULDBLOCK)
        throw FolderInUse("the data folder " + folder +
                          " is in use by another copy of the game; close that one first, or start this "
                          "one with another --data-dir");
    lock.why_ = std::strerror(err);
#else
    // The page's tab owns the folder instead (tools/web/page-pre.js), and elsewhere there is no flock.
    lock.why_ = "not supported here";
    (void)folder;
    return lock;
#endif
    log::error("the data folder " + folder + " cannot be locked (" + lock.why_ +
               "): playing on, but a second copy of the game started on it could write over this one's "
               "progress");
    return lock;
}

FolderLock::~FolderLock() {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    if (fd_ >= 0) ::close(fd_);  // closing the last descriptor releases the lock
#endif
}

FolderLock::FolderLock(FolderLock&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), why_(std::move(other.why_)) {}

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        FolderLock old(std::move(*this));
        fd_ = std::exchange(other.fd_, -1);
        why_ = std::move(other.why_);
    }
    return *this;
}

}  // namespace platform::files
