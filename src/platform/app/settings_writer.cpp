/*
 * Ends each frame by flushing the settings, at once on the frame a pause begins and otherwise when
 * due, with exceptions from either path caught here.
 */
#include "platform/app/settings_writer.h"

#include <chrono>
#include <exception>
#include <string>

#include "platform/io/log.h"
#include "platform/io/settings.h"

namespace platform {

namespace {

// Steady clock: changing the system time cannot make a write early or late.
double seconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

// A failed write is logged once: its retries, failing the same way, are not.
template <class F>
void guarded(F&& f) {
    // Copied before the call, since a new failure may replace it.
    const std::string before = Settings::get().lastFailure();
    try {
        f();
    } catch (const std::exception& e) {
        if (e.what() != before)
            log::error(std::string("the stored settings could not be written: ") + e.what());
    }
}

}  // namespace

void SettingsWriter::endFrame() {
    const bool paused = engine_.time().timeScale() == 0.f;
    if (paused && !wasPaused_)
        flushNow();
    else
        guarded([&] { Settings::get().flushIfDue(seconds()); });
    // Kept so that only a pause's first frame forces a flush.
    wasPaused_ = paused;
}

void SettingsWriter::flushNow() {
    guarded([] { Settings::get().flush(); });
}

}  // namespace platform
