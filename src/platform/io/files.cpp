#include "platform/io/files.h"

#include "platform/io/log.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <system_error>
#include <utility>
#include <vector>

#ifndef _WIN32
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace platform::files {
namespace fs = std::filesystem;

namespace {
std::string& dir() {
    static std::string d = ".";
    return d;
}
std::string reason() {
    return std::strerror(errno);
}

// Temporary files are named "<file>.tmp.<process id>".
constexpr const char* kTemporaryMark = ".tmp.";

std::string temporaryFor(const std::string& p) {
#ifndef _WIN32
    return p + kTemporaryMark + std::to_string(::getpid());
#else
    return p + kTemporaryMark + "0";
#endif
}

std::string parentOf(const std::string& p) {
    fs::path parent = fs::path(p).parent_path();
    return parent.empty() ? "." : parent.string();
}

// Makes a folder entry (a file renamed into it, a folder made in it) durable: without this a
// power cut can bring back the old entry or lose a new one. A file system that cannot sync
// folders at all (EINVAL) has nothing more to give.
std::function<void(const std::string&)>& syncCheck() {
    static std::function<void(const std::string&)> check;
    return check;
}

void syncFolder(const std::string& folder) {
    if (syncCheck()) syncCheck()(folder);
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) throw FileError("cannot open the folder " + folder + " to sync it: " + reason());
    int rc = ::fsync(fd);
    std::string why = rc != 0 ? reason() : "";
    bool unsupported = rc != 0 && errno == EINVAL;
    ::close(fd);
    if (rc != 0 && !unsupported) throw FileError("cannot sync the folder " + folder + ": " + why);
#else
    (void)folder;
#endif
}

// After a rename the new entry is in place: a folder that then fails to sync does not undo it,
// so it is reported and the write counts as made (it may only not survive a power cut).
void syncAfterRename(const std::string& folder, const std::string& what) {
    try {
        syncFolder(folder);
    } catch (const FileError& e) {
        log::error(what + " is in place, but may not survive a power cut: " + e.what());
    }
}

// The folders whose syncs wait for the end of this thread's outermost SharedFolderSync, each
// with the files renamed into it (for the message when a sync fails); in a scope whose syncs wait
// for the first frame (`held`), also the files renamed into place before they were flushed to the
// disk, each with a descriptor of its own kept open to flush it by.
struct SyncsWaiting {
    int depth = 0;
    bool held = false;
    std::vector<std::pair<std::string, std::string>> folders;
    std::vector<std::pair<int, std::string>> files;
};
thread_local SyncsWaiting syncsWaiting;

// The syncs that wait for the first frame.
struct HeldSyncs {
    std::atomic<bool> holding{false};
    std::vector<std::function<void()>> waiting;
};
HeldSyncs& heldSyncs() {
    static HeldSyncs h;
    return h;
}

// Flushes a file renamed into place before its bytes reached the disk.
void syncHeldFile(int fd, const std::string& path) {
#ifndef _WIN32
    if (::fsync(fd) != 0)
        log::error(path +
                   " is in place, but may not survive a power cut: cannot write it to the disk: " + reason());
    ::close(fd);
#else
    (void)fd, (void)path;
#endif
}

void syncAfterRenameOrLater(const std::string& folder, const std::string& what) {
    SyncsWaiting& w = syncsWaiting;
    if (w.depth == 0) return syncAfterRename(folder, what);
    for (auto& [f, files] : w.folders)
        if (f == folder) {
            files += " and " + what;
            return;
        }
    w.folders.emplace_back(folder, what);
}

// The page keeps the data folder in the browser's storage: ask it to write the folder back
// (tools/web/page-pre.js queues the write-backs, one at a time). Under node, and natively, there
// is nothing to ask.
void persist() {
#ifdef __EMSCRIPTEN__
    // clang-format off
    EM_ASM({ if (Module['pagePersist']) Module['pagePersist'](); });
    // clang-format on
#endif
}

// Renames `from` to `to` unless something (a file, a folder, a link) already has that name: then
// false, and nothing moved. Throws FileError on any other failure.
bool renameIfFree(const std::string& from, const std::string& to) {
#if defined(__linux__) && !defined(__EMSCRIPTEN__)
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EEXIST) return false;
    // A file system that cannot rename without replacing: look first, then rename.
    if (errno != EINVAL && errno != ENOSYS)
        throw FileError("cannot move " + from + " to " + to + ": " + reason());
#endif
    std::error_code ec;
    if (fs::symlink_status(to, ec).type() != fs::file_type::not_found) return false;
    if (ec && ec != std::errc::no_such_file_or_directory)
        throw FileError("cannot look at " + to + ": " + ec.message());
    fs::rename(from, to, ec);
    if (ec) throw FileError("cannot move " + from + " to " + to + ": " + ec.message());
    return true;
}

std::function<void(const std::string&)>& readCheck() {
    static std::function<void(const std::string&)> check;
    return check;
}

std::function<void(const std::string&)>& writeCheck() {
    static std::function<void(const std::string&)> check;
    return check;
}

// Makes `d` and any missing parents, syncing the folder that receives each new one.
void makeFolders(const std::string& d) {
    std::error_code ec;
    fs::path target = fs::path(d).lexically_normal();
    fs::path built;
    for (const fs::path& part : target) {
        if (part.empty()) continue;
        fs::path next = built / part;
        if (!fs::exists(next, ec)) {
            if (ec && ec != std::errc::no_such_file_or_directory)
                throw FileError("cannot look at " + next.string() + ": " + ec.message());
            if (!fs::create_directory(next, ec) && ec)
                throw FileError("cannot create the data folder " + d + ": " + ec.message());
            syncFolder(built.empty() ? "." : built.string());
        }
        built = next;
    }
    if (!fs::is_directory(target, ec)) throw FileError("the data folder " + d + " is not a folder");
}

}  // namespace

void setDataDir(const std::string& d) {
    if (d.empty()) throw FileError("the data folder name is empty");
    makeFolders(d);
    dir() = d;
    while (dir().size() > 1 && dir().back() == '/') dir().pop_back();
}

// A process killed mid-write leaves its temporary file behind; once that process is gone the file
// is removed. Files of processes still running (another copy of the game) are left to them.
void removeStaleTemporaries(const std::vector<std::string>& names) {
#if !defined(_WIN32) && !defined(__EMSCRIPTEN__)
    std::error_code ec;
    for (fs::directory_iterator it(dir(), ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        size_t mark = name.rfind(kTemporaryMark);
        if (mark == std::string::npos || mark == 0) continue;
        bool own = false;
        for (const std::string& n : names) own = own || (n.size() == mark && name.compare(0, mark, n) == 0);
        if (!own) continue;
        const std::string pid = name.substr(mark + std::strlen(kTemporaryMark));
        if (pid.empty() || pid.size() > 9 || pid.find_first_not_of("0123456789") != std::string::npos)
            continue;
        const long id = std::stol(pid);
        if (id <= 0 || id == ::getpid() || ::kill(static_cast<pid_t>(id), 0) == 0 || errno != ESRCH) continue;
        std::error_code removeError;
        fs::remove(it->path(), removeError);  // best effort: a stale file does no harm
    }
#else
    (void)names;
#endif
}

const std::string& dataDir() {
    return dir();
}

std::string path(const std::string& name) {
    return dir() + "/" + name;
}

bool exists(const std::string& p) {
    std::error_code ec;
    fs::file_status st = fs::status(p, ec);
    if (ec && ec != std::errc::no_such_file_or_directory && ec != std::errc::not_a_directory)
        throw FileError("cannot look at " + p + ": " + ec.message());
    return fs::is_regular_file(st);
}

bool remove(const std::string& p) {
    std::error_code ec;
    return fs::remove(p, ec);
}

std::string read(const std::string& p, size_t limit) {
    if (readCheck()) readCheck()(p);
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) throw FileError("cannot open " + p + ": " + reason());
    std::string out;
    char buf[4096];
    size_t n;
    while (out.size() <= limit && (n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    if (out.size() > limit) out.resize(limit + 1);
    bool failed = std::ferror(f);
    std::string why = failed ? reason() : "";
    std::fclose(f);
    if (failed) throw FileError("cannot read " + p + ": " + why);
    return out;
}

void setReadCheck(std::function<void(const std::string&)> check) {
    readCheck() = std::move(check);
}

void setWriteCheck(std::function<void(const std::string&)> check) {
    writeCheck() = std::move(check);
}

void setFolderSyncCheck(std::function<void(const std::string&)> check) {
    syncCheck() = std::move(check);
}

void writeAtomic(const std::string& p, const std::string& bytes) {
    if (writeCheck()) writeCheck()(p);
    const std::string tmp = temporaryFor(p);
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw FileError("cannot create " + tmp + ": " + reason());
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = ok && std::fflush(f) == 0;
    int heldFd = -1;  // the file's flush to the disk waits for the first frame
#ifndef _WIN32
    if (ok && syncsWaiting.held) heldFd = ::dup(fileno(f));
    ok = ok && (heldFd >= 0 || ::fsync(fileno(f)) == 0);
#endif
    std::string why = ok ? "" : reason();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        if (why.empty()) why = reason();
        if (heldFd >= 0) ::close(heldFd);
        std::remove(tmp.c_str());
        throw FileError("cannot write " + tmp + ": " + why);
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    if (ec) {
        if (heldFd >= 0) ::close(heldFd);
        std::remove(tmp.c_str());
        throw FileError("cannot replace " + p + ": " + ec.message());
    }
    if (heldFd >= 0) syncsWaiting.files.emplace_back(heldFd, p);
    syncAfterRenameOrLater(parentOf(p), p);
    persist();
}

SharedFolderSync::SharedFolderSync(Durable when) {
    if (syncsWaiting.depth++ == 0)
        syncsWaiting.held = when == Durable::AfterTheFirstFrame && heldSyncs().holding;
}

SharedFolderSync::~SharedFolderSync() {
    if (--syncsWaiting.depth > 0) return;
    auto folders = std::move(syncsWaiting.folders);
    auto files = std::move(syncsWaiting.files);
    syncsWaiting.folders.clear();
    syncsWaiting.files.clear();
    // Each file reaches the disk before its folder's entry is made durable.
    auto syncAll = [folders = std::move(folders), files = std::move(files)] {
        for (const auto& [fd, path] : files) syncHeldFile(fd, path);
        for (const auto& [folder, what] : folders) syncAfterRename(folder, what);
    };
    if (!std::exchange(syncsWaiting.held, false)) {
        syncAll();
        return;
    }
    heldSyncs().waiting.push_back(std::move(syncAll));
}

void holdSyncsForFirstFrame() {
#ifndef __EMSCRIPTEN__
    heldSyncs().holding = true;
#endif
}

void syncHeldFiles() {
    HeldSyncs& h = heldSyncs();
    h.holding = false;
    auto waiting = std::move(h.waiting);
    h.waiting.clear();
    for (const std::function<void()>& sync : waiting) sync();
}

std::string keepAside(const std::string& p) {
    // Bounded: a folder that holds a thousand kept-aside copies has a problem no new name solves.
    constexpr int kMostKeptAside = 1000;
    for (int i = 0; i < kMostKeptAside; ++i) {
        const std::string target = p + ".bad" + (i == 0 ? "" : std::to_string(i));
        if (!renameIfFree(p, target)) continue;
        syncAfterRename(parentOf(p), p + " moved to " + target);
        persist();
        return target;
    }
    throw FileError("cannot move " + p + " aside: " + p + ".bad and " + p + ".bad1 to .bad" +
                    std::to_string(kMostKeptAside - 1) + " are all taken");
}

void removeDurably(const std::string& p) {
    std::error_code ec;
    if (!fs::remove(p, ec)) {
        // Not there: nothing to make durable (a read-only file system says so with its own error).
        std::error_code look;
        if (ec && fs::symlink_status(p, look).type() != fs::file_type::not_found)
            throw FileError("cannot remove " + p + ": " + ec.message());
        return;
    }
    try {
        syncFolder(parentOf(p));
    } catch (const FileError& e) {
        log::error(p + " is removed, but may come back after a power cut: " + e.what());
    }
    persist();
}

}  // namespace platform::files
