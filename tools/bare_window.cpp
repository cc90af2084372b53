// The floor of the windowed memory measure: a bare SDL2 program drawing what the game draws, as
// little else as a program can do. It opens a 450 x 800 window with SDL's accelerated renderer and
// vertical sync (the game's), opens the audio output as the game does (44.1 kHz 16-bit stereo,
// playing silence) unless there is none, uploads one picture of SIDE x SIDE pixels (the game's
// sprite atlas holds as many bytes), and draws SPRITES copies of a 32 x 32 piece of it a frame,
// moving and turning, for FRAMES frames.
//   bare_window SPRITES FRAMES SIDE
#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: bare_window SPRITES FRAMES SIDE\n");
        return 2;
    }
    const int sprites = std::atoi(argv[1]), frames = std::atoi(argv[2]), side = std::atoi(argv[3]);
    if (sprites < 0 || frames < 1 || side < 32) {
        std::fprintf(stderr, "bare_window: SPRITES >= 0, FRAMES >= 1 and SIDE >= 32\n");
        return 2;
    }
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Window* window =
        SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, SDL_WINDOW_OPENGL);
    if (!window)
        window = SDL_CreateWindow("bare", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 450, 800, 0);
    SDL_Renderer* renderer =
        window ? SDL_CreateRenderer(window, -1, SDL_RENDERER_ACCELERATED | SDL_RENDERER_PRESENTVSYNC)
               : nullptr;
    if (!renderer) {
        std::fprintf(stderr, "bare_window: %s\n", SDL_GetError());
        return 1;
    }
    SDL_AudioDeviceID audio = 0;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) == 0) {
        SDL_AudioSpec want{};
        want.freq = 44100;
        want.format = AUDIO_S16SYS;
        want.channels = 2;
        want.samples = 1024;
        want.callback = [](void*, Uint8* stream, int bytes) {
            std::memset(stream, 0, static_cast<size_t>(bytes));
        };
        audio = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
        if (audio) SDL_PauseAudioDevice(audio, 0);
    }
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, side, side);
    {
        std::vector<Uint32> pixels(static_cast<size_t>(side) * static_cast<size_t>(side));
        for (size_t i = 0; i < pixels.size(); ++i)
            pixels[i] = 0xff000000u | static_cast<Uint32>(i * 2654435761u >> 8);
        if (!picture || SDL_UpdateTexture(picture, nullptr, pixels.data(), side * 4) != 0) return 1;
    }
    SDL_SetTextureBlendMode(picture, SDL_BLENDMODE_BLEND);
    for (int f = 0; f < frames; ++f) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (e.type == SDL_QUIT) f = frames;
        SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
        SDL_RenderClear(renderer);
        for (int s = 0; s < sprites; ++s) {
            const SDL_Rect from{(s * 37) % (side - 32), (s * 53) % (side - 32), 32, 32};
            const SDL_FRect to{static_cast<float>((s * 41 + f * 3) % 450),
                               static_cast<float>((s * 67 + f * 5) % 800), 32.f, 32.f};
            SDL_RenderCopyExF(renderer, picture, &from, &to, (s * 13 + f) % 360, nullptr, SDL_FLIP_NONE);
        }
        SDL_RenderPresent(renderer);
    }
    if (audio) SDL_CloseAudioDevice(audio);
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return 0;
}
