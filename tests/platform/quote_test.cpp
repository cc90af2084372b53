// Outside text in a message: quoted, with what a terminal would obey shown as escapes.
#include "platform/io/quote.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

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

// Lines come from more than one thread (the fonts are opened on a worker while the game starts
// and logs): each is kept whole and none is lost.
TEST(LogTest, LinesFromSeveralThreadsAreAllKept) {
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
    GTEST_SKIP() << "the browser build has no threads";
#endif
    QuietLog quiet;
    platform::log::clear();
    constexpr int kThreads = 4, kLines = 2000;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([t] {
            for (int i = 0; i < kLines; ++i)
                platform::log::error("thread " + std::to_string(t) + " line " + std::to_string(i));
        });
    for (std::thread& t : threads) t.join();
    const auto& lines = platform::log::lines();
    ASSERT_EQ(lines.size(), static_cast<size_t>(kThreads * kLines));
    std::vector<int> seen(kThreads, 0);
    for (const std::string& line : lines) {
        ASSERT_EQ(line.rfind("thread ", 0), 0u) << line;
        ++seen[static_cast<size_t>(line[7] - '0')];
    }
    for (int n : seen) EXPECT_EQ(n, kLines);
    platform::log::clear();
}

}  // namespace
