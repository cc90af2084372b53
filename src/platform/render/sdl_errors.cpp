// SDL's failures in the log, each distinct line once.
#include <SDL.h>

#include <set>

#include "platform/io/log.h"
#include "platform/render/drawing_internal.h"

namespace platform {

void drawing::logOnce(const std::string& line) {
    static std::set<std::string> seen;
    if (seen.size() < 500 && seen.insert(line).second) log::error(line);
}

bool sdlFailed(const std::string& what) {
    drawing::logOnce(what + ": " + SDL_GetError());
    return false;
}

}  // namespace platform
