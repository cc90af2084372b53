#pragma once
#include "platform/core/engine.h"

namespace aw {

// The rewarded adverts: bonus offer, shop advert and the continue. A resident manager,
// spawned on every scene load.
class AdsManager : public platform::Behaviour {
  public:
    static inline platform::Ref<AdsManager> instance;
    bool jaVisto = false;  // the continue advert was watched to the end this run
    void awake() override;
};

}  // namespace aw
