/*
 * Fades the scene's unlock notice through an animator trigger, and keeps one hidden copy per
 * template so that the element's fields can be read without spawning a visible object.
 */
#include "achievements/achievement_element.h"

#include <map>

#include "state/vocabulary.h"

namespace aw {

using platform::engine;

void AchievementElement::start() {
    if (playAnimationInStart) Fade();
}

void AchievementElement::Fade() {
    if (animatorTriggerFadeAnimationName.empty()) return;
    platform::GameObject* notice = engine().find(name::kNoticeUnlocked);
    if (!notice) return;
    animator = notice->require<platform::Animator>();
    animator->setTrigger(animatorTriggerFadeAnimationName);
}

AchievementElement* elementOf(const platform::Template& t) {
    if (!t) return nullptr;
    static std::map<const platform::ObjectDef*, platform::Ref<AchievementElement>> copies;
    auto& copy = copies[t.get()];
    if (!copy) {
        platform::ObjectDef hidden = *t;
        hidden.name += " (template)";
        // Fade still works from this inactive copy: it takes the trigger name from here and looks
        // up the notice in the scene.
        hidden.inactive();
        platform::GameObject& o = engine().place(hidden);
        engine().dontDestroyOnLoad(o);
        copy = o.get<AchievementElement>();
        if (!copy) engine().destroy(o);
    }
    return copy.get();
}

}  // namespace aw
