#pragma once
#include <string>

namespace platform::files {

// The persistent data folder (save file, stored settings). Set once at start-up.
void setDataDir(const std::string& dir);
const std::string& dataDir();
// dataDir() + "/" + name
std::string path(const std::string& name);

bool exists(const std::string& path);
bool remove(const std::string& path);  // a missing file is no error; returns whether one was removed
// Whole-file read; throws std::runtime_error with the path and the reason on failure.
std::string read(const std::string& path);
// Writes a temporary file beside `path`, flushes it to the disk, then renames it over `path`,
// so that a failure at any point leaves the previous file as it was. Throws on failure.
void writeAtomic(const std::string& path, const std::string& bytes);
// Moves an unreadable file aside as "<path>.bad", "<path>.bad1", ... never overwriting an
// earlier one. Returns the new name.
std::string keepAside(const std::string& path);

}  // namespace platform::files
