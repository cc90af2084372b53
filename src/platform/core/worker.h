#pragma once
// Work started on a thread of its own beside the game's thread (the fonts opened at the start,
// the first start's syncs).
#include <functional>
#include <future>

namespace platform {

// Runs `work` on a new thread; the future holds its end (or what it threw). Where the system
// lets a thread be placed (Linux), the new thread starts on another processor than the caller's,
// so that it runs beside the caller at once instead of waiting for, or taking, the caller's
// processor; it may move anywhere after that. Throws std::system_error when no thread can be made.
std::future<void> startWorker(std::function<void()> work);

}  // namespace platform
