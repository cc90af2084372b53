// One frame of many moving sprite objects, each with a trigger collider and a behaviour, as the
// game's enemies and shots are: they fall at different speeds (so contacts begin and end all the
// time), and a third of them spin as the game's asteroids do. The logic and physics of the frame,
// and its drawing to an offscreen 450 x 800 surface with SDL's software renderer, beside a bare
// SDL2 loop drawing the same sprites at the same sizes and rotations. The sprites are the game's
// own, painted at the size the camera draws them.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "allocations.h"
#include "art/art.h"
#include "platform/core/engine.h"
#include "platform/io/log.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"

namespace {

using namespace platform;

// Drifts down and wraps to the top of the view, as the game's falling objects do.
float fieldHalfHeight = 10.f;

struct Drifter : Behaviour {
    float spin = 0.f;  // degrees per second
    void update() override {
        Vec3 p = transform().position();
        if (p.y < -fieldHalfHeight) transform().setPosition({p.x, fieldHalfHeight, p.z});
        if (spin != 0.f) transform().rotate(spin * engine().time().deltaTime());
    }
};

// The game's sprites for the benchmark: ships, rocks and shots.
const char* const kKeys[] = {"bench-ship", "bench-rock", "bench-shot"};

void registerSprites() {
    if (Textures::has(kKeys[0])) return;
    aw::art::PixelDensity density(aw::art::kScreenPixelsPerUnit);
    Textures::add(kKeys[0], aw::art::enemyShip(0), aw::art::kScreenPixelsPerUnit);
    Textures::add(kKeys[1], aw::art::asteroid(0), aw::art::kScreenPixelsPerUnit);
    Textures::add(kKeys[2], aw::art::enemyShot(), aw::art::kScreenPixelsPerUnit);
}

struct Scene {
    Engine engine;
    PhysicsWorld physics{engine};
    Renderer renderer{engine};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;

    explicit Scene(int count, bool drawing) {
        log::setEcho(false);
        engine.addSubsystem(&physics);
        registerSprites();
        engine.place(ObjectDef("Main Camera").tagged("MainCamera").at({0, 0, -10}).with([](GameObject& o) {
            o.add<Camera>();
        }));
        // For logic and physics the objects fill a field whose size grows with their number,
        // so that each meets about as many others at every count (100 of them cover the view);
        // for drawing they all stand in the view.
        fieldHalfHeight = drawing ? 9.5f : 10.f * static_cast<float>(count) / 100.f;
        Random r(7);
        for (int i = 0; i < count; ++i) {
            int kind = i % 3;  // ship, rock (spinning), shot
            GameObject& o = engine.createObject(kKeys[kind]);
            o.transform().setPosition(
                {r.floatRange(-5.f, 5.f), r.floatRange(-fieldHalfHeight, fieldHalfHeight), 0.f});
            o.add<SpriteRenderer>(Textures::sprite(kKeys[kind]));
            auto& body = o.add<Rigidbody2D>();
            body.setVelocity({0.f, kind == 2 ? -r.floatRange(6.f, 9.f) : -r.floatRange(1.f, 4.f)});
            auto& c = o.add<CircleCollider2D>();
            c.setRadius(kind == 2 ? 0.12f : 0.4f);
            c.setTrigger(true);
            auto& d = o.add<Drifter>();
            if (kind == 1) {
                d.spin = r.floatRange(-90.f, 90.f);
                o.transform().setRotation(r.floatRange(0.f, 360.f));
            }
        }
        if (drawing) {
            surface = SDL_CreateRGBSurfaceWithFormat(0, 450, 800, 32, SDL_PIXELFORMAT_ARGB8888);
            sdl = SDL_CreateSoftwareRenderer(surface);
            renderer.setTarget(sdl, surface);
        }
        engine.runFrame(1.0 / 60.0);
    }
    ~Scene() {
        if (sdl) {
            Textures::releaseUploads(sdl);
            SDL_DestroyRenderer(sdl);
        }
        if (surface) SDL_FreeSurface(surface);
    }
};

// Logic and physics: whole frames, without drawing pixels (visibility is still worked out).
void BM_FrameLogicAndPhysics(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), false);
    for (auto _ : state) scene.engine.runFrame(1.0 / 60.0);
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameLogicAndPhysics)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// Drawing the same scene through the engine's renderer.
void BM_FrameDrawing(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    scene.renderer.renderFrame();
    uint64_t before = allocationCount();
    for (auto _ : state) scene.renderer.renderFrame();
    state.counters["allocs/frame"] =
        static_cast<double>(allocationCount() - before) / static_cast<double>(state.iterations());
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameDrawing)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The bare SDL2 loop: the same textures at the same places, sizes and rotations, straight to SDL.
void BM_BareSdlDrawing(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    struct Copy {
        SDL_Texture* texture;
        SDL_FRect dst;
        double angle;
    };
    std::vector<Copy> copies;
    Camera* cam = Camera::main();
    float ppu = cam->pixelsPerUnit();
    for (auto& o : scene.engine.objects()) {
        auto* sr = o->get<SpriteRenderer>();
        if (!sr) continue;
        Vec3 s = cam->worldToScreen(o->transform().position());
        float w = std::round(sr->sprite.size.x * ppu), h = std::round(sr->sprite.size.y * ppu);
        copies.push_back({Textures::texture(scene.sdl, sr->sprite.key),
                          {s.x - w / 2, 800 - s.y - h / 2, w, h},
                          -static_cast<double>(o->transform().rotation())});
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(scene.sdl, 0, 0, 0, 255);
        SDL_RenderClear(scene.sdl);
        for (const Copy& c : copies)
            SDL_RenderCopyExF(scene.sdl, c.texture, nullptr, &c.dst, c.angle, nullptr, SDL_FLIP_NONE);
        SDL_RenderPresent(scene.sdl);
    }
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_BareSdlDrawing)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

}  // namespace
