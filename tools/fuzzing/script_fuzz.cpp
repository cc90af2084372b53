// The script parser on any text: it either refuses it with a ScriptError naming a line, or returns
// a script whose every point, time and frame list is one the game can play.
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "platform/input/script.h"
#include "platform/io/log.h"

using platform::Script;
using platform::ScriptEvent;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    platform::log::setEcho(false);
    const std::string text(reinterpret_cast<const char*>(data), size);
    std::optional<Script> s;
    try {
        s = Script::parse(text, "fuzz.txt");
    } catch (const platform::ScriptError& e) {
        if (e.line() < 1) std::abort();
        return 0;
    }
    double last = 0.0;
    for (const ScriptEvent& e : s->events()) {
        if (!std::isfinite(e.time) || e.time < last) std::abort();
        last = e.time;
        if (e.kind == ScriptEvent::Kind::Down || e.kind == ScriptEvent::Kind::Move) {
            if (!std::isfinite(e.point.x) || !std::isfinite(e.point.y)) std::abort();
            if (e.point.x < Script::kMinX || e.point.x > Script::kMaxX || e.point.y < Script::kMinY ||
                e.point.y > Script::kMaxY)
                std::abort();
        }
    }
    if (s->frameTimeCount() > Script::kMaxFrameTimes) std::abort();
    for (uint64_t i : {uint64_t{0}, s->frameTimeCount() / 2, s->frameTimeCount() - 1}) {
        if (i >= s->frameTimeCount()) continue;
        auto t = s->frameTime(i);
        if (!t || !(*t >= 0.0 && *t <= 1.0)) std::abort();
    }
    if (s->frameTime(s->frameTimeCount())) std::abort();
    if (s->frameDt() && !(*s->frameDt() > 0.0 && *s->frameDt() <= 1.0)) std::abort();
    return 0;
}
