#pragma once
// What the process holds in memory, for long unattended runs (tools/soak): the resident memory
// and the heap, read from inside the process so that each sample is taken at a known game time.
#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/core/engine.h"

namespace platform {

struct MemoryFigures {
    std::optional<size_t> resident;   // bytes of the process in RAM (RSS)
    std::optional<size_t> liveHeap;   // bytes of heap blocks allocated and not yet freed
    std::optional<size_t> heapTaken;  // bytes the allocator holds from the system for the heap
};

// Whatever this build and system can tell; a figure it cannot is left empty. Under
// AddressSanitizer the heap figures are its allocator's (freed blocks waiting in its quarantine
// count as freed, not as live); with glibc they are malloc's.
MemoryFigures memoryFigures();

// One line with the game time and the figures, e.g.
// "memory: game 60.0 s, rss 123456789, live heap 2345678, heap taken 34567890".
std::string memoryLine(double gameSeconds, const MemoryFigures& f);

// Hands a memory line to `write` (by default: the standard error) every `everySeconds` of game
// time (unscaled, so a paused game keeps sampling), the first one once that much time has passed.
class MemorySampler : public Subsystem {
  public:
    using Writer = std::function<void(const std::string& line)>;
    MemorySampler(Engine& engine, double everySeconds, Writer write = {});
    ~MemorySampler() override;
    MemorySampler(const MemorySampler&) = delete;
    MemorySampler& operator=(const MemorySampler&) = delete;
    void endFrame() override;

  private:
    Engine& engine_;
    Writer write_;
    double every_;
    double next_;
};

}  // namespace platform
