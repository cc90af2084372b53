#pragma once
#include "platform/core/engine.h"

namespace aw {

// The run's score and the banked points. A resident manager, spawned on every scene load.
class ScoreManager : public platform::Behaviour {
  public:
    static inline platform::Ref<ScoreManager> instance;
    void awake() override;
};

}  // namespace aw
