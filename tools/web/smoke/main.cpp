// Smoke program for Astrowing's web build: proves that the WebAssembly prefix made by
// tools/web/build-deps.sh links and works. It touches every library the game links (SDL2,
// SDL2_image, SDL2_ttf, SDL2_mixer, Box2D, nlohmann_json, CLI11), runs a C++20 coroutine, throws
// and catches exceptions, prints its findings as one JSON line and exits 0 only if all hold.
//
// Under node (smoke.sh) there is no Web Audio: fake-audio.js stands in for the browser's audio
// context, so SDL2's Web Audio driver opens and the mixer's output can be pulled and measured.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <SDL_ttf.h>
#include <box2d/box2d.h>
#include <emscripten.h>

#include <CLI/CLI.hpp>
#include <cmath>
#include <cstdint>
#include <exception>
#include <iostream>
#include <nlohmann/json.hpp>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

// The coroutine header: libc++ 13 (emscripten 3.1.6) only has <experimental/coroutine>.
#if __has_include(<coroutine>)
#include <coroutine>
namespace coro = std;
#else
#include <experimental/coroutine>
namespace coro = std::experimental;
#endif

namespace {

using nlohmann::json;

// A generator of enemy wave sizes; an exception thrown in its body reaches the caller.
class Waves {
  public:
    struct promise_type {
        int value = 0;
        std::exception_ptr error;
        Waves get_return_object() { return Waves(coro::coroutine_handle<promise_type>::from_promise(*this)); }
        coro::suspend_always initial_suspend() noexcept { return {}; }
        coro::suspend_always final_suspend() noexcept { return {}; }
        coro::suspend_always yield_value(int v) {
            value = v;
            return {};
        }
        void return_void() {}
        void unhandled_exception() { error = std::current_exception(); }
    };

    explicit Waves(coro::coroutine_handle<promise_type> h) : handle_(h) {}
    Waves(Waves&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    Waves(const Waves&) = delete;
    Waves& operator=(const Waves&) = delete;
    ~Waves() {
        if (handle_) handle_.destroy();
    }

    // Resumes the generator; false once it has finished. Rethrows what its body threw.
    bool next() {
        handle_.resume();
        if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
        return !handle_.done();
    }
    int value() const { return handle_.promise().value; }

  private:
    coro::coroutine_handle<promise_type> handle_;
};

Waves waves(int count) {
    for (int i = 1; i <= count; ++i) co_yield i* i;
    throw std::runtime_error("no more waves");
}

struct Checks {
    json report = json::object();
    bool ok = true;
    void expect(const std::string& name, bool pass, json detail) {
        report[name] = {{"ok", pass}, {"detail", std::move(detail)}};
        ok = ok && pass;
    }
};

void check_coroutine_and_exceptions(Checks& checks) {
    int sum = 0;
    std::string caught;
    try {
        Waves w = waves(5);
        while (w.next()) sum += w.value();
    } catch (const std::runtime_error& e) {
        caught = e.what();
    }
    checks.expect("coroutine", sum == 55 && caught == "no more waves", {{"sum", sum}, {"caught", caught}});

    std::string parse_error;
    try {
        (void)json::parse(R"({"wave": )");
    } catch (const json::parse_error& e) {
        parse_error = std::to_string(e.id);
    }
    checks.expect("json_exception", parse_error == "101", parse_error);
}

void check_box2d(Checks& checks) {
    b2World world(b2Vec2(0.0f, -10.0f));
    b2BodyDef ground_def;
    ground_def.position.Set(0.0f, -0.5f);
    b2PolygonShape ground_box;
    ground_box.SetAsBox(10.0f, 0.5f);
    world.CreateBody(&ground_def)->CreateFixture(&ground_box, 0.0f);

    b2BodyDef crate_def;
    crate_def.type = b2_dynamicBody;
    crate_def.position.Set(0.0f, 4.0f);
    b2Body* crate = world.CreateBody(&crate_def);
    b2PolygonShape crate_box;
    crate_box.SetAsBox(0.5f, 0.5f);
    crate->CreateFixture(&crate_box, 1.0f);

    for (int i = 0; i < 180; ++i) world.Step(1.0f / 60.0f, 8, 3);
    // The crate falls and comes to rest on the ground: its centre half a metre above it.
    const float y = crate->GetPosition().y;
    checks.expect("box2d", std::fabs(y - 0.5f) < 0.05f, y);
}

void check_ttf(Checks& checks, const std::string& font_path, const std::string& text) {
    TTF_Font* font = TTF_OpenFont(font_path.c_str(), 24);
    if (font == nullptr) {
        checks.expect("ttf", false, TTF_GetError());
        return;
    }
    SDL_Surface* rendered = TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{255, 255, 255, 255});
    int inked = 0, width = 0, height = 0;
    if (rendered != nullptr) {
        SDL_Surface* argb = SDL_ConvertSurfaceFormat(rendered, SDL_PIXELFORMAT_ARGB8888, 0);
        width = argb->w;
        height = argb->h;
        for (int y = 0; y < argb->h; ++y) {
            const auto* row =
                reinterpret_cast<const Uint32*>(static_cast<const Uint8*>(argb->pixels) + y * argb->pitch);
            for (int x = 0; x < argb->w; ++x) inked += (row[x] >> 24) > 128 ? 1 : 0;
        }
        SDL_FreeSurface(argb);
        SDL_FreeSurface(rendered);
    }
    TTF_CloseFont(font);
    checks.expect("ttf", width > 0 && height > 0 && inked > 0,
                  {{"width", width}, {"height", height}, {"inked_pixels", inked}});
}

void check_image(Checks& checks) {
    const int flags = IMG_Init(IMG_INIT_PNG | IMG_INIT_JPG);
    SDL_Surface* original = SDL_CreateRGBSurfaceWithFormat(0, 8, 8, 32, SDL_PIXELFORMAT_ABGR8888);
    auto* pixels = static_cast<Uint32*>(original->pixels);
    for (int i = 0; i < 64; ++i) pixels[i] = 0xff000000u | static_cast<Uint32>(i * 0x030507);

    // Encode to PNG in memory and decode it again: the pixels must come back unchanged.
    std::vector<Uint8> buffer(64 * 1024);
    SDL_RWops* out = SDL_RWFromMem(buffer.data(), static_cast<int>(buffer.size()));
    const int saved = IMG_SavePNG_RW(original, out, 0);
    const Sint64 size = SDL_RWtell(out);
    SDL_RWclose(out);
    SDL_Surface* loaded = IMG_Load_RW(SDL_RWFromConstMem(buffer.data(), static_cast<int>(size)), 1);
    int mismatches = -1;
    if (saved == 0 && loaded != nullptr) {
        SDL_Surface* same = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_ABGR8888, 0);
        mismatches = 0;
        for (int i = 0; i < 64; ++i) mismatches += static_cast<Uint32*>(same->pixels)[i] != pixels[i] ? 1 : 0;
        SDL_FreeSurface(same);
    }
    if (loaded != nullptr) SDL_FreeSurface(loaded);
    SDL_FreeSurface(original);
    const bool both = (flags & (IMG_INIT_PNG | IMG_INIT_JPG)) == (IMG_INIT_PNG | IMG_INIT_JPG);
    checks.expect("image", both && mismatches == 0,
                  {{"png_bytes", size}, {"mismatches", mismatches}, {"png_and_jpg", both}});
}

// A mono 16-bit WAV of a 440 Hz tone, built in memory.
std::vector<Uint8> tone_wav(int rate, int samples) {
    std::vector<Uint8> wav;
    auto u32 = [&wav](Uint32 v) {
        for (int i = 0; i < 4; ++i) wav.push_back(static_cast<Uint8>(v >> (8 * i)));
    };
    auto u16 = [&wav](Uint16 v) {
        wav.push_back(static_cast<Uint8>(v));
        wav.push_back(static_cast<Uint8>(v >> 8));
    };
    const Uint32 data_bytes = static_cast<Uint32>(samples) * 2;
    wav.insert(wav.end(), {'R', 'I', 'F', 'F'});
    u32(36 + data_bytes);
    wav.insert(wav.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    u32(16);
    u16(1);  // PCM
    u16(1);  // mono
    u32(static_cast<Uint32>(rate));
    u32(static_cast<Uint32>(rate) * 2);
    u16(2);
    u16(16);
    wav.insert(wav.end(), {'d', 'a', 't', 'a'});
    u32(data_bytes);
    for (int i = 0; i < samples; ++i) {
        const double s = std::sin(2.0 * 3.14159265358979 * 440.0 * i / rate);
        u16(static_cast<Uint16>(static_cast<Sint16>(s * 20000.0)));
    }
    return wav;
}

void check_mixer(Checks& checks) {
    // The mixer is built with WAV only (the game synthesises its sounds): no decoder to start.
    const int wanted = 0;
    const int inited = Mix_Init(wanted);
    if (Mix_OpenAudio(44100, AUDIO_F32SYS, 2, 1024) != 0) {
        checks.expect("mixer", false, Mix_GetError());
        return;
    }
    json decoders = json::array();
    for (int i = 0; i < Mix_GetNumMusicDecoders(); ++i) decoders.push_back(Mix_GetMusicDecoder(i));
    const bool all_decoders = Mix_HasMusicDecoder("WAVE");

    const std::vector<Uint8> wav = tone_wav(22050, 22050 / 4);
    Mix_Chunk* chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(wav.data(), static_cast<int>(wav.size())), 1);
    const int channel = chunk != nullptr ? Mix_PlayChannel(-1, chunk, 0) : -1;
    // Under node, pull one buffer through the stand-in audio context: SDL2's Web Audio driver
    // calls the mixer through dynCall and copies its output into the browser's buffers.
    // clang-format off
    const double peak = EM_ASM_DOUBLE({
        var fake = globalThis.astrowingFakeAudio;
        if (!fake || !fake.processor) return -1;
        return fake.pull();
    });
    const bool resume_hooked = EM_ASM_INT({
        var fake = globalThis.astrowingFakeAudio;
        return fake ? (fake.listeners.indexOf('touchstart') >= 0 ? 1 : 0) : 1;
    });
    // clang-format on
    const bool pass = inited == wanted && all_decoders && chunk != nullptr && channel >= 0 &&
                      (peak < 0 || peak > 0.1) && resume_hooked;
    checks.expect("mixer", pass,
                  {{"decoders", decoders},
                   {"chunk_bytes", chunk != nullptr ? chunk->alen : 0},
                   {"peak", peak},
                   {"resume_on_touch", resume_hooked}});
    if (chunk != nullptr) {
        Mix_HaltChannel(-1);
        Mix_FreeChunk(chunk);
    }
    Mix_CloseAudio();
    Mix_Quit();
}

void check_web_runtime(Checks& checks) {
    // -lidbfs.js and -sFORCE_FILESYSTEM: the JavaScript file system and IndexedDB back end for
    // saves are in the program.
    // clang-format off
    const bool idbfs = EM_ASM_INT({ return (typeof FS == 'object' && typeof IDBFS == 'object') ? 1 : 0; });
    // clang-format on
    checks.expect("idbfs", idbfs, idbfs);
}

}  // namespace

int main(int argc, char** argv) {
    CLI::App app{"Astrowing web smoke program"};
    std::string font_path = "/assets/font.ttf";
    std::string text = "ASTROWING";
    app.add_option("--font", font_path, "TrueType font to render with");
    app.add_option("--text", text, "Text to render");
    CLI11_PARSE(app, argc, argv);

    Checks checks;
    // CLI11 reports bad input by throwing.
    {
        CLI::App probe;
        int number = 0;
        probe.add_option("--number", number);
        std::string error;
        try {
            probe.parse("--number seven", false);
        } catch (const CLI::ParseError& e) {
            error = e.get_name();
        }
        checks.expect("cli11", error == "ConversionError", {{"error", error}, {"text", text}});
    }
    check_coroutine_and_exceptions(checks);
    check_box2d(checks);

    if (SDL_Init(SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        checks.expect("sdl", false, SDL_GetError());
    } else {
        SDL_version linked;
        SDL_GetVersion(&linked);
        checks.expect("sdl", true,
                      std::to_string(linked.major) + "." + std::to_string(linked.minor) + "." +
                          std::to_string(linked.patch));
        if (TTF_Init() == 0) {
            check_ttf(checks, font_path, text);
            TTF_Quit();
        } else {
            checks.expect("ttf", false, TTF_GetError());
        }
        check_image(checks);
        check_mixer(checks);
        IMG_Quit();
        SDL_Quit();
    }
    check_web_runtime(checks);

    checks.report["result"] = checks.ok ? "pass" : "FAIL";
    std::cout << checks.report.dump() << std::endl;
    return checks.ok ? 0 : 1;
}
