#pragma once
// The scene's "Alert" dialog (the bonus offer in the game scene, the too-few-points notice in
// the shop), opened and closed by playing a state of its animation controller.
#include "platform/core/animation.h"
#include "platform/core/engine.h"
#include "state/vocabulary.h"

namespace aw {

// Plays `state` on the active "Alert" dialog; a scene without one is an error of this step.
inline void playAlert(const char* state) {
    platform::engine().require(name::kAlert).require<platform::Animator>().play(state);
}

}  // namespace aw
