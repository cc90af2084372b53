/*
 * Brackets a caller's writes with a mark file, so that an interrupted reset can be noticed later
 * through resetUnfinished. The mark goes down before the first write and is removed after the
 * last. Standard exceptions on the way come out as runtime_error.
 */
#include "state/save_reset.h"

#include <stdexcept>
#include <string>

#include "platform/io/files.h"
#include "state/vocabulary.h"

namespace aw {

namespace {
std::string markPath() {
    return platform::files::path(file::kResetMark);
}
}  // namespace

// A mark may also outlive a finished reset whose removal failed; the two cases look alike here.
bool resetUnfinished() {
    return platform::files::exists(markPath());
}

void resetAsOneStep(const std::function<void()>& writeBoth) {
    const std::string mark = markPath();
    const auto refused = [](const std::exception& e) {
        return std::runtime_error("the reset could not be made, the save is as it was: " +
                                  std::string(e.what()));
    };
    try {
        platform::files::writeAtomic(mark, "a reset of the save and the stored settings is under way\n");
    } catch (const std::exception& e) {
        throw refused(e);  // nothing touched
    }
    try {
        // Has to leave the old state in place when it throws, since the error text promises that.
        // Exceptions not derived from std::exception pass through and leave the mark.
        writeBoth();
    } catch (const std::exception& e) {
        std::string more;
        try {
            platform::files::removeDurably(mark);
        } catch (const std::exception& e2) {
            more = "; its mark " + mark + " could not be removed (" + e2.what() +
                   "), so the next start makes it";
        }
        throw std::runtime_error(refused(e).what() + more);
    }
    try {
        platform::files::removeDurably(mark);
    } catch (const std::exception& e) {
        throw std::runtime_error("the reset is made, but its mark " + mark + " could not be removed (" +
                                 e.what() + "); the next start makes the reset again");
    }
}

}  // namespace aw
