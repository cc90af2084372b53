#pragma once
#include <stdexcept>
#include <string>

namespace platform::files {

// Another program holds the data folder: the message names the folder and what to do.
class FolderInUse : public std::runtime_error {
  public:
    using runtime_error::runtime_error;
};

// An advisory lock on the data folder, held for as long as the object lives (the whole run): two
// programs on one folder would each write their own save over the other's, and the last writer
// would win (points and purchases of the other lost). The folder itself is locked (flock on it),
// so that a read-only folder needs no lock file and a killed program's lock goes with it.
class FolderLock {
  public:
    FolderLock() = default;  // holds nothing
    // Locks `folder`. Throws FolderInUse when another program holds it. A folder that cannot be
    // locked at all (no read permission on it, a file system without locks) is no reason to
    // refuse play: the lock is then not held, and why() says why (logged once).
    static FolderLock take(const std::string& folder);
    ~FolderLock();
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

    bool held() const { return fd_ >= 0; }
    const std::string& why() const { return why_; }

  private:
    int fd_ = -1;
    std::string why_;
};

}  // namespace platform::files
