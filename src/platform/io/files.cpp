#include "platform/io/files.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <stdexcept>
#include <system_error>

#ifndef _WIN32
#include <fcntl.h>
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
}  // namespace

void setDataDir(const std::string& d) {
    std::error_code ec;
    fs::create_directories(d, ec);
    if (ec) throw std::runtime_error("cannot create the data folder " + d + ": " + ec.message());
    dir() = d;
    while (dir().size() > 1 && dir().back() == '/') dir().pop_back();
}

const std::string& dataDir() {
    return dir();
}

std::string path(const std::string& name) {
    return dir() + "/" + name;
}

bool exists(const std::string& p) {
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}

bool remove(const std::string& p) {
    std::error_code ec;
    return fs::remove(p, ec);
}

std::string read(const std::string& p) {
    std::FILE* f = std::fopen(p.c_str(), "rb");
    if (!f) throw std::runtime_error("cannot open " + p + ": " + reason());
    std::string out;
    char buf[4096];
    size_t n;
    while ((n = std::fread(buf, 1, sizeof buf, f)) > 0) out.append(buf, n);
    bool failed = std::ferror(f);
    std::fclose(f);
    if (failed) throw std::runtime_error("cannot read " + p + ": " + reason());
    return out;
}

void writeAtomic(const std::string& p, const std::string& bytes) {
    std::string tmp = p + ".tmp";
    std::FILE* f = std::fopen(tmp.c_str(), "wb");
    if (!f) throw std::runtime_error("cannot create " + tmp + ": " + reason());
    bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    ok = ok && std::fflush(f) == 0;
#ifndef _WIN32
    ok = ok && ::fsync(fileno(f)) == 0;
#endif
    std::string why = ok ? "" : reason();
    ok = (std::fclose(f) == 0) && ok;
    if (!ok) {
        if (why.empty()) why = reason();
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot write " + tmp + ": " + why);
    }
    std::error_code ec;
    fs::rename(tmp, p, ec);
    if (ec) {
        std::remove(tmp.c_str());
        throw std::runtime_error("cannot replace " + p + ": " + ec.message());
    }
#ifdef __EMSCRIPTEN__
    // The page keeps the data folder in the browser's storage: ask it to write the folder back
    // (tools/web/page-pre.js queues the write-backs, one at a time). Under node there is none.
    // clang-format off
    EM_ASM({ if (Module['astrowingPersist']) Module['astrowingPersist'](); });
    // clang-format on
#endif
}

std::string keepAside(const std::string& p) {
    std::string target = p + ".bad";
    for (int i = 1; exists(target); ++i) target = p + ".bad" + std::to_string(i);
    std::error_code ec;
    fs::rename(p, target, ec);
    if (ec) throw std::runtime_error("cannot move " + p + " aside: " + ec.message());
    return target;
}

}  // namespace platform::files
