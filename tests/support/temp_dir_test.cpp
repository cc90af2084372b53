// The tests' own folders: each one is new and empty, whoever else makes one at the same moment.
#include "support/temp_dir.h"

#include <filesystem>
#include <memory>
#include <set>
#include <vector>

namespace {

namespace fs = std::filesystem;

TEST(TempDirTest, FoldersMadeForTheSameTestAreDistinctEmptyAndRemovedOneByOne) {
    // Same test, same process: a name made of the test's name and the process id alone would be
    // one folder for all twenty, each maker emptying it under the ones before.
    std::vector<std::unique_ptr<TempDir>> dirs;
    std::set<fs::path> paths;
    for (int i = 0; i < 20; ++i) {
        const TempDir& d = *dirs.emplace_back(std::make_unique<TempDir>());
        paths.insert(d.path);
        EXPECT_TRUE(fs::is_directory(d.path)) << d.path;
        EXPECT_TRUE(fs::is_empty(d.path)) << d.path;  // the ones before it left it alone
        EXPECT_NE(d.path.filename().string().find("FoldersMadeForTheSameTest"), std::string::npos) << d.path;
        TempDir::write(d.file("mine.txt"), std::to_string(i));
    }
    EXPECT_EQ(paths.size(), dirs.size());

    const fs::path gone = dirs[0]->path;
    dirs.erase(dirs.begin());
    EXPECT_FALSE(fs::exists(gone));
    for (size_t i = 0; i < dirs.size(); ++i)
        EXPECT_EQ(TempDir::read(dirs[i]->file("mine.txt")), std::to_string(i + 1));
}

}  // namespace
