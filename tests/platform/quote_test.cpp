// Outside text in a message: quoted, with what a terminal would obey shown as escapes.
#include "platform/io/quote.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(QuoteTest, PrintableTextStaysAndEverythingElseIsEscaped) {
    struct Case {
        std::string text;
        const char* shown;
    } cases[] = {
        {"jump", "'jump'"},
        {"", "''"},
        {"it's a\\b", "'it\\'s a\\\\b'"},
        {"a\tb\r\n", "'a\\tb\\r\\n'"},
        {"\x1b[2J\x07\x7f", "'\\x1b[2J\\x07\\x7f'"},
        {std::string("nul\0end", 7), "'nul\\x00end'"},
        {"caf\xc3\xa9 \x9b", "'caf\\xc3\\xa9 \\x9b'"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::quote(c.text), c.shown) << c.text;
}

TEST(QuoteTest, LongTextIsCutAfterTheShownBytes) {
    EXPECT_EQ(platform::quote(std::string(61, 'x')), "'" + std::string(60, 'x') + "...'");
    EXPECT_EQ(platform::quote(std::string(60, 'x')), "'" + std::string(60, 'x') + "'");
    EXPECT_EQ(platform::quote("abcdef", 3), "'abc...'");
}

}  // namespace
