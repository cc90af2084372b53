#pragma once
// The sprite sets the menu scene and its overlays (the settings bar, the controls card, the quit
// and no-save cards) draw. The phone page downloads them first, with the fonts, and draws the
// menu's first frame as soon as they are in; the other sets come right after (paint_atlas --split
// packs the two parts). MenuSpritesTest draws the menu and each overlay with only these registered
// and fails on any other, and on one here that the menu does not draw.
namespace aw {

inline constexpr const char* kMenuSpriteSets[] = {
    "dialogPanel",    "buttonBackground", "soundOn",    "soundOff",   "fxOn",
    "fxOff",          "shakeOn",          "shakeOff",   "shopCircle", "iconOuro",
    "controlsButton", "keyCap",           "keyCapWide", "fingerDrag", "gamepadOutline",
};

}  // namespace aw
