#pragma once
#include <string>

#include "platform/core/animation.h"
#include "platform/core/engine.h"

namespace aw {

// The menu's settings bar takes messages from its scene data: "End" hides the bar.
class Settings : public platform::Behaviour {
  public:
    void Alert(const std::string& msg);
};

// Attached to the settings bar's slide-out state: leaving it hides the bar's object.
class SettingsBar : public platform::StateHook {
  public:
    void onStateExit(platform::Animator& animator, const platform::StateInfo& state) override;
};

}  // namespace aw
