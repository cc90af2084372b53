#include "platform/core/worker.h"

#include <memory>
#include <system_error>
#include <thread>

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
#include <pthread.h>
#include <sched.h>
#endif

namespace platform {

#if defined(__linux__) && !defined(__EMSCRIPTEN__)
namespace {

struct Start {
    std::packaged_task<void()> task;
    cpu_set_t allowed;  // the processors the caller may run on, given back to the worker
    bool placed = false;
};

void* run(void* start) {
    std::unique_ptr<Start> s(static_cast<Start*>(start));
    if (s->placed) pthread_setaffinity_np(pthread_self(), sizeof s->allowed, &s->allowed);
    s->task();
    return nullptr;
}

}  // namespace

std::future<void> startWorker(std::function<void()> work) {
    auto s = std::make_unique<Start>();
    s->task = std::packaged_task<void()>(std::move(work));
    std::future<void> done = s->task.get_future();
    pthread_attr_t attributes;
    if (int rc = pthread_attr_init(&attributes); rc != 0)
        throw std::system_error(rc, std::generic_category());
    // A new thread is often queued on its parent's processor, where it waits for the parent to
    // block or takes its place, while the others stay idle: it starts elsewhere.
    const int here = sched_getcpu();
    if (here >= 0 && sched_getaffinity(0, sizeof s->allowed, &s->allowed) == 0 &&
        CPU_COUNT(&s->allowed) > 1 && CPU_ISSET(here, &s->allowed)) {
        cpu_set_t elsewhere = s->allowed;
        CPU_CLR(here, &elsewhere);
        s->placed = pthread_attr_setaffinity_np(&attributes, sizeof elsewhere, &elsewhere) == 0;
    }
    pthread_t thread;
    int rc = pthread_create(&thread, &attributes, run, s.get());
    pthread_attr_destroy(&attributes);
    if (rc != 0) throw std::system_error(rc, std::generic_category(), "cannot start a worker thread");
    s.release();  // the worker's now
    pthread_detach(thread);
    return done;
}
#else
std::future<void> startWorker(std::function<void()> work) {
    return std::async(std::launch::async, std::move(work));
}
#endif

}  // namespace platform
