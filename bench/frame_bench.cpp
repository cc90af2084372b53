// One frame of many moving sprite objects, each with a trigger collider and a behaviour:
// the logic and physics of the frame, and its drawing to an offscreen 450 x 800 surface with
// SDL's software renderer, beside a bare SDL2 loop drawing the same sprites.
#include <SDL.h>
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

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
    float spin = 0.f;
    void update() override {
        Vec3 p = transform().position();
        if (p.y < -fieldHalfHeight) transform().setPosition({p.x, fieldHalfHeight, p.z});
        spin += engine().time().deltaTime();
    }
};

struct Scene {
    Engine engine;
    PhysicsWorld physics{engine};
    Renderer renderer{engine};
    SDL_Surface* surface = nullptr;
    SDL_Renderer* sdl = nullptr;

    explicit Scene(int count, bool drawing) {
        log::setEcho(false);
        engine.addSubsystem(&physics);
        if (!Textures::has("bench-rock"))
            Textures::add("bench-rock", aw::art::asteroid(0), aw::art::kPixelsPerUnit);
        engine.place(ObjectDef("Main Camera").tagged("MainCamera").at({0, 0, -10}).with([](GameObject& o) {
            o.add<Camera>();
        }));
        Sprite rock = Textures::sprite("bench-rock");
        // For logic and physics the objects fill a field whose size grows with their number,
        // so that each meets about as many others at every count (100 of them cover the view);
        // for drawing they all stand in the view.
        fieldHalfHeight = drawing ? 9.5f : 10.f * static_cast<float>(count) / 100.f;
        Random r(7);
        for (int i = 0; i < count; ++i) {
            GameObject& o = engine.createObject("rock");
            o.transform().setPosition(
                {r.floatRange(-5.f, 5.f), r.floatRange(-fieldHalfHeight, fieldHalfHeight), 0.f});
            o.add<SpriteRenderer>(rock);
            auto& body = o.add<Rigidbody2D>();
            body.setVelocity({0.f, -2.f});
            auto& c = o.add<CircleCollider2D>();
            c.setRadius(0.4f);
            c.setTrigger(true);
            o.add<Drifter>();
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
    for (auto _ : state) scene.renderer.renderFrame();
    state.SetComplexityN(state.range(0));
}
BENCHMARK(BM_FrameDrawing)
    ->Arg(100)
    ->Arg(500)
    ->Arg(2000)
    ->Complexity(benchmark::oN)
    ->Unit(benchmark::kMicrosecond);

// The bare SDL2 loop: the same texture at the same places, straight to SDL.
void BM_BareSdlDrawing(benchmark::State& state) {
    Scene scene(static_cast<int>(state.range(0)), true);
    SDL_Texture* tex = Textures::texture(scene.sdl, "bench-rock");
    std::vector<SDL_Rect> rects;
    Camera* cam = Camera::main();
    Sprite rock = Textures::sprite("bench-rock");
    for (auto& o : scene.engine.objects()) {
        if (!o->get<SpriteRenderer>()) continue;
        Vec3 s = cam->worldToScreen(o->transform().position());
        float w = rock.size.x * cam->pixelsPerUnit(), h = rock.size.y * cam->pixelsPerUnit();
        rects.push_back({static_cast<int>(std::lround(s.x - w / 2)),
                         static_cast<int>(std::lround(800 - s.y - h / 2)), static_cast<int>(std::lround(w)),
                         static_cast<int>(std::lround(h))});
    }
    for (auto _ : state) {
        SDL_SetRenderDrawColor(scene.sdl, 0, 0, 0, 255);
        SDL_RenderClear(scene.sdl);
        for (const SDL_Rect& r : rects)
            SDL_RenderCopyEx(scene.sdl, tex, nullptr, &r, 0.0, nullptr, SDL_FLIP_NONE);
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
