/*
 * Fills one table of SDL2_mixer functions per process and hands it out. Under Emscripten the table
 * takes the linked functions directly; elsewhere each is looked up by name in the shared library.
 * Both accessors go through the same cached result: one passes the caller a failure text, the
 * other throws.
 */
#include "platform/audio/mixer_library.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/core/loaded_library.h"

namespace platform {

namespace {

#ifdef __EMSCRIPTEN__
LoadedCalls<MixerLibrary> load() {
    LoadedCalls<MixerLibrary> l;
    // Filled by position, so the order must match the struct's members. Mix_Pause and Mix_Resume
    // have the same signature, so swapping them would still compile.
    l.calls = {Mix_OpenAudio,   Mix_CloseAudio, Mix_AllocateChannels, Mix_QuerySpec, Mix_QuickLoad_RAW,
               Mix_FreeChunk,   Mix_Volume,     Mix_PlayChannelTimed, Mix_Pause,     Mix_Resume,
               Mix_HaltChannel, Mix_Playing,    Mix_SetPostMix,       Mix_HookMusic};
    // Without this flag mixer() would throw even though the table is filled.
    l.complete = true;
    return l;
}
#else
constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

template <class F>
bool find(void* library, const char* name, F& call, std::string& failure) {
    return findCall(library, kLibrary, name, call, failure);
}

LoadedCalls<MixerLibrary> load() {
    return loadCalls<MixerLibrary>(kLibrary, [](void* library, MixerLibrary& c, std::string& f) {
        bool all = find(library, "Mix_OpenAudio", c.openAudio, f);
        // The lookup stands left of && so that it runs even after an earlier one failed; one
        // missing name still leaves the result false.
        all = find(library, "Mix_CloseAudio", c.closeAudio, f) && all;
        all = find(library, "Mix_AllocateChannels", c.allocateChannels, f) && all;
        all = find(library, "Mix_QuerySpec", c.querySpec, f) && all;
        all = find(library, "Mix_QuickLoad_RAW", c.quickLoadRaw, f) && all;
        all = find(library, "Mix_FreeChunk", c.freeChunk, f) && all;
        all = find(library, "Mix_Volume", c.volume, f) && all;
        all = find(library, "Mix_PlayChannelTimed", c.playChannelTimed, f) && all;
        all = find(library, "Mix_Pause", c.pause, f) && all;
        all = find(library, "Mix_Resume", c.resume, f) && all;
        all = find(library, "Mix_HaltChannel", c.haltChannel, f) && all;
        all = find(library, "Mix_Playing", c.playing, f) && all;
        all = find(library, "Mix_SetPostMix", c.setPostMix, f) && all;
        return find(library, "Mix_HookMusic", c.hookMusic, f) && all;
    });
}
#endif

// Loaded on the first call, from any thread (later calls wait for the first).
const LoadedCalls<MixerLibrary>& loaded() {
    // An incomplete result is kept too, so later calls do not try again.
    static const LoadedCalls<MixerLibrary> l = load();
    return l;
}

}  // namespace

const MixerLibrary* loadMixerLibrary(std::string& failure) {
    return loaded().get(failure);
}

const MixerLibrary& mixer() {
    const LoadedCalls<MixerLibrary>& l = loaded();
    if (!l.complete) throw std::logic_error("SDL2_mixer is not loaded: " + l.failure);
    return l.calls;
}

}  // namespace platform
