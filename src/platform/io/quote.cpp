/*
 * Makes outside text fit for a one-line message, byte by byte: both functions write hex through
 * one helper, but the whole-line one leaves backslashes and bytes from 0x80 up alone.
 */
#include "platform/io/quote.h"

namespace platform {

namespace {
constexpr char kDigits[] = "0123456789abcdef";

void escapeByte(std::string& out, unsigned char c) {
    out += "\\x";
    // The unsigned type keeps both indexes within 0 to 15: 0x1b gives 1 and b.
    out += kDigits[c >> 4];
    out += kDigits[c & 0xf];
}
}  // namespace

std::string printable(std::string_view line) {
    std::string out;
    out.reserve(line.size());
    for (char ch : line) {
        // Where char is signed, a UTF-8 byte such as 0xc3 would be negative and pass for a control
        // byte below 0x20.
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x20 || c == 0x7f)
            escapeByte(out, c);
        else
            out += ch;
    }
    return out;
}

std::string quote(std::string_view text, size_t shown) {
    std::string q = "'";
    // The limit counts bytes of the input, and one byte can become four characters.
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
                    escapeByte(q, c);
                }
        }
    }
    if (text.size() > shown) q += "...";
    return q + "'";
}

}  // namespace platform
