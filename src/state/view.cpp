/*
 * Converts the screen's far corner to world coordinates through the main camera.
 */
#include "state/view.h"

#include "platform/input/input.h"
#include "platform/render/render.h"

namespace aw {

platform::Vec2 viewCorner() {
    platform::Camera* cam = platform::Camera::main();
    if (!cam) throw platform::MissingReferenceError("no main camera");
    float w = static_cast<float>(platform::Screen::width());
    float h = static_cast<float>(platform::Screen::height());
    // Pixel (width, height) lies diagonally opposite (0, 0); the resulting z is dropped.
    return cam->screenToWorld({w, h, cam->transform().position().z}).xy();
}

}  // namespace aw
