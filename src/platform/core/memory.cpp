/*
 * Reads the process's memory figures, formats them as one text line and hands such a line to a
 * writer at a fixed interval of unscaled game time. The sampler joins the engine when constructed
 * and leaves it when destroyed. In between, each endFrame() compares the clock with the next due
 * time and, once that is reached, sends a fresh reading through memoryLine(). A figure that could
 * not be read stays empty and is left out of the line.
 */
#include "platform/core/memory.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <utility>

#if defined(__GLIBC__)
#include <malloc.h>
#endif
#if defined(__unix__)
#include <unistd.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define PLATFORM_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define PLATFORM_ASAN 1
#endif
#endif

#ifdef PLATFORM_ASAN
// The sanitizer runtime's allocator figures (its allocator interface).
extern "C" size_t __sanitizer_get_current_allocated_bytes();
extern "C" size_t __sanitizer_get_heap_size();
#endif

namespace platform {

MemoryFigures memoryFigures() {
    MemoryFigures f;
#if defined(__linux__)
    // statm: total and resident pages.
    std::ifstream statm("/proc/self/statm");
    size_t total = 0, resident = 0;
    // The file counts pages, hence the page size. If opening or parsing fails, the figure stays
    // empty.
    if (statm >> total >> resident) f.resident = resident * static_cast<size_t>(sysconf(_SC_PAGESIZE));
#endif
#ifdef PLATFORM_ASAN
    f.liveHeap = __sanitizer_get_current_allocated_bytes();
    f.heapTaken = __sanitizer_get_heap_size();
#elif defined(__GLIBC__) && (__GLIBC__ > 2 || __GLIBC_MINOR__ >= 33)
    struct mallinfo2 m = mallinfo2();
    // glibc serves large blocks by mmap outside the arenas, so hblkhd is added to both figures.
    f.liveHeap = m.uordblks + m.hblkhd;
    f.heapTaken = m.arena + m.hblkhd;
#endif
    return f;
}

std::string memoryLine(double gameSeconds, const MemoryFigures& f) {
    char head[64];
    std::snprintf(head, sizeof head, "memory: game %.1f s", gameSeconds);
    std::string line = head;
    auto add = [&line](const char* name, const std::optional<size_t>& v) {
        if (v) line += std::string(", ") + name + " " + std::to_string(*v);
    };
    add("rss", f.resident);
    add("live heap", f.liveHeap);
    add("heap taken", f.heapTaken);
    return line;
}

MemorySampler::MemorySampler(Engine& engine, double everySeconds, Writer write)
    : engine_(engine), write_(std::move(write)), every_(everySeconds), next_(everySeconds) {
    if (!write_) write_ = [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); };
    engine_.addSubsystem(this);
}

MemorySampler::~MemorySampler() {
    engine_.removeSubsystem(this);
}

void MemorySampler::endFrame() {
    double now = engine_.time().unscaledTime();
    // An interval of 0 or less turns sampling off, and would make the loop below endless. After a
    // long frame the missed samples are skipped: with an interval of 10 and 10 due, a frame at 35
    // writes one line and moves the due time to 40.
    if (every_ <= 0 || now + 1e-9 < next_) return;
    while (next_ <= now + 1e-9) next_ += every_;
    write_(memoryLine(now, memoryFigures()));
}

}  // namespace platform
