#include "platform/io/file_stamp.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/files.h"
#include "support/temp_dir.h"

namespace {

using platform::files::settled;
using platform::files::stamp;

// Every change of the file gives another stamp, or the stamp before it was not settled (taken
// in the tick of a coarse file clock that the change fell in too).
TEST(FileStampTest, EveryKindOfChangeIsToldByTheStampOrItsSettling) {
    TempDir dir;
    const std::string f = dir.file("record");
    EXPECT_FALSE(stamp(f).found);
    EXPECT_TRUE(settled(stamp(f))) << "nothing there, nothing to miss";
    TempDir::write(f, "first");
    auto before = stamp(f);
    ASSERT_TRUE(before.found);
    EXPECT_EQ(before.size, 5u);
    EXPECT_EQ(stamp(f), before) << "untouched";
    struct Change {
        const char* what;
        void (*make)(const std::string& f);
    };
    for (const Change& c :
         {Change{"rewritten in place, the same size",
                 [](const std::string& p) { TempDir::write(p, "other"); }},
          Change{"its mode changed", [](const std::string& p) { ::chmod(p.c_str(), 0600); }},
          Change{"replaced by a new file with the same bytes",
                 [](const std::string& p) { platform::files::writeAtomic(p, "other"); }}}) {
        c.make(f);
        const auto after = stamp(f);
        EXPECT_TRUE(after != before || !settled(before)) << c.what;
        before = after;
    }
    std::filesystem::remove(f);
    std::filesystem::create_directory(f);
    EXPECT_TRUE(stamp(f).found);
    EXPECT_NE(stamp(f).kind & S_IFMT, S_IFREG);
}

TEST(FileStampTest, AStampTakenInTheTickOfTheLastChangeIsNotSettled) {
    struct Case {
        int64_t modified, changed, taken;
        bool settled;
    };
    constexpr int64_t ms = 1000000, s = 1000000000;
    for (const Case& c :
         {Case{5 * s, 5 * s, 5 * s + 500 * ms, false},  // a clock of whole seconds
          Case{5 * s, 5 * s, 7 * s, true}, Case{40 * ms, 40 * ms, 41 * ms, false},  // of whole milliseconds
          Case{40 * ms, 40 * ms, 42 * ms, true},
          Case{40 * ms, 45 * ms, 46 * ms, false},  // the mode changed later
          Case{1234567, 1234567, 1234570, true},   // of nanoseconds
          Case{1234567, 1234567, 1234567, false}}) {
        platform::files::Stamp st;
        st.found = true;
        st.modifiedNs = c.modified;
        st.changedNs = c.changed;
        st.takenNs = c.taken;
        EXPECT_EQ(settled(st), c.settled) << c.modified << " " << c.taken;
    }
}

}  // namespace
