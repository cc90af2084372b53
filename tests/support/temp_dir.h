#pragma once
#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include <gtest/gtest.h>

// A fresh, empty folder per test, removed afterwards. Its name holds the test's name and a random
// tag, and the folder is made only if no folder of that name exists: test programs running at
// the same time (ctest -j, several checkouts on one machine) never share one. The process id
// cannot tell them apart, as it is the same in every program that node runs, and the C library's
// mkdtemp draws its names there from a clock of milliseconds, so programs started together
// draw the same names.
struct TempDir {
    std::filesystem::path path;
    TempDir() {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // A parameterized test's name holds a slash: the folder is one name all the same.
        std::string name = info ? info->name() : "x";
        std::replace(name.begin(), name.end(), '/', '-');
        name.resize(std::min<size_t>(name.size(), 120));  // well inside a file name's 255 bytes
        std::random_device entropy;  // the system's random source, natively and under node
        for (;;) {
            char tag[17];
            std::snprintf(tag, sizeof tag, "%08x%08x", unsigned(entropy()), unsigned(entropy()));
            path = std::filesystem::temp_directory_path() / ("astrowing-test-" + name + "-" + tag);
            if (std::filesystem::create_directory(path)) break;  // false: the name is taken
        }
    }
    TempDir(const TempDir&) = delete;  // one owner: a copy would remove the folder under the other
    TempDir& operator=(const TempDir&) = delete;
    ~TempDir() {
        std::error_code ignored;  // a destructor must not throw; a leftover folder harms no test
        std::filesystem::remove_all(path, ignored);
    }
    std::string file(const std::string& name) const { return (path / name).string(); }
    static std::string read(const std::string& p) {
        std::ifstream in(p, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }
    static void write(const std::string& p, const std::string& bytes) {
        std::ofstream(p, std::ios::binary) << bytes;
    }
};
