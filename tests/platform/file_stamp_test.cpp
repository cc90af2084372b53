#include "platform/io/file_stamp.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>

#include "platform/io/files.h"
#include "support/temp_dir.h"

namespace {

using platform::files::stamp;

TEST(FileStampTest, EveryKindOfChangeGivesAnotherStampAndNoneGivesTheSame) {
    TempDir dir;
    const std::string f = dir.file("record");
    EXPECT_FALSE(stamp(f).found);
    TempDir::write(f, "first");
    const auto first = stamp(f);
    ASSERT_TRUE(first.found);
    EXPECT_EQ(first.size, 5u);
    EXPECT_EQ(stamp(f), first) << "untouched";
    TempDir::write(f, "other");  // in place, the same size
    const auto rewritten = stamp(f);
    EXPECT_NE(rewritten, first);
    ASSERT_EQ(::chmod(f.c_str(), 0600), 0);
    const auto moded = stamp(f);
    EXPECT_NE(moded, rewritten);
    platform::files::writeAtomic(f, "other");  // replaced by a new file with the same bytes
    EXPECT_NE(stamp(f), moded);
    std::filesystem::remove(f);
    std::filesystem::create_directory(f);
    EXPECT_TRUE(stamp(f).found);
    EXPECT_NE(stamp(f).kind & S_IFMT, S_IFREG);
}

}  // namespace
