/*
 * Hides the menu's settings bar in two ways: on the end message, or when its animator leaves the
 * hooked state.
 */
#include "ui/settings_bar.h"

#include "state/vocabulary.h"

namespace aw {

void Settings::Alert(const std::string& msg) {
    if (msg != kSettingsEndMessage) return;
    platform::engine().require(name::kSettingsBar).setActive(false);
}

void SettingsBar::onStateExit(platform::Animator& animator, const platform::StateInfo&) {
    animator.gameObject().setActive(false);
}

}  // namespace aw
