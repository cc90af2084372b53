#pragma once
#include <string>
#include <vector>

namespace platform::log {

void info(const std::string& line);
void error(const std::string& line);
// Every line written since start (or the last clear), for tests and the report. Lines may be
// written from any thread; read these only while no other thread logs.
const std::vector<std::string>& lines();
void clear();
// When false, lines are kept but not printed (tests keep their output quiet).
void setEcho(bool on);

}  // namespace platform::log
