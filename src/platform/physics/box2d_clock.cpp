// Box2D times every island and every phase of its step for its profile (b2World::GetProfile),
// which Debian's libbox2d compiles in unconditionally: with hundreds of bodies, each one its own
// island, that is thousands of clock reads a step, a sixth of the whole step. The game never reads
// the profile, so release builds give Box2D a clock that does not tick: these definitions take the
// place of the library's own (the library calls them through its symbol table, and a program's
// definitions win there; linked statically, the library's timer object is then not needed).
// b2World::GetProfile() reads zeros in such a build.
#include "platform/physics/physics.h"

#if defined(NDEBUG) && !defined(__EMSCRIPTEN__)
#include <box2d/b2_timer.h>

namespace platform {
const bool kBox2dProfileClockOff = true;
}

b2Timer::b2Timer() = default;
void b2Timer::Reset() {}
float b2Timer::GetMilliseconds() const {
    return 0.f;
}
#else
namespace platform {
const bool kBox2dProfileClockOff = false;
}
#endif
