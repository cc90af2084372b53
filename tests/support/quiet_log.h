#pragma once
// Keeps the log from printing while it lives (its lines are still kept for the test to read), and
// lets it print again however the scope ends: a failed ASSERT returns from the test at once, and
// a bare setEcho(true) after it would never run, leaving every later test's log unprinted.
#include "platform/io/log.h"

class QuietLog {
  public:
    QuietLog() { platform::log::setEcho(false); }
    ~QuietLog() { platform::log::setEcho(true); }
    QuietLog(const QuietLog&) = delete;
    QuietLog& operator=(const QuietLog&) = delete;
};
