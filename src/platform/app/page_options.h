#pragma once
// The options a phone's page passes to the program: its data folder, and the scene and seed an
// address may name (?scene=1&seed=5). They are read without the command-line parser, which the
// page's program then does not carry (a slow phone downloads and starts it sooner).
#include <string>

#include "platform/app/runner.h"

namespace platform {

// Reads `--data-dir DIR`, `--scene N` and `--seed N` (each at most once) into `options`. Returns
// -1 to go on, or 2 after one line on stderr for anything else or a value that cannot work,
// with the same checks and messages as the command line.
int readPageOptions(const std::string& program, int argc, char** argv, Options& options);

}  // namespace platform
