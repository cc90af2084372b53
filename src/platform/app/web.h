#pragma once
// The browser build's side of a run (web.cpp): the page's animation loop runs the session's frames,
// and the page reads the run's state while it plays. Natively there is nothing here.
#ifdef __EMSCRIPTEN__
#include <memory>

#include "platform/app/session.h"

namespace platform {

// Counts the pointer presses the window delivered, for the page's report.
void countPagePointer(const InputEvent& e);
// Whether the program runs in a browser's page, whose animation loop must run the frames (a page
// cannot block). Under node (the unit tests' in-process runs, the build's tools) a run loops
// over its frames itself, as it does natively, and returns when it is over.
bool inBrowserPage();
// Hands the session to the page's animation loop, which runs its frames and ends the program
// after the last one. Does not return.
void runInBrowserPage(std::unique_ptr<Session> session);

}  // namespace platform
#endif
