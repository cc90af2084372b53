#pragma once
// Checkpoints of a run: a recording holds one every few frames, and its replay compares them as it
// plays, so that a replay that no longer plays the recorded run stops and says where (a desync)
// instead of playing on.
#include <cstdint>
#include <optional>
#include <string>

#include "platform/core/engine.h"
#include "platform/input/script.h"

namespace platform {

// What the run reads after `frame` frames: a hash of the scene's objects (names,
// whether active, where they are and how they are turned, to the bit; the objects kept across
// scenes, such as the built-in pilot, left out) and every number and yes/no at the top level of
// the run's report (the scene, the score, the kills, the game time...) but the count of all
// objects.
Checkpoint takeCheckpoint(const Engine& engine, uint64_t frame);

// After each frame: records a checkpoint when one is due, and compares the replayed script's
// checkpoint for this frame. Returns the desync, "FILE:LINE: desync after frame F: score is 12,
// the recording has 10", or nothing.
std::optional<std::string> checkFrame(const Engine& engine, uint64_t frame, double elapsed,
                                      ScriptRecorder* recorder, Script* script);

}  // namespace platform
