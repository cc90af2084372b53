// Outside text in a message: quoted, with what a terminal would obey shown as escapes.
#include "platform/io/quote.h"

#include <gtest/gtest.h>

#include <string>

#include "platform/io/log.h"
#include "support/quiet_log.h"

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

// A whole line keeps its text, quotes and backslashes as they are; only what a terminal would
// obey becomes an escape, so a line stays one line.
TEST(PrintableTest, ControlBytesAreEscapedAndTheRestStays) {
    struct Case {
        std::string line;
        const char* shown;
    } cases[] = {
        {"cannot write 'a\\b': No space", "cannot write 'a\\b': No space"},
        {"\x1b[31mred\x1b]0;title\x07", "\\x1b[31mred\\x1b]0;title\\x07"},
        {"two\nlines\r", "two\\x0alines\\x0d"},
        {std::string("nul\0\x7f", 5), "nul\\x00\\x7f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Case& c : cases) EXPECT_EQ(platform::printable(c.line), c.shown) << c.line;
}

// What the log keeps and prints of a message carrying outside text unquoted (a path from a
// script line, a library's message) is its printable form.
TEST(PrintableTest, TheLogKeepsAndPrintsEachLinePrintable) {
    QuietLog quiet;
    platform::log::clear();
    platform::log::error("screenshot /tmp/\x1b[2J.png: No such file or directory");
    ASSERT_EQ(platform::log::lines().size(), 1u);
    EXPECT_EQ(platform::log::lines()[0], "screenshot /tmp/\\x1b[2J.png: No such file or directory");
    platform::log::setEcho(true);
    ::testing::internal::CaptureStderr();
    platform::log::info("a\x1b[2Jb");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "a\\x1b[2Jb\n");
}

}  // namespace
