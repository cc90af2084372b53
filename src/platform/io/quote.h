#pragma once
#include <cstddef>
#include <string>
#include <string_view>

namespace platform {

// Text from outside the program (a line of a file, a name, an option's value) as a message shows
// it: in single quotes, printable ASCII as it is, a quote or backslash after a backslash, and every
// other byte (escape sequences, control characters, bytes of other scripts) as \n, \r, \t or \xHH,
// so that the terminal showing the message prints it and obeys none of it. At most `shown` bytes
// of the text are shown, then "...".
std::string quote(std::string_view text, size_t shown = 60);

}  // namespace platform
