// What the phone page (tools/web/index.html) and its tests call in the browser build, besides
// astrowing_report (runner.cpp): every function here is extern "C" and named in the EXPORTS of
// astrowing_web_target, so that Module.ccall/cwrap reach it. Natively this file is empty.
#ifdef __EMSCRIPTEN__
#include <SDL.h>
#include <emscripten.h>

#include <exception>
#include <string>

#include "platform/core/engine.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"

// Stores a setting as the game does and writes it at once (to settings.json in the data folder, then
// to the browser's storage): Module.ccall('astrowing_store_setting', 'number',
// ['string', 'number', 'number'], ['Som', 1, 0]). isFloat 0 stores an int. Returns 1 when stored.
extern "C" EMSCRIPTEN_KEEPALIVE int astrowing_store_setting(const char* key, double value, int isFloat) {
    try {
        auto& settings = platform::Settings::get();
        if (isFloat)
            settings.setFloat(key, static_cast<float>(value));
        else
            settings.setInt(key, static_cast<int>(value));
        settings.flush();
        return 1;
    } catch (const std::exception& e) {
        platform::log::error(std::string("page: cannot store the setting ") + key + ": " + e.what());
        return 0;
    }
}
// The build index of the scene on screen, -1 before the first: the page puts the matching
// starfield behind the bars round the game's screen. Module.ccall('astrowing_scene', 'number').
extern "C" EMSCRIPTEN_KEEPALIVE int astrowing_scene() {
    if (!platform::Engine::exists()) return -1;
    const auto& loads = platform::Engine::current().sceneLoads();
    return loads.empty() ? -1 : loads.back();
}

// Pauses the game while the page shows something over it (the card that asks to turn the phone
// upright), and resumes it: Module.ccall('astrowing_set_page_paused', null, ['number'], [1]).
// The window takes it as the app going to the background and back, so the frames and the sound
// stop and start as they do when the player switches apps.
extern "C" EMSCRIPTEN_KEEPALIVE void astrowing_set_page_paused(int paused) {
    SDL_Event e{};
    e.type = paused ? SDL_APP_WILLENTERBACKGROUND : SDL_APP_DIDENTERFOREGROUND;
    if (SDL_PushEvent(&e) < 0)
        platform::log::error(std::string("page: cannot pause the game: ") + SDL_GetError());
}
#endif
