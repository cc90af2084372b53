/*
 * Checks option values as text: each check returns an empty string to accept, or a message that
 * quotes the refused value or says it was empty.
 */
#include "platform/app/option_checks.h"

#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "platform/io/quote.h"

namespace platform::option_checks {

namespace {
std::string shortNumber(double v) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", v);
    return text;
}
}  // namespace

std::string wholeNumber(const std::string& v) {
    // At most 18 digits, leading zeros included, keeps the value below 2^63, so a later 64-bit
    // conversion cannot overflow.
    if (v.empty() || v.size() > 18 || v.find_first_not_of("0123456789") != std::string::npos)
        return "expected a whole number of 0 or more, got " + quote(v);
    return {};
}

std::string secondsFrom(const std::string& v, double least, double most, const std::string& what) {
    char* end = nullptr;
    // strtod sets errno on a range error but never clears it, so an older error would refuse a
    // good value.
    errno = 0;
    const double d = std::strtod(v.c_str(), &end);
    // NaN would stop time or never come round.
    if (v.empty() || errno != 0 || end != v.c_str() + v.size() || !std::isfinite(d) || d < least || d > most)
        return "expected " + what + " in seconds from " + shortNumber(least) + " to " + shortNumber(most) +
               ", got " + quote(v);
    return {};
}

std::string folderName(const std::string& v) {
    if (v.empty()) return "expected the name of a folder, got an empty one";
    return {};
}

}  // namespace platform::option_checks
