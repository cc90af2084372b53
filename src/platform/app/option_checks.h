#pragma once
// The checks of option values, shared by the command-line parser and the page's option reader:
// each gives "" for a value that works, else a message a person can act on.
#include <string>

namespace platform::option_checks {

// A whole number of 0 or more, written in digits alone.
std::string wholeNumber(const std::string& value);
// A number of seconds from `least` to `most`, finite and written whole.
std::string secondsFrom(const std::string& value, double least, double most, const std::string& what);
// The name of a folder.
std::string folderName(const std::string& value);

}  // namespace platform::option_checks
