// What the phone page (tools/web/index.html) and its tests call in the browser build, besides
// astrowing_report (runner.cpp): every function here is extern "C" and named in the EXPORTS of
// astrowing_web_target, so that Module.ccall/cwrap reach it. Natively this file is empty.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>

#include <exception>
#include <string>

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
#endif
