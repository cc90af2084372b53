#pragma once
// Small building blocks for the scene recipes: interface elements and drawn objects.
#include <functional>
#include <string>
#include <vector>

#include "platform/core/math.h"
#include "platform/core/template.h"

namespace aw::kit {

// The root of a scene's interface.
platform::ObjectDef canvas(const std::string& name, int sortOrder = 0);
// An interface element placed at `anchor` (fractions of the parent) plus `offset`, of `size`
// interface units (the pixels of a 450 x 800 screen).
platform::ObjectDef element(const std::string& name, platform::Vec2 anchor, platform::Vec2 offset,
                            platform::Vec2 size);
// An element with a picture (a sprite key; empty = a plain rectangle of `tint`).
platform::ObjectDef image(const std::string& name, const std::string& sprite, platform::Vec2 anchor,
                          platform::Vec2 offset, platform::Vec2 size, platform::Color tint = {});
// A button: picture plus a label.
platform::ObjectDef button(const std::string& name, const std::string& sprite, const std::string& label,
                           platform::Vec2 anchor, platform::Vec2 offset, platform::Vec2 size);
platform::ObjectDef text(const std::string& name, const std::string& value, platform::Vec2 anchor,
                         platform::Vec2 offset, platform::Vec2 size, float fontSize,
                         platform::Color color = {1.f, 1.f, 1.f, 1.f});
// The one look of a screen's title (every screen, the pause panel and the quit card): bold, of
// this size, light cyan. The phone page's loading screen paints its title the same way.
inline constexpr float kTitleSize = 44.f;
inline constexpr platform::Color kTitleColor{0.55f, 0.9f, 1.f, 1.f};
// A screen's title, centred in a box as wide as the screen's content. `color` is for the one
// title that is a warning rather than a name (the game-over screen's).
platform::ObjectDef title(const std::string& name, const std::string& value, platform::Vec2 anchor,
                          platform::Vec2 offset, platform::Color color = kTitleColor);
// A dialog that opens with its animation state "Dialog" (a short rise and fade-in) and closes
// with "DialogClose" (a fade-out); closed, its box "<name>Box" is hidden. `content` goes into the
// box. Only the buttons among its content take taps: what lies under the rest stays usable.
platform::ObjectDef dialog(const std::string& name, platform::Vec2 anchor, platform::Vec2 offset,
                           platform::Vec2 size, std::vector<platform::ObjectDef> content);
// What draws a world object: a sprite renderer showing `key`, drawn in `order`.
std::function<void(platform::GameObject&)> drawn(const std::string& key, int order);
// A world object drawn with a sprite.
platform::ObjectDef sprite(const std::string& name, const std::string& key, platform::Vec3 at, int order);
// The scrolling star backdrop, covering the whole view.
platform::ObjectDef backdrop(const std::string& name, const std::string& key);

}  // namespace aw::kit
