#pragma once
#include <functional>

namespace aw {

// A reset of the save (--reset-save) writes two files, the save and the stored settings. A mark
// in the data folder, written before either and removed after both, makes the two one step: a
// start that finds the mark (the reset was cut short by a kill or a power cut) makes the reset
// again, whole; a start without it finds both files as the reset left them, or both as they were.

// Whether a reset was begun and not finished: its mark is in the data folder.
bool resetUnfinished();

// Runs `writeBoth` (which writes the new save and the first-start settings) between the mark's
// writing and its removal. Throws std::runtime_error saying what state the folder is in: when the
// mark cannot be written nothing was touched; when `writeBoth` fails it has put the files back,
// and the mark is removed too.
void resetAsOneStep(const std::function<void()>& writeBoth);

}  // namespace aw
