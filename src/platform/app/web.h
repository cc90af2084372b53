#pragma once
// The browser build's side of a run (web.cpp): the page's animation loop runs the session's frames,
// and the page reads the run's state while it plays. Natively there is nothing here.
#ifdef __EMSCRIPTEN__
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/app/session.h"
#include "platform/render/paint.h"

namespace platform {

// Counts the pointer presses the window delivered, for the page's report.
void countPagePointer(const InputEvent& e);
// Whether the program runs in a browser's page, whose animation loop must run the frames (a page
// cannot block). Under node (the unit tests' in-process runs, the build's tools) a run loops
// over its frames itself, as it does natively, and returns when it is over.
bool inBrowserPage();
// Hands the session to the page's animation loop, which runs its frames and ends the program
// after the last one. The loop first waits for the page's files (the page places them in the
// file system as they come in), then calls `start` once: it sets the game up and returns -1 to
// go on, or the exit status (having closed the session). Nothing is drawn before. Does not return.
using PageStart = std::function<int(std::unique_ptr<Session>&)>;
void runInBrowserPage(std::unique_ptr<Session> session, PageStart start);
// Work the game does while the page's files come in (before runInBrowserPage's `start`): run
// once, in the loop's first frame, before `start` (also when the files are in already).
void whilePageFilesLoad(std::function<void()> work);
// The start waits for all of the page's files, the later ones too (by default it waits only for
// those the first data file holds: what the first scene draws).
void startWithAllPageFiles();
// A picture the page painted for the program under `name` (Module.astrowingPictures), copied
// into the program's memory and taken from the page; none when the page has none by that name.
std::optional<Image> takePagePicture(const std::string& name);

}  // namespace platform
#endif
