#include "ui/settings_bar.h"

#include "state/vocabulary.h"

namespace aw {

void Settings::Alert(const std::string& msg) {
    if (msg != kSettingsEndMessage) return;
    platform::GameObject* bar = platform::engine().find(name::kSettingsBar);
    if (!bar) throw platform::MissingReferenceError("no settings bar to hide");
    bar->setActive(false);
}

void SettingsBar::onStateExit(platform::Animator& animator, const platform::StateInfo&) {
    animator.gameObject().setActive(false);
}

}  // namespace aw
