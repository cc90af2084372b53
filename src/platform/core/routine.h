#pragma once
#include <cstdint>
#include <exception>
#include <utility>

#include "platform/core/coro.h"

namespace platform {

// What a suspended timed routine waits for.
struct Wait {
    enum class Kind { NextFrame, Seconds, EndOfFrame };
    Kind kind = Kind::NextFrame;
    double seconds = 0.0;  // for Kind::Seconds: game time to wait
};

// The return type of a timed routine (a coroutine owned by a behaviour):
//
//   platform::Routine Blink() { co_await platform::waitSeconds(0.1); ... }
//   startRoutine(*this, Blink());
//
// The routine runs at once up to its first wait; the engine resumes it when the wait is
// over. Waits count game time, so they stand still while the time scale is 0.
class Routine {
  public:
    struct promise_type {
        Wait wait{};
        int64_t dueTicks = 0;         // set by the scheduler for Kind::Seconds
        uint64_t suspendedPass = 0;   // the scheduler pass in which it last suspended
        uint64_t suspendedFrame = 0;  // the frame in which it last suspended
        std::exception_ptr error;
        Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        void return_void() noexcept {}
        void unhandled_exception() noexcept { error = std::current_exception(); }
    };
    using Handle = coro::coroutine_handle<promise_type>;

    Routine() = default;
    explicit Routine(Handle h) : h_(h) {}
    Routine(Routine&& o) noexcept : h_(std::exchange(o.h_, {})) {}
    Routine& operator=(Routine&& o) noexcept {
        if (this != &o) {
            destroy();
            h_ = std::exchange(o.h_, {});
        }
        return *this;
    }
    Routine(const Routine&) = delete;
    Routine& operator=(const Routine&) = delete;
    ~Routine() { destroy(); }

    bool valid() const { return static_cast<bool>(h_); }
    bool done() const { return !h_ || h_.done(); }
    promise_type& promise() const { return h_.promise(); }
    void resume() const {
        Handle h = h_;  // resume() is not const in every standard library
        h.resume();
    }

  private:
    void destroy() {
        if (h_) h_.destroy();
        h_ = {};
    }
    Handle h_{};
};

struct WaitAwaiter {
    Wait wait;
    bool await_ready() const noexcept { return false; }
    void await_suspend(Routine::Handle h) const noexcept { h.promise().wait = wait; }
    void await_resume() const noexcept {}
};

// Resume after `seconds` of game time, in a frame's routine pass (at the soonest the next
// frame's).
inline WaitAwaiter waitSeconds(double seconds) {
    return {{Wait::Kind::Seconds, seconds}};
}
// Resume after the frame has been drawn, before its destructions and scene change.
inline WaitAwaiter waitEndOfFrame() {
    return {{Wait::Kind::EndOfFrame, 0.0}};
}
// Resume in the next frame, after the frame steps.
inline WaitAwaiter waitNextFrame() {
    return {{Wait::Kind::NextFrame, 0.0}};
}

}  // namespace platform
