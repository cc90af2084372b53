#pragma once
#include <cstdint>

#include "platform/core/math.h"

namespace platform {

class GameObject;

// What the last physics step that changed a transform did to it (kept on the transform), for
// drawing between steps (drawn_pose.h).
struct StepTrace {
    // The physics step running now (its game ticks), or -1 between steps; the serial of the first
    // object made during it.
    static inline int64_t step = -1;
    static inline uint64_t firstSerial = 0;

    int64_t began = -1, ended = -1;  // game ticks of the step that last changed it
    bool madeInStep = false;         // the object was made during that step
    const GameObject* parentAtStart = nullptr;
    Vec3 from{}, to{};  // local position before its first change in that step / after the step
    float fromRot = 0.f, toRot = 0.f;
    uint64_t aheadFrame = 0;  // the frame drawAhead() was last called in (0: never)
    Vec2 ahead{};             // its world velocity
};

}  // namespace platform
