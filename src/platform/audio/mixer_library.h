#pragma once
// SDL2_mixer's calls the audio device makes. On the desktop the library is loaded when the audio
// output is first opened (on the device's worker thread), not when the program starts: it brings
// two dozen decoder libraries with it (FluidSynth, FLAC, Opus, ...) that the game never uses but
// that would otherwise be mapped and linked before the first frame. The browser build links it.
#include <SDL_mixer.h>

#include <string>

namespace platform {

struct MixerLibrary {
    int (*openAudio)(int frequency, Uint16 format, int channels, int chunkSize) = nullptr;
    void (*closeAudio)() = nullptr;
    int (*allocateChannels)(int count) = nullptr;
    int (*querySpec)(int* frequency, Uint16* format, int* channels) = nullptr;
    Mix_Chunk* (*quickLoadRaw)(Uint8* memory, Uint32 bytes) = nullptr;
    void (*freeChunk)(Mix_Chunk* chunk) = nullptr;
    int (*volume)(int channel, int volume) = nullptr;
    int (*playChannelTimed)(int channel, Mix_Chunk* chunk, int loops, int ticks) = nullptr;
    void (*pause)(int channel) = nullptr;
    void (*resume)(int channel) = nullptr;
    int (*haltChannel)(int channel) = nullptr;
    int (*playing)(int channel) = nullptr;
    void (*setPostMix)(void (*mix)(void* user, Uint8* stream, int bytes), void* user) = nullptr;
    // The music's samples, asked of `mix` before the channels are added (the stream is silence then).
    void (*hookMusic)(void (*mix)(void* user, Uint8* stream, int bytes), void* user) = nullptr;
};

// The library, loaded on the first call (from any thread; later calls wait for the first). Null
// when it cannot be loaded, with what failed in `failure`.
const MixerLibrary* loadMixerLibrary(std::string& failure);

// The library once loadMixerLibrary has given it; only the device calls it, after its output opened.
const MixerLibrary& mixer();

}  // namespace platform
