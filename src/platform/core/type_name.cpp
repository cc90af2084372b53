#include "platform/core/type_name.h"

#include <cctype>

namespace platform {

namespace {

// Reads the length-prefixed names from `at` to the end of `s` (or to a closing 'E' when `nested`),
// joined with "::"; false for anything else.
bool readNames(std::string_view s, size_t at, bool nested, std::string& out) {
    bool first = true;
    while (at < s.size()) {
        if (nested && s[at] == 'E') return at + 1 == s.size() && !first;
        if (!std::isdigit(static_cast<unsigned char>(s[at]))) return false;
        size_t length = 0;
        while (at < s.size() && std::isdigit(static_cast<unsigned char>(s[at]))) {
            length = length * 10 + static_cast<size_t>(s[at] - '0');
            if (length > s.size()) return false;
            ++at;
        }
        if (length == 0 || at + length > s.size()) return false;
        if (!first) out += "::";
        out.append(s.substr(at, length));
        at += length;
        first = false;
        if (!nested) return at == s.size();
    }
    return false;
}

}  // namespace

std::string readableTypeName(std::string_view mangled) {
    std::string out;
    const bool nested = !mangled.empty() && mangled.front() == 'N';
    if (readNames(mangled, nested ? 1 : 0, nested, out)) return out;
    return std::string(mangled);
}

}  // namespace platform
