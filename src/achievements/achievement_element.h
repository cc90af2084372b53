#pragma once
#include <string>

#include "platform/core/animation.h"
#include "platform/core/engine.h"

namespace aw {

// Sits on the notice template and on the rows of the achievements list: the record a row
// shows, and the trigger that fades the notice in and out.
class AchievementElement : public platform::Behaviour {
  public:
    std::string animatorTriggerFadeAnimationName = "Fade";  // empty: no fade
    bool playAnimationInStart = false;
    platform::Ref<platform::Animator> animator;  // the controller last used by Fade
    int achievementID = 0;

    int GetAchievementID() const { return achievementID; }
    int SetAchievementID(int id) { return achievementID = id; }
    bool SetAnimationState(bool state) { return playAnimationInStart = state; }
    // Sets the fade trigger on the notice object "Unlocked" of the scene; a scene without one
    // shows no notice.
    void Fade();

    void start() override;
};

// The element a template carries, as the template's own copy: a hidden, inactive instance kept
// for the rest of the run (made at the first call), whose fields are the template's. Nullptr
// for an empty template or one without an element.
AchievementElement* elementOf(const platform::Template& t);

}  // namespace aw
