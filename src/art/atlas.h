#pragma once
// The game's sprites as one block of bytes: painted once when the game is built and kept inside the
// program, so that starting it paints nothing. The block holds every sprite set of the catalogue,
// its frames' pixels as they were painted, the density they were painted at and the world density
// of the whole.
//
// Beside a set's frames the block may carry copies of its first frame already resampled to the
// size a software renderer draws it at (the backdrops), and whether the clear edges of its frames
// were bled already (as an upload would bleed them), so that the start does neither.
//
// Layout (little-endian): "AWATLAS2", u32 set count, f32 world pixels per unit; then per set:
// u32 name length, the name, NUL and padding to 4 bytes, f32 pixels per unit, u32 flags (1: opaque,
// 2: edges bled), u32 frame count, and per frame u32 width, u32 height and width * height RGBA
// pixels; then u32 sized-copy count and per copy the same as a frame.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "art/art.h"

namespace aw::art {

// What the block carries for a set beyond its frames (by the set's index).
struct SetExtras {
    bool edgesBled = false;
    std::vector<platform::Image> sizedCopies;
};
std::vector<uint8_t> packAtlas(const std::vector<SpriteSet>& sets, float worldPixelsPerUnit,
                               const std::vector<SetExtras>& extras = {});

struct Atlas {
    float worldPixelsPerUnit = 0.f;
    std::vector<SpriteSet> sets;  // the names point into the block unpacked
};
// The sets of a block; nothing when the block is damaged or truncated. The block must outlive the
// names of the sets returned.
std::optional<Atlas> unpackAtlas(std::span<const uint8_t> block);

// The frames as they lie in a block, without copying their pixels: the views point into the block.
struct FrameView {
    int width = 0, height = 0;
    const uint8_t* pixels = nullptr;  // RGBA rows, the top row first
};
struct SetView {
    const char* name = "";
    float pixelsPerUnit = 0.f;
    bool opaque = false;
    bool edgesBled = false;
    std::vector<FrameView> frames;
    std::vector<FrameView> sizedCopies;
};
struct AtlasView {
    float worldPixelsPerUnit = 0.f;
    std::vector<SetView> sets;
};
// Nothing when the block is damaged or truncated.
std::optional<AtlasView> viewAtlas(std::span<const uint8_t> block);

// The block built into the program: the whole atlas natively; in the browser build the part the
// page downloads first (the sets the menu draws), which the page hands over into the program's
// memory; empty where the build has none (the unit tests under node).
std::span<const uint8_t> embeddedAtlas();
// The rest of the atlas where it comes after the first part (the page's second download): nothing
// while it is on its way, then its block (empty where there is none). Always an empty block where
// the program carries the whole atlas.
std::optional<std::span<const uint8_t>> laterAtlas();
// Whether the atlas comes in two parts: the page has a rest for laterAtlas, in or on its way.
bool atlasComesLater();

}  // namespace aw::art
