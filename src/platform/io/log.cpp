#include "platform/io/log.h"

#include <atomic>
#include <cstdio>
#include <mutex>

#include "platform/io/quote.h"

namespace platform::log {
namespace {
std::vector<std::string>& store() {
    static std::vector<std::string> s;
    return s;
}
std::atomic<bool> echo{true};
// Lines come from the game's thread and from workers (the fonts opened ahead): one at a time.
std::mutex& guard() {
    static std::mutex m;
    return m;
}
void write(const char* prefix, const std::string& text) {
    const std::string line = printable(text);  // one line, whatever outside text it carries
    std::lock_guard lock(guard());
    if (store().size() < 10000) store().push_back(line);
    if (echo) std::fprintf(stderr, "%s%s\n", prefix, line.c_str());
}
}  // namespace

void info(const std::string& line) {
    write("", line);
}
void error(const std::string& line) {
    write("error: ", line);
}
const std::vector<std::string>& lines() {
    return store();
}
void clear() {
    std::lock_guard lock(guard());
    store().clear();
}
void setEcho(bool on) {
    echo = on;
}

}  // namespace platform::log
