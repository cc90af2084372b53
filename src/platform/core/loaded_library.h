#pragma once
// A shared library loaded when it is first needed rather than at exec: its calls are found by name.
#include <SDL_loadso.h>

#include <string>

namespace platform {

// The calls found in a library, or what failed: a missing library or a missing call.
template <class Calls>
struct LoadedCalls {
    Calls calls{};
    std::string failure;
    bool complete = false;  // every call was found

    // The calls when all were found; else null, with what failed in `why`.
    const Calls* get(std::string& why) const {
        if (complete) return &calls;
        why = failure;
        return nullptr;
    }
};

// Sets `call` to the function `name` of `library` (loaded from `libraryName`); when it is missing,
// says so in `failure` (the first one missing only) and returns false.
template <class F>
bool findCall(void* library, const char* libraryName, const char* name, F& call, std::string& failure) {
    call = reinterpret_cast<F>(SDL_LoadFunction(library, name));
    if (!call && failure.empty()) failure = std::string(libraryName) + " has no " + name;
    return call != nullptr;
}

// Loads `libraryName` (kept for the life of the process) and has `find(library, calls, failure)`
// find its calls with findCall, returning whether it found them all.
template <class Calls, class Find>
LoadedCalls<Calls> loadCalls(const char* libraryName, Find find) {
    LoadedCalls<Calls> l;
    void* library = SDL_LoadObject(libraryName);
    if (!library) {
        l.failure = SDL_GetError();
        return l;
    }
    l.complete = find(library, l.calls, l.failure);
    if (!l.complete) l.calls = Calls{};
    return l;
}

}  // namespace platform
