#include "platform/io/quote.h"

namespace platform {

std::string quote(std::string_view text, size_t shown) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string q = "'";
    for (size_t i = 0; i < text.size() && i < shown; ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        switch (c) {
            case '\'':
            case '\\':
                q += '\\';
                q += static_cast<char>(c);
                break;
            case '\n':
                q += "\\n";
                break;
            case '\r':
                q += "\\r";
                break;
            case '\t':
                q += "\\t";
                break;
            default:
                if (c >= 0x20 && c < 0x7f) {
                    q += static_cast<char>(c);
                } else {
                    q += "\\x";
                    q += kDigits[c >> 4];
                    q += kDigits[c & 0xf];
                }
        }
    }
    if (text.size() > shown) q += "...";
    return q + "'";
}

}  // namespace platform
