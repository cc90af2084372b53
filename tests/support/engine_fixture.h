#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/io/log.h"
#include "support/quiet_log.h"

// A fresh engine per test, with quiet logging and a fixed 60 Hz frame.
class EngineTest : public ::testing::Test {
  protected:
    QuietLog quiet_;  // first, so that the whole fixture is quiet
    EngineTest() { platform::log::clear(); }

    void frames(int n, double dt = 1.0 / 60.0) {
        for (int i = 0; i < n; ++i) engine.runFrame(dt);
    }
    // Runs frames until `seconds` of game time have passed (at time scale 1).
    void seconds(double s) { frames(static_cast<int>(s * 60.0 + 0.5)); }

    platform::Engine engine;
};

// Writes what happened, in order, to a shared journal.
struct Journal {
    std::vector<std::string> lines;
    void add(std::string s) { lines.push_back(std::move(s)); }
    bool has(const std::string& s) const {
        for (auto& l : lines)
            if (l == s) return true;
        return false;
    }
    int indexOf(const std::string& s) const {
        for (size_t i = 0; i < lines.size(); ++i)
            if (lines[i] == s) return static_cast<int>(i);
        return -1;
    }
};
