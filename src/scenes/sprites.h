#pragma once
#include <string>
#include <vector>

#include "platform/render/render.h"

namespace aw {

// Paints the game's art and registers it with the texture registry (once per process).
// A sprite of one picture is registered under its name ("playerShip"); one of several frames
// under its name and the frame number ("explosion0", "explosion1", ...).
void registerSprites();
// Paints the named starfield ("starfieldMenu") now, for its first draw, which takes it (or for
// nothing, when registerSprites finds it in the atlas): a start that waits for something else (a
// page waiting for its files) paints it meanwhile. Returns whether it painted: not for another
// name, nor while one painted ahead still waits.
bool paintStarfieldAhead(const std::string& name);
// Keeps `painted` as the named starfield for its first draw, as paintStarfieldAhead does, when it
// was painted elsewhere (by the page, with the same code). Returns whether it kept it: not for
// another name or a picture of another size, nor while one painted ahead still waits.
bool keepStarfieldAhead(const std::string& name, platform::Image painted);

platform::Sprite sprite(const std::string& key);
// The keys of a sprite's frames, in order.
std::vector<std::string> frameKeys(const std::string& name);

}  // namespace aw
