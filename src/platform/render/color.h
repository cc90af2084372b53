#pragma once
#include <optional>
#include <string_view>

#include "platform/core/math.h"

namespace platform {

// Reads an HTML colour string: "#RRGGBB" or "#RRGGBBAA" (hex digits in either case; without
// the alpha byte the colour is opaque), or one of the names red, green, blue, white, black,
// yellow, cyan, magenta, grey / gray and clear (case-insensitive, with their usual web values;
// clear is transparent black). Anything else gives nullopt.
std::optional<Color> parseHtmlColor(std::string_view text);

}  // namespace platform
