#pragma once
// Who the program is: its command, window title, data folder and the first line of --help.
#include "platform/app/runner.h"

namespace aw {

inline platform::AppIdentity appIdentity() {
    return {"astrowing", "Astrowing", "Astrowing", "Astrowing: a one-finger vertical space shooter."};
}

}  // namespace aw
