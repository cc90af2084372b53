#include "platform/audio/mixer_library.h"

#include <SDL.h>

#include <stdexcept>

#include "platform/core/loaded_library.h"

namespace platform {

namespace {

struct Loaded {
    MixerLibrary calls;
    std::string failure;
};

#ifdef __EMSCRIPTEN__
Loaded load() {
    Loaded l;
    l.calls = {Mix_OpenAudio,   Mix_CloseAudio, Mix_AllocateChannels, Mix_QuerySpec, Mix_QuickLoad_RAW,
               Mix_FreeChunk,   Mix_Volume,     Mix_PlayChannelTimed, Mix_Pause,     Mix_Resume,
               Mix_HaltChannel, Mix_Playing,    Mix_SetPostMix,       Mix_HookMusic};
    return l;
}
#else
constexpr const char* kLibrary = "libSDL2_mixer-2.0.so.0";

template <class F>
bool find(void* library, const char* name, F& call, std::string& failure) {
    return findCall(library, kLibrary, name, call, failure);
}

Loaded load() {
    Loaded l;
    void* library = SDL_LoadObject(kLibrary);  // kept for the life of the process
    if (!library) {
        l.failure = SDL_GetError();
        return l;
    }
    MixerLibrary& c = l.calls;
    bool all = find(library, "Mix_OpenAudio", c.openAudio, l.failure);
    all = find(library, "Mix_CloseAudio", c.closeAudio, l.failure) && all;
    all = find(library, "Mix_AllocateChannels", c.allocateChannels, l.failure) && all;
    all = find(library, "Mix_QuerySpec", c.querySpec, l.failure) && all;
    all = find(library, "Mix_QuickLoad_RAW", c.quickLoadRaw, l.failure) && all;
    all = find(library, "Mix_FreeChunk", c.freeChunk, l.failure) && all;
    all = find(library, "Mix_Volume", c.volume, l.failure) && all;
    all = find(library, "Mix_PlayChannelTimed", c.playChannelTimed, l.failure) && all;
    all = find(library, "Mix_Pause", c.pause, l.failure) && all;
    all = find(library, "Mix_Resume", c.resume, l.failure) && all;
    all = find(library, "Mix_HaltChannel", c.haltChannel, l.failure) && all;
    all = find(library, "Mix_Playing", c.playing, l.failure) && all;
    all = find(library, "Mix_SetPostMix", c.setPostMix, l.failure) && all;
    all = find(library, "Mix_HookMusic", c.hookMusic, l.failure) && all;
    if (!all) c = MixerLibrary{};
    return l;
}
#endif

const Loaded& loaded() {
    static const Loaded l = load();
    return l;
}

}  // namespace

const MixerLibrary* loadMixerLibrary(std::string& failure) {
    const Loaded& l = loaded();
    if (!l.calls.openAudio) {
        failure = l.failure;
        return nullptr;
    }
    return &l.calls;
}

const MixerLibrary& mixer() {
    const Loaded& l = loaded();
    if (!l.calls.openAudio) throw std::logic_error("SDL2_mixer is not loaded: " + l.failure);
    return l.calls;
}

}  // namespace platform
