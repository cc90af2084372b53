#pragma once
// A folder of the benchmark program's own under the temporary folder (made with mkdtemp, so two
// runs at once never share one), removed when the program ends.
#include <stdlib.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <system_error>

inline std::filesystem::path benchFolder(const std::string& name) {
    static const struct Folder {
        std::filesystem::path path;
        Folder() {
            std::string pattern =
                (std::filesystem::temp_directory_path() / "astrowing-bench-XXXXXX").string();
            if (!::mkdtemp(pattern.data()))
                throw std::system_error(errno, std::generic_category(), "mkdtemp " + pattern);
            path = pattern;
        }
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } folder;
    auto dir = folder.path / name;
    std::filesystem::create_directories(dir);
    return dir;
}
