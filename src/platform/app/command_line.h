#pragma once
// The command line's parser, shared by the option set-up (command_line.cpp) and the start-up
// (runner.cpp), which asks whether an option was given.
#include <CLI/CLI.hpp>

#include "platform/app/runner.h"

namespace platform {

struct Runner::Impl {
    explicit Impl(const AppIdentity& id) : app(id.description, id.program) {}
    CLI::App app;
};

}  // namespace platform
