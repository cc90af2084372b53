#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "scenes/menu_sprites.h"

namespace aw {

// Paints the game's art and registers it with the texture registry (once per process).
// A sprite of one picture is registered under its name ("playerShip"); one of several frames
// under its name and the frame number ("explosion0", "explosion1", ...). Where the atlas comes in
// two parts (the phone page), the sets of the second are registered when it is in (spritesAllIn).
void registerSprites();
// Whether every sprite is registered. The phone page downloads the sets the menu draws first
// (kMenuSpriteSets) and the rest after them: this asks whether the rest is in and registers it
// the first time it is (and has the world's sprites painted again for the window's pixel scale).
// True at once where the program carries the whole atlas.
bool spritesAllIn();
// Where the menu's first frame may come before the rest of the sprites: a scene other than the
// menu waits for them (the menu plays on meanwhile), and they are registered as soon as they are
// in, asked every frame from the second on. A start in another scene (`firstScene`) takes them at
// once.
void holdScenesForLaterSprites(platform::Engine& engine, int firstScene);

// Where registerSprites finds the atlas: a block that is there from the start and the rest, asked
// for until it gives a block (nothing while on its way). No function: there is no rest, and
// registerSprites registers everything at once; with one, the rest waits for spritesAllIn.
struct SpriteBlocks {
    std::span<const uint8_t> first;
    std::function<std::optional<std::span<const uint8_t>>()> later;
};
// The program's own: the atlas it carries, or the page's two parts.
SpriteBlocks programSpriteBlocks();
// Registers from `blocks` from now on (tests: a rest held back), forgetting every picture
// registered so far; registerSprites then registers afresh.
void useSpriteBlocks(SpriteBlocks blocks);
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
