#pragma once
// The controls card: what steers, fires and pauses, drawn as pictures (a finger dragging the
// joystick, key caps, a gamepad). The controls switch opens it: on the menu (top left) and on the
// pause panel (its top right); its BACK, or the back key, closes it (the game stays paused).
#include "platform/core/template.h"

namespace aw {

namespace controls {
constexpr const char* kButton = "Controls";    // the menu's switch that opens the card
constexpr const char* kCard = "ControlsCard";  // the card, over the whole screen (hidden at first)
constexpr const char* kBack = "ControlsBack";  // the card's BACK
}  // namespace controls

// The switch that opens the card, at `anchor` plus `offset`, `size` units across.
platform::ObjectDef controlsButton(platform::Vec2 anchor, platform::Vec2 offset, float size = 64.f);
// The card, hidden; its BACK hides it again.
platform::ObjectDef controlsCard();
// Makes the switch `controls::kButton` under `root` open the card `controls::kCard` under `root`.
void bindControlsCard(platform::GameObject& root);

}  // namespace aw
