/*
 * Reads an HTML colour string into float channels in 0..1. Text that begins with # is decoded two
 * hex digits at a time into four bytes, while other text is lower-cased and compared with a small
 * constant table. Malformed or unknown text ends in nullopt.
 */
#include "platform/render/color.h"

#include <array>
#include <cstdint>
#include <string>

namespace platform {

namespace {

int hexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

constexpr Color fromBytes(uint32_t rgb, uint8_t a = 255) {
    return {static_cast<float>((rgb >> 16) & 0xFF) / 255.f, static_cast<float>((rgb >> 8) & 0xFF) / 255.f,
            static_cast<float>(rgb & 0xFF) / 255.f, static_cast<float>(a) / 255.f};
}

struct Named {
    std::string_view name;
    Color color;
};

constexpr std::array<Named, 11> kNames{{
    {"red", fromBytes(0xFF0000)},
    {"green", fromBytes(0x008000)},
    {"blue", fromBytes(0x0000FF)},
    {"white", fromBytes(0xFFFFFF)},
    {"black", fromBytes(0x000000)},
    {"yellow", fromBytes(0xFFFF00)},
    {"cyan", fromBytes(0x00FFFF)},
    {"magenta", fromBytes(0xFF00FF)},
    {"grey", fromBytes(0x808080)},
    {"gray", fromBytes(0x808080)},
    {"clear", fromBytes(0x000000, 0)},
}};

}  // namespace

std::optional<Color> parseHtmlColor(std::string_view text) {
    if (!text.empty() && text[0] == '#') {
        std::string_view digits = text.substr(1);
        // Must come before the loop, which reads digits in pairs: an odd length would index past
        // the end.
        if (digits.size() != 6 && digits.size() != 8) return std::nullopt;
        // Alpha starts at 255, so six digits leave it opaque: #FF8000 gives 255, 128, 0, 255.
        uint8_t bytes[4] = {0, 0, 0, 255};
        for (size_t i = 0; i < digits.size(); i += 2) {
            int hi = hexDigit(digits[i]), lo = hexDigit(digits[i + 1]);
            if (hi < 0 || lo < 0) return std::nullopt;
            bytes[i / 2] = static_cast<uint8_t>(hi * 16 + lo);
        }
        return Color{bytes[0] / 255.f, bytes[1] / 255.f, bytes[2] / 255.f, bytes[3] / 255.f};
    }
    // Works on a copy because the view is read-only; only A to Z change, whatever the locale.
    std::string lower(text);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (const Named& n : kNames)
        if (n.name == lower) return n.color;
    return std::nullopt;
}

}  // namespace platform
