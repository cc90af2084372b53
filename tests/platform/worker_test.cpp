#include "platform/core/worker.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <sched.h>
#endif

namespace {

#ifndef __EMSCRIPTEN__
// The work runs on a thread of its own; its end, or what it threw, is in the future.
TEST(WorkerTest, RunsTheWorkOnItsOwnThreadAndHandsBackWhatItThrew) {
    const std::thread::id caller = std::this_thread::get_id();
    std::thread::id ranOn;
    std::future<void> done = platform::startWorker([&] { ranOn = std::this_thread::get_id(); });
    done.get();
    EXPECT_NE(ranOn, caller);
    EXPECT_NE(ranOn, std::thread::id());
    std::future<void> failed = platform::startWorker([] { throw std::runtime_error("the work failed"); });
    EXPECT_THROW(failed.get(), std::runtime_error);
}
#endif

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
// Started away from the caller's processor, the worker may then run on any the caller may.
TEST(WorkerTest, TheWorkerMayRunWhereverTheCallerMay) {
    cpu_set_t callers, workers;
    ASSERT_EQ(sched_getaffinity(0, sizeof callers, &callers), 0);
    CPU_ZERO(&workers);
    platform::startWorker([&] { sched_getaffinity(0, sizeof workers, &workers); }).get();
    EXPECT_TRUE(CPU_EQUAL(&callers, &workers));
}
#endif

}  // namespace
