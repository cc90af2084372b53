// The floor of the start-up timer: a bare SDL2 program doing what the game's first headless frame
// needs of SDL and no more. It starts SDL's video (the dummy driver), makes a software renderer on
// a 450 x 800 surface, uploads one 512 x 512 picture, draws it over the frame and tells the timer
// through the pipe named in ASTROWING_FIRST_FRAME_FD, then quits.
#include <SDL.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

int main(int, char**) {
    SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) return 1;
    SDL_Surface* frame = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_ARGB8888);
    SDL_Renderer* renderer = frame ? SDL_CreateSoftwareRenderer(frame) : nullptr;
    if (!renderer) return 1;
    std::vector<Uint32> pixels(512 * 512, 0xff102040u);
    SDL_Texture* picture =
        SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STATIC, 512, 512);
    if (!picture || SDL_UpdateTexture(picture, nullptr, pixels.data(), 512 * 4) != 0) return 1;
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
    }
    SDL_SetRenderDrawColor(renderer, 0, 0, 0, 255);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, picture, nullptr, nullptr);
    SDL_RenderPresent(renderer);
    if (const char* fd = std::getenv("ASTROWING_FIRST_FRAME_FD"))
        if (::write(std::atoi(fd), "1", 1) != 1) return 1;
    SDL_DestroyTexture(picture);
    SDL_DestroyRenderer(renderer);
    SDL_FreeSurface(frame);
    SDL_Quit();
    return 0;
}
