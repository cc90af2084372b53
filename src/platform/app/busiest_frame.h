#pragma once
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

#include "platform/core/engine.h"

namespace platform {

// The busiest frame of the run: the most objects alive at the end of a frame, and how many of
// them (counting whole objects, not their children) carried each name, spawned copies under their
// template's name. Written in the report for the busy-frame benchmark (bench/busy_frame_bench.cpp).
struct BusiestFrame : Subsystem {
    explicit BusiestFrame(Engine& e);
    ~BusiestFrame() override;
    void endFrame() override;
    Engine& engine;
    size_t objects = 0;
    uint64_t frame = 0;
    std::map<std::string, int> roots;
};

}  // namespace platform
