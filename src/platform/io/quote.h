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

// A whole message line as a terminal should print it: every control byte (an escape sequence's
// start, a bell, a line break, a carriage return) as \xHH, everything else as it is. The log and
// the program's one-line failures pass their lines through it, so outside text that reaches them
// unquoted (a path, a library's message) still cannot drive the terminal.
std::string printable(std::string_view line);

}  // namespace platform
