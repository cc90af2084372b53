// The orthographic camera of the world.
#include <algorithm>
#include <vector>

#include "platform/input/input.h"
#include "platform/render/render.h"

namespace platform {

namespace {

// Non-owning pointers in creation order; a function-local static, so the list exists by the time
// the first camera registers.
std::vector<Camera*>& cameras() {
    static std::vector<Camera*> all;
    return all;
}

}  // namespace

Camera::Camera() {
    cameras().push_back(this);
}

Camera::~Camera() {
    auto& all = cameras();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
}

// Creation order breaks ties: the first usable tagged camera, else the first usable one, else
// null.
Camera* Camera::main() {
    // Asked several times a frame: a walk over the cameras, allocating nothing.
    auto usable = [](const Camera* c) { return c->isActiveAndEnabled() && !c->destroyed(); };
    for (Camera* c : cameras())
        if (usable(c) && c->gameObject().compareTag("MainCamera")) return c;
    for (Camera* c : cameras())
        if (usable(c)) return c;
    return nullptr;
}

float Camera::pixelsPerUnit() const {
    // The screen's height spans twice orthographicSize: 1080 pixels at size 5 give 108 per unit.
    // The lower bound prevents a division by zero.
    return static_cast<float>(Screen::height()) / (2.f * std::max(orthographicSize, 1e-6f));
}

// Inverse of worldToScreen: y grows upwards here, and s.z is the distance from the camera along z.
Vec3 Camera::screenToWorld(Vec3 s) const {
    Vec3 c = transform().position();
    float ppu = pixelsPerUnit();
    return {c.x + (s.x - Screen::width() * .5f) / ppu, c.y + (s.y - Screen::height() * .5f) / ppu, c.z + s.z};
}

Vec3 Camera::worldToScreen(Vec3 w) const {
    Vec3 c = transform().position();
    float ppu = pixelsPerUnit();
    return {(w.x - c.x) * ppu + Screen::width() * .5f, (w.y - c.y) * ppu + Screen::height() * .5f, w.z - c.z};
}

Rect Camera::viewRect() const {
    Vec3 c = transform().position();
    float halfH = orthographicSize;
    // At size 5 on a 1920 x 1080 screen halfW is about 8.89.
    float halfW = halfH * static_cast<float>(Screen::width()) / static_cast<float>(Screen::height());
    return {c.x - halfW, c.y - halfH, 2.f * halfW, 2.f * halfH};
}

}  // namespace platform
