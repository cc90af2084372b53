#include "platform/render/render.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

#include "platform/input/input.h"
#include "platform/io/log.h"
#include "platform/render/drawing_internal.h"

namespace platform {

using drawing::channel;
using drawing::drawables;

namespace {

Renderer* currentRenderer = nullptr;

// Destroyed (or on an object that is destroyed) this frame: freed at the end of the frame and not
// drawn any more.
bool goingAway(const Component& c) {
    if (c.destroyed()) return true;
    for (const GameObject* o = &c.gameObject(); o; o = o->transform().parent())
        if (o->destroyRequested()) return true;
    return false;
}

bool overlaps(const Bounds& b, const Rect& view) {
    Vec2 lo = b.min(), hi = b.max();
    return hi.x >= view.x && lo.x <= view.x + view.w && hi.y >= view.y && lo.y <= view.y + view.h;
}

bool seenBy(const Drawable& d, const Rect& view) {
    return d.isActiveAndEnabled() && !goingAway(d) && d.hasContent() && overlaps(d.bounds(), view);
}

}  // namespace

// ---- Renderer --------------------------------------------------------------------------------

Renderer::Renderer(Engine& engine) : engine_(engine) {
    engine_.addSubsystem(this);
    currentRenderer = this;
}

Renderer::~Renderer() {
    engine_.removeSubsystem(this);
    if (currentRenderer == this) currentRenderer = nullptr;
}

Renderer* Renderer::current() {
    return currentRenderer;
}

void Renderer::setTarget(SDL_Renderer* target, SDL_Surface* frame) {
    target_ = target;
    frame_ = target ? frame : nullptr;
}

int Renderer::addOverlayDrawer(std::function<void(SDL_Renderer*)> draw,
                               std::function<void(SDL_Renderer*)> prepare) {
    overlays_.push_back({nextOverlayId_, std::move(draw), std::move(prepare)});
    return nextOverlayId_++;
}

void Renderer::removeOverlayDrawer(int id) {
    overlays_.erase(
        std::remove_if(overlays_.begin(), overlays_.end(), [&](const Overlay& o) { return o.id == id; }),
        overlays_.end());
}

void Renderer::draw() {
    if (frameTimes_.size() < 60) {
        frameTimes_.push_back(engine_.time().unscaledDeltaTime());
    } else {
        frameTimes_[frameTimeCursor_] = engine_.time().unscaledDeltaTime();
        frameTimeCursor_ = (frameTimeCursor_ + 1) % frameTimes_.size();
    }
    updateVisibility();
    Textures::setPixelScale(pixelScale());

    drew_ = false;
    bool due = everyFrame_ || requested_ || !captures_.empty();
    requested_ = false;
    if (!due) return;
    if (!target_) {
        for (auto& path : captures_) log::error("screenshot " + path + ": nothing is drawn in this run");
        failedCaptures_ += captures_.size();
        captures_.clear();
        return;
    }
    if (!captures_.empty()) {
        std::vector<std::string> paths = std::move(captures_);
        captures_.clear();
        if (!renderAndCapture(paths)) ++failedCaptures_;
    } else {
        renderFrame();
    }
    drew_ = true;
    ++framesDrawn_;
}

float Renderer::pixelScale() const {
    if (!target_ || frame_) return 1.f;
    int outW = 0, outH = 0, logicalW = 0, logicalH = 0;
    if (SDL_GetRendererOutputSize(target_, &outW, &outH) != 0) return 1.f;
    SDL_RenderGetLogicalSize(target_, &logicalW, &logicalH);
    if (logicalW <= 0 || logicalH <= 0) logicalW = Screen::width(), logicalH = Screen::height();
    if (logicalW <= 0 || logicalH <= 0 || outW <= 0 || outH <= 0) return 1.f;
    // Letterboxed: the logical screen is scaled by the smaller of the two ratios.
    return std::min(static_cast<float>(outW) / static_cast<float>(logicalW),
                    static_cast<float>(outH) / static_cast<float>(logicalH));
}

void Renderer::updateVisibility() {
    Camera* camera = Camera::main();
    if (!camera) return;  // without a camera nothing changes: a scene being swapped sees no exits
    Rect view = camera->viewRect();
    std::vector<Ref<GameObject>> left;
    for (Drawable* d : drawables()) {
        if (!d->isActiveAndEnabled() && !d->visible_) continue;  // never attached, or long hidden
        bool gone = goingAway(*d);
        bool now = !gone && seenBy(*d, view);
        if (d->visible_ && !now && !gone) left.emplace_back(&d->gameObject());
        d->visible_ = now;
    }
    // The hooks run after the pass: they may move, spawn or destroy things.
    for (auto& ref : left) {
        GameObject* obj = ref.get();
        if (!obj) continue;
        for (Behaviour* b : obj->getAll<Behaviour>())
            if (b->isActiveAndEnabled() && !b->destroyed())
                engine_.guard(b, "onBecameInvisible", [&] { b->onBecameInvisible(); });
    }
}

void Renderer::renderFrame() {
    if (!target_) return;
    for (size_t i = 0; i < overlays_.size(); ++i)
        if (overlays_[i].prepare)
            engine_.guard(nullptr, "overlay preparer", [&] { overlays_[i].prepare(target_); });
    Camera* camera = Camera::main();
    std::vector<const Drawable*>& shown = shown_;
    shown.clear();
    if (camera) {
        Rect view = camera->viewRect();
        // The lists keep their room from frame to frame: drawing allocates nothing once warm.
        for (const Drawable* d : drawables())
            if (seenBy(*d, view)) shown.push_back(d);
        // Creation serials are unique, so the order is total and a plain sort keeps it stable.
        std::sort(shown.begin(), shown.end(), [](const Drawable* a, const Drawable* b) {
            return a->sortingOrder != b->sortingOrder ? a->sortingOrder < b->sortingOrder
                                                      : a->serial_ < b->serial_;
        });
    }
    // Under a backdrop that paints the whole view, the camera's background would not show.
    const bool covered = camera && !shown.empty() && shown.front()->covers(camera->viewRect());
    const auto* backdrop = covered ? dynamic_cast<const BackgroundQuad*>(shown.front()) : nullptr;
    Color bg = camera ? camera->backgroundColor : Color{0.f, 0.f, 0.f, 1.f};
    int logicalW = 0, logicalH = 0;
    SDL_RenderGetLogicalSize(target_, &logicalW, &logicalH);
    if (logicalW > 0) {
        // Clear bars round the letterboxed screen, the camera's background inside it, which is
        // opaque: filled without blending. Under a backdrop, the bars show it as the screen does;
        // otherwise they stay clear (black in a window; in the phone page the page's backdrop
        // shows through them).
        if (SDL_SetRenderDrawColor(target_, 0, 0, 0, 0) != 0 || SDL_RenderClear(target_) != 0 ||
            (!covered &&
             (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_NONE) != 0 ||
              SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255) != 0 ||
              SDL_RenderFillRect(target_, nullptr) != 0)))
            sdlFailed("clearing the frame");
    } else if (SDL_SetRenderDrawColor(target_, channel(bg.r), channel(bg.g), channel(bg.b), 255) != 0 ||
               SDL_RenderClear(target_) != 0) {
        sdlFailed("clearing the frame");
    }
    if (backdrop) drawing::fillBars(target_, *camera, *backdrop);
    if (SDL_SetRenderDrawBlendMode(target_, SDL_BLENDMODE_BLEND) != 0)
        sdlFailed("SDL_SetRenderDrawBlendMode");
    if (camera)
        for (const Drawable* d : shown) d->render(target_, *camera);

    drawingOverlays_ = overlays_;  // a drawer may add or remove drawers
    for (auto& o : drawingOverlays_) engine_.guard(nullptr, "overlay drawer", [&] { o.draw(target_); });
    if (stats_) drawStats();
}

}  // namespace platform
