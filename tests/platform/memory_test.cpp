#include "platform/core/memory.h"

#include <string>
#include <vector>

#include "support/engine_fixture.h"

using namespace platform;

namespace {

TEST(MemoryFiguresTest, AHeldBlockShowsInTheLiveHeapAndTheResidentMemory) {
#ifndef __linux__
    GTEST_SKIP() << "the memory figures are read on Linux";
#endif
    MemoryFigures before = memoryFigures();
    ASSERT_TRUE(before.resident && before.liveHeap && before.heapTaken);
    constexpr size_t kBlock = 32u << 20;
    {
        std::vector<char> block(kBlock, 1);  // written, so its pages are resident
        MemoryFigures held = memoryFigures();
        EXPECT_GE(*held.liveHeap, *before.liveHeap + kBlock);
        EXPECT_GE(*held.heapTaken, *held.liveHeap);
        EXPECT_GE(*held.resident, *before.resident + kBlock / 2);
        EXPECT_EQ(block[kBlock - 1], 1);
    }
    EXPECT_LT(*memoryFigures().liveHeap, *before.liveHeap + kBlock / 2);
}

TEST(MemoryFiguresTest, TheLineNamesEachFigureItHas) {
    EXPECT_EQ(memoryLine(90.04, {1000, 200, 300}),
              "memory: game 90.0 s, rss 1000, live heap 200, heap taken 300");
    EXPECT_EQ(memoryLine(5, {std::nullopt, 7, std::nullopt}), "memory: game 5.0 s, live heap 7");
}

using MemorySamplerTest = EngineTest;

// One line a second of play, a frozen game (time scale 0) included.
TEST_F(MemorySamplerTest, WritesALineEverySoManySecondsOfPlay) {
    std::vector<std::string> lines;
    {
        MemorySampler sampler(engine, 1.0, [&](const std::string& l) { lines.push_back(l); });
        frames(59);
        EXPECT_TRUE(lines.empty());
        frames(1);
        ASSERT_EQ(lines.size(), 1u);
        EXPECT_EQ(lines[0].rfind("memory: game 1.0 s", 0), 0u) << lines[0];
#ifdef __linux__
        // The figures are read on Linux (the browser build's line has the game time only).
        EXPECT_EQ(lines[0].rfind("memory: game 1.0 s, rss ", 0), 0u) << lines[0];
#endif
        engine.time().setTimeScale(0.f);
        frames(150);
    }
    frames(120);  // gone with the sampler
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].rfind("memory: game 3.0 s", 0), 0u) << lines[2];
}

}  // namespace
