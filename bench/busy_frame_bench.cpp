// The game's own busiest frame. tools/busy-frame-record plays three minutes with the built-in pilot
// (seed 7) and keeps, from the run's report, how many objects of each template were alive at the
// frame with the most objects (bench/busy_frame.json). The benchmark rebuilds that frame in the game
// scene with the game's real templates (their behaviours, colliders, rotations and animations),
// spread over the view, and measures apart:
//   - logic and physics: whole frames of the game scene, without drawing;
//   - drawing the world to an offscreen 450 x 800 surface with SDL's software renderer, beside a
//     bare SDL2 loop drawing the same pictures at the same places, sizes, rotations and tints;
//   - for the record, drawing the whole frame with the interface over it;
//   - the same fight in the middle of a volley of kills (explosions, each a blast with its shards
//     and sparks, and the sparks of shots landing), and with the laser beam firing: each drawn by
//     the engine and by the bare loop in the same run, alternating frame by frame, with the
//     engine's time a frame, the floor's and their ratio as counters (engine_us, floor_us, x_floor).
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <vector>

#include "allocations.h"
#include "bench_folder.h"
#include "platform/core/engine.h"
#include "platform/core/random.h"
#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "scenes/combat_templates.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace {

using namespace platform;

// The counts of the busiest frame, by template name.
std::map<std::string, int> busiestCounts() {
    std::ifstream in(ASTROWING_BUSY_FRAME);
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    std::map<std::string, int> counts;
    if (j.is_object() && j.contains("roots") && j["roots"].is_object())
        for (auto& [name, n] : j["roots"].items())
            if (n.is_number_integer()) counts[name] = n.get<int>();
    return counts;
}

// The fight's templates by name: what the busiest frame's counts refer to.
std::map<std::string, Template> fightTemplates() {
    const aw::CombatTemplates& c = aw::combatTemplates();
    std::map<std::string, Template> all;
    auto add = [&](const Template& t) {
        if (t) all[t->name] = t;
    };
    for (const Template& t : c.enemies) add(t);
    for (const Template& t : c.asteroids) add(t);
    for (const Template& t : {c.shotPlayer, c.shotDrone, c.shotDroneFollow, c.shotEnemy, c.bonus,
                              c.bonusSparkle, c.healPickup, c.explosion})
        add(t);
    return all;
}

// The game scene, headless, with the busiest frame's fight spread over the view.
struct BusyScene {
    std::filesystem::path dataDir;
    Engine engine;
    UiSystem ui{engine};
    PhysicsWorld physics{engine};
    Renderer renderer{engine};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;
    int fightObjects = 0;
    std::vector<SDL_Texture*> floorTextures;  // made by the bare loop

    // `then` adds to the fight before its first frame (more of it, or what the ship does).
    explicit BusyScene(const std::function<void(BusyScene&)>& then = {}) {
        log::setEcho(false);
        dataDir = benchFolder("busy-frame");
        Screen::setSize(450, 800);
        Input::get().reset();
        files::setDataDir(dataDir.string());
        Settings::get().open((dataDir / "settings.json").string());
        using Status = aw::GameManager::Status;
        Status::hp = Status::dano = Status::highscore = Status::extraLife = Status::bonusScore =
            Status::drones = Status::dronesF = 0;
        Status::x = Status::y = 0.f;
        engine.addSubsystem(&physics);
        aw::makeTemplates({});
        aw::registerScenes(engine);
        engine.seed(7);

        surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_ARGB8888);
        sdl = SDL_CreateSoftwareRenderer(surface);
        renderer.setTarget(sdl, surface);

        engine.loadSceneNow(aw::scene::kMenu);
        engine.runFrame(1.0 / 60.0);
        engine.loadScene(aw::scene::kGame);
        frames(2);

        // The fight, at seeded places in the view: enemies and rocks over the upper part, shots
        // anywhere, each turned as the game spawns it (the ship's bullets and the enemies' shots
        // are pictures lying across, turned by 90 degrees one way or the other).
        const std::map<std::string, float> turned{{aw::templ::kShotPlayer, 90.f},
                                                  {aw::templ::kShotEnemy, -90.f}};
        Random r(11);
        std::map<std::string, Template> templates = fightTemplates();
        for (auto& [name, count] : busiestCounts()) {
            auto t = templates.find(name);
            if (t == templates.end()) continue;
            bool shot = name.rfind("Shot", 0) == 0;
            for (int i = 0; i < count; ++i) {
                Vec3 at{r.floatRange(-5.f, 5.f), shot ? r.floatRange(-8.f, 9.f) : r.floatRange(-2.f, 9.f),
                        0.f};
                auto turn = turned.find(name);
                engine.spawn(t->second, at, turn == turned.end() ? 0.f : turn->second);
                ++fightObjects;
            }
        }
        if (then) then(*this);
        frames(1);
    }
    ~BusyScene() {
        for (SDL_Texture* t : floorTextures) SDL_DestroyTexture(t);
        Textures::releaseUploads(sdl);
        SDL_DestroyRenderer(sdl);
        SDL_FreeSurface(surface);
        Settings::get().flush();
        std::filesystem::remove_all(dataDir);
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            Input::get().beginFrame();
            engine.runFrame(1.0 / 60.0);
        }
    }
};

void BM_BusyFrameLogicAndPhysics(benchmark::State& state) {
    std::optional<BusyScene> scene(std::in_place);
    int sinceBuilt = 0;
    for (auto _ : state) {
        // A second of play, then the busiest frame again.
        if (++sinceBuilt > 60) {
            state.PauseTiming();
            scene.reset();
            scene.emplace();
            sinceBuilt = 0;
            state.ResumeTiming();
        }
        scene->frames(1);
    }
    state.counters["objects"] = static_cast<double>(scene->engine.objectCount());
    state.counters["fight"] = scene->fightObjects;
}
BENCHMARK(BM_BusyFrameLogicAndPhysics)->Unit(benchmark::kMicrosecond);

// What the engine's renderer draws of the world, as the bare loop draws it.
struct Copy {
    SDL_Texture* texture;
    SDL_FRect dst;
    double angle;
    SDL_RendererFlip flip;
    SDL_Color tint;
};

Uint8 channel(float v) {
    return static_cast<Uint8>(std::clamp(v, 0.f, 1.f) * 255.f + 0.5f);
}

// The picture of `key` resampled to w x h pixels, the way a bare SDL2 program would make it.
SDL_Texture* resampled(BusyScene& scene, const std::string& key, int w, int h) {
    const Image* image = Textures::image(key);
    SDL_Surface* src =
        SDL_CreateRGBSurfaceWithFormatFrom(const_cast<Rgba*>(image->data()), image->width(), image->height(),
                                           32, image->width() * 4, SDL_PIXELFORMAT_RGBA32);
    SDL_Surface* dst = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    SDL_SoftStretchLinear(src, nullptr, dst, nullptr);
    SDL_Texture* tex = SDL_CreateTextureFromSurface(scene.sdl, dst);
    // An opaque picture is copied without blending, as a bare program would draw its backdrop.
    SDL_SetTextureBlendMode(tex, Textures::opaque(key) ? SDL_BLENDMODE_NONE : SDL_BLENDMODE_BLEND);
    SDL_FreeSurface(src);
    SDL_FreeSurface(dst);
    scene.floorTextures.push_back(tex);
    return tex;
}

std::vector<Copy> worldCopies(BusyScene& scene) {
    std::vector<Copy> copies;
    Camera* cam = Camera::main();
    float ppu = cam->pixelsPerUnit();
    Vec3 c = cam->transform().position();
    auto pixels = [&](Vec2 w) { return SDL_FPoint{(w.x - c.x) * ppu + 225.f, 400.f - (w.y - c.y) * ppu}; };
    struct Item {
        int order;
        uint64_t serial;
        Copy copy;
    };
    std::vector<Item> items;
    for (const auto& o : scene.engine.objects()) {
        for (const auto& comp : o->components()) {
            if (auto* q = dynamic_cast<BackgroundQuad*>(comp.get()); q && q->isVisible()) {
                // The backdrop: whole copies of its picture over the view, as the engine draws
                // it, the picture resampled once to the size of a copy, as the engine does.
                Bounds b = q->bounds();
                SDL_FPoint lo = pixels(b.min()), hi = pixels(b.max());
                float cw = (hi.x - lo.x) / q->tiling.x, ch = (lo.y - hi.y) / q->tiling.y;
                SDL_Texture* tex = resampled(scene, q->texture, static_cast<int>(std::lround(cw)),
                                             static_cast<int>(std::lround(ch)));
                float u0 = q->textureOffset.x - std::floor(q->textureOffset.x);
                float v0 = q->textureOffset.y - std::floor(q->textureOffset.y);
                for (int j = 0; static_cast<float>(j) - u0 < q->tiling.x; ++j)
                    for (int k = 0; static_cast<float>(k) - v0 < q->tiling.y; ++k) {
                        float left = std::round(lo.x + (static_cast<float>(j) - u0) * cw);
                        float right = std::round(lo.x + (static_cast<float>(j + 1) - u0) * cw);
                        float bottom = std::round(lo.y - (static_cast<float>(k) - v0) * ch);
                        float top = std::round(lo.y - (static_cast<float>(k + 1) - v0) * ch);
                        items.push_back({q->sortingOrder,
                                         q->creationOrder(),
                                         {tex,
                                          {left, top, right - left, bottom - top},
                                          0.0,
                                          SDL_FLIP_NONE,
                                          {255, 255, 255, 255}}});
                    }
            }
            auto* sr = dynamic_cast<SpriteRenderer*>(comp.get());
            if (!sr || !sr->isVisible()) continue;
            const Transform& t = o->transform();
            Vec3 s = t.lossyScale();
            // Sizes within a thousandth of a whole pixel are whole pixels, as the engine takes them.
            auto snap = [](float v) {
                float r = std::round(v);
                return std::fabs(v - r) < 1e-3f ? r : v;
            };
            float w = snap(sr->sprite.size.x * std::fabs(s.x) * ppu);
            float h = snap(sr->sprite.size.y * std::fabs(s.y) * ppu);
            SDL_FPoint centre = pixels(t.position().xy());
            int flip = SDL_FLIP_NONE;
            if (sr->flipX != (s.x < 0.f)) flip |= SDL_FLIP_HORIZONTAL;
            if (sr->flipY != (s.y < 0.f)) flip |= SDL_FLIP_VERTICAL;
            items.push_back(
                {sr->sortingOrder,
                 sr->creationOrder(),
                 {Textures::texture(scene.sdl, sr->sprite.key),
                  {centre.x - w / 2, centre.y - h / 2, w, h},
                  -static_cast<double>(t.rotation()),
                  static_cast<SDL_RendererFlip>(flip),
                  {channel(sr->color.r), channel(sr->color.g), channel(sr->color.b), channel(sr->color.a)}}});
        }
    }
    std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) {
        return a.order != b.order ? a.order < b.order : a.serial < b.serial;
    });
    for (const Item& i : items) copies.push_back(i.copy);
    return copies;
}

void BM_BusyFrameDrawing(benchmark::State& state) {
    BusyScene scene;
    scene.renderer.renderFrame();
    uint64_t before = allocationCount();
    for (auto _ : state) scene.renderer.renderFrame();
    state.counters["allocs/frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
    state.counters["sprites"] = static_cast<double>(worldCopies(scene).size());
}
BENCHMARK(BM_BusyFrameDrawing)->Unit(benchmark::kMicrosecond);

// The bare loop's frame: the copies, as a bare SDL2 program draws them.
void bareFrame(BusyScene& scene, const std::vector<Copy>& copies) {
    SDL_SetRenderDrawColor(scene.sdl, 0, 0, 0, 255);
    SDL_RenderClear(scene.sdl);
    SDL_SetRenderDrawBlendMode(scene.sdl, SDL_BLENDMODE_BLEND);
    for (const Copy& c : copies) {
        SDL_SetTextureColorMod(c.texture, c.tint.r, c.tint.g, c.tint.b);
        SDL_SetTextureAlphaMod(c.texture, c.tint.a);
        SDL_RenderCopyExF(scene.sdl, c.texture, nullptr, &c.dst, c.angle, nullptr, c.flip);
    }
    SDL_RenderPresent(scene.sdl);
}

void BM_BusyFrameBareSdlDrawing(benchmark::State& state) {
    BusyScene scene;
    scene.renderer.renderFrame();  // the same textures, uploaded
    std::vector<Copy> copies = worldCopies(scene);
    for (auto _ : state) bareFrame(scene, copies);
    state.counters["sprites"] = static_cast<double>(copies.size());
}
BENCHMARK(BM_BusyFrameBareSdlDrawing)->Unit(benchmark::kMicrosecond);

// The engine's drawing of `scene` and the bare loop's drawing of the same copies, one after the
// other in every iteration, each timed apart: the counters give both and their ratio. To look at
// the frame measured: ASTROWING_FIGHT_FRAME_PNG=PREFIX writes PREFIX-`name`.png.
void drawBesideTheFloor(benchmark::State& state, BusyScene& scene, const std::string& name) {
    using Clock = std::chrono::steady_clock;
    scene.renderer.renderFrame();  // the textures uploaded for both
    if (const char* prefix = std::getenv("ASTROWING_FIGHT_FRAME_PNG"))
        scene.renderer.captureNow(std::string(prefix) + "-" + name + ".png");
    const std::vector<Copy> copies = worldCopies(scene);
    Clock::duration engineTime{}, floorTime{};
    const uint64_t before = allocationCount();
    uint64_t floorAllocations = 0;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        scene.renderer.renderFrame();
        const auto t1 = Clock::now();
        const uint64_t counted = allocationCount();
        bareFrame(scene, copies);
        floorAllocations += allocationCount() - counted;
        engineTime += t1 - t0;
        floorTime += Clock::now() - t1;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / static_cast<double>(state.iterations());
    };
    state.counters["sprites"] = static_cast<double>(copies.size());
    state.counters["engine_us"] = us(engineTime);
    state.counters["floor_us"] = us(floorTime);
    state.counters["x_floor"] = us(engineTime) / us(floorTime);
    state.counters["allocs/frame"] = static_cast<double>(allocationCount() - before - floorAllocations) /
                                     static_cast<double>(state.iterations());
}

// A volley of kills over the busiest fight: eight blasts of the game's usual sizes at seeded places,
// a sixth of a second into their fire (the shards and sparks flying out), and the sparks of eight
// shots landing.
void BM_ExplosionsFrameDrawing(benchmark::State& state) {
    BusyScene scene([](BusyScene& s) {
        const aw::CombatTemplates& c = aw::combatTemplates();
        Random r(13);
        for (int i = 0; i < 8; ++i) {
            const Vec3 at{r.floatRange(-4.5f, 4.5f), r.floatRange(-2.f, 9.f), 0.f};
            GameObject& boom = s.engine.spawn(c.explosion, at, r.floatRange(0.f, 360.f));
            const float scale = r.floatRange(0.8f, 1.6f);
            boom.transform().setLocalScale({scale, scale, 1.f});
            s.engine.spawn(c.spark, {r.floatRange(-4.5f, 4.5f), r.floatRange(-2.f, 9.f), 0.f}, 0.f);
        }
    });
    scene.frames(9);
    drawBesideTheFloor(state, scene, "explosions");
}
BENCHMARK(BM_ExplosionsFrameDrawing)->Unit(benchmark::kMicrosecond);

// The busiest fight with the ship's laser beam firing through it.
void BM_LaserFrameDrawing(benchmark::State& state) {
    BusyScene scene([](BusyScene&) { aw::UIManager::instance->Special(); });
    scene.frames(3);  // the beam's pieces spawned and laid out
    drawBesideTheFloor(state, scene, "laser");
    state.counters["laser"] = aw::UIManager::instance->laser ? 1 : 0;
}
BENCHMARK(BM_LaserFrameDrawing)->Unit(benchmark::kMicrosecond);

void BM_BusyFrameDrawingWithInterface(benchmark::State& state) {
    BusyScene scene;
    setRotatedSpriteDrawer(
        [](SDL_Renderer* r, const std::string& key, SDL_Rect dst, Color tint, float fill, float rotation) {
            drawTextureSprite(r, Textures::texture(r, key), dst, tint, fill, rotation);
        });
    scene.renderer.addOverlayDrawer([](SDL_Renderer* r) { drawInterface(r); });
    scene.renderer.renderFrame();
    // To look at the frame measured: ASTROWING_BUSY_FRAME_PNG=FILE.
    if (const char* png = std::getenv("ASTROWING_BUSY_FRAME_PNG")) scene.renderer.captureNow(png);
    for (auto _ : state) scene.renderer.renderFrame();
}
BENCHMARK(BM_BusyFrameDrawingWithInterface)->Unit(benchmark::kMicrosecond);

}  // namespace
