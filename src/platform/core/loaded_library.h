#pragma once
// A shared library loaded when it is first needed rather than at exec: its calls are found by name.
#include <SDL_loadso.h>

#include <string>

namespace platform {

// Sets `call` to the function `name` of `library` (loaded from `libraryName`); when it is missing,
// says so in `failure` (the first one missing only) and returns false.
template <class F>
bool findCall(void* library, const char* libraryName, const char* name, F& call, std::string& failure) {
    call = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    if (!call && failure.empty()) failure = std::string(libraryName) + " has no " + name;
    return call != nullptr;
}

}  // namespace platform
