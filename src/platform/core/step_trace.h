#pragma once
#include <cstdint>

#include "platform/core/math.h"

namespace platform {

class GameObject;

// What the last physics steps did to one transform (kept on the transform).
struct StepTrace {
    int64_t began = -1, ended = -1;  // game ticks of the step that last began / ended with it
    const GameObject* parentAtStart = nullptr;
    Vec3 from{}, to{};  // local position when that step began / ended
    float fromRot = 0.f, toRot = 0.f;
    uint64_t aheadFrame = 0;  // the frame drawAhead() was last called in (0: never)
    Vec2 ahead{};             // its world velocity
};

}  // namespace platform
