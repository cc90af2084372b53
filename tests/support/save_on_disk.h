#pragma once
// The save file as it is on the disk, read back through the game's own reader.
#include <cstdint>
#include <string>

#include "state/save_file.h"
#include "support/temp_dir.h"

// The bytes a save of `s` holds on the disk.
inline std::string saveBytes(const aw::SavedStatus& s) {
    auto v = aw::encodeSave(s);
    return std::string(v.begin(), v.end());
}

inline aw::SavedStatus savedAt(const std::string& path) {
    std::string b = TempDir::read(path);
    return aw::decodeSave(reinterpret_cast<const uint8_t*>(b.data()), b.size());
}
