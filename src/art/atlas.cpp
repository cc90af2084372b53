/*
 * Writes sprite sets into one block of bytes and reads such a block back, either as views into it
 * or as images of their own. The block is a header followed by the sets, each with its name,
 * density, flags, frames and sized copies. Writer and reader follow the same order field by field,
 * so a change to one needs the same change in the other. Unpacking goes through the view, which
 * does the checking, and then copies the pixels.
 */
#include "art/atlas.h"

#include <cstring>

namespace aw::art {

namespace {

constexpr char kMagic[8] = {'A', 'W', 'A', 'T', 'L', 'A', 'S', '2'};
constexpr uint32_t kMostFrames = 1024;
// With both sides held to this, a frame takes at most 8192 * 8192 * 4 = 2^28 bytes, a product that
// still fits a 32-bit size_t.
constexpr uint32_t kLongestSide = 8192;

// Lowest byte first whatever the machine's own order: 0x01020304 is written as 04 03 02 01.
// Reader::u32 puts it together the same way.
void put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void putFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    put32(out, v);
}

// Reads forward through a block; every read checks the room left.
struct Reader {
    std::span<const uint8_t> block;
    size_t at = 0;
    // Once false it stays false and later reads fail too, so a caller may read several values and
    // test once.
    bool ok = true;

    const uint8_t* take(size_t n) {
        // `at` never passes the block's end, so the subtraction cannot wrap, while at + n could
        // for a huge n.
        if (!ok || block.size() - at < n) {
            ok = false;
            return nullptr;
        }
        const uint8_t* p = block.data() + at;
        at += n;
        return p;
    }
    // Gives 0 when the block has run out, which looks like a real value; `ok` tells the two apart.
    uint32_t u32() {
        const uint8_t* p = take(4);
        if (!p) return 0;
        return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    }
    float f32() {
        uint32_t v = u32();
        float f;
        std::memcpy(&f, &v, 4);
        return f;
    }
};

// Eight bytes of size, then four bytes a pixel as they lie in memory: a 3 x 2 frame takes 32. The
// length is a multiple of 4, so what follows stays aligned within the block.
void putFrame(std::vector<uint8_t>& out, const platform::Image& frame) {
    put32(out, static_cast<uint32_t>(frame.width()));
    put32(out, static_cast<uint32_t>(frame.height()));
    auto bytes = reinterpret_cast<const uint8_t*>(frame.data());
    out.insert(out.end(), bytes, bytes + size_t(frame.width()) * size_t(frame.height()) * 4);
}

// A frame's size and pixels; false when they are absurd or cut short.
bool takeFrame(Reader& in, std::vector<FrameView>& into) {
    // The sides are checked before they are multiplied, and `into` grows only when the whole frame
    // is there.
    uint32_t w = in.u32(), h = in.u32();
    if (!in.ok || w == 0 || h == 0 || w > kLongestSide || h > kLongestSide) return false;
    const uint8_t* px = in.take(size_t(w) * size_t(h) * 4);
    if (!px) return false;
    into.push_back({static_cast<int>(w), static_cast<int>(h), px});
    return true;
}

}  // namespace

std::vector<uint8_t> packAtlas(const std::vector<SpriteSet>& sets, float worldPixelsPerUnit,
                               const std::vector<SetExtras>& extras) {
    std::vector<uint8_t> out(std::begin(kMagic), std::end(kMagic));
    put32(out, static_cast<uint32_t>(sets.size()));
    putFloat(out, worldPixelsPerUnit);
    for (const SpriteSet& set : sets) {
        size_t length = std::strlen(set.name);
        put32(out, static_cast<uint32_t>(length));
        out.insert(out.end(), set.name, set.name + length);
        // Writes at least one zero, the name's terminator, then fills up to a multiple of 4.
        // "spark" gets three zeros, "asteroid", already 8 long, gets four.
        do out.push_back(0);
        while (out.size() % 4 != 0);
        putFloat(out, set.pixelsPerUnit);
        const size_t index = static_cast<size_t>(&set - sets.data());
        const SetExtras none;
        // `extras` runs parallel to `sets` and may be shorter; a set beyond its end is written
        // with default extras.
        const SetExtras& extra = index < extras.size() ? extras[index] : none;
        put32(out, (set.opaque ? 1u : 0u) | (extra.edgesBled ? 2u : 0u));
        put32(out, static_cast<uint32_t>(set.frames.size()));
        for (const platform::Image& frame : set.frames) putFrame(out, frame);
        put32(out, static_cast<uint32_t>(extra.sizedCopies.size()));
        for (const platform::Image& copy : extra.sizedCopies) putFrame(out, copy);
    }
    return out;
}

// Copies no pixels or names: the result points into `block`, which must outlive it.
std::optional<AtlasView> viewAtlas(std::span<const uint8_t> block) {
    Reader in{block};
    const uint8_t* magic = in.take(sizeof kMagic);
    if (!magic || std::memcmp(magic, kMagic, sizeof kMagic) != 0) return std::nullopt;
    uint32_t count = in.u32();
    AtlasView atlas;
    atlas.worldPixelsPerUnit = in.f32();
    // Written as !(x > 0) so that NaN is refused along with zero and negative numbers.
    if (!in.ok || count > 4096 || !(atlas.worldPixelsPerUnit > 0.f)) return std::nullopt;
    for (uint32_t s = 0; s < count && in.ok; ++s) {
        uint32_t length = in.u32();
        const uint8_t* name = in.take(length + 1);
        if (!name || name[length] != 0) return std::nullopt;
        while (in.ok && in.at % 4 != 0) in.take(1);
        SetView set;
        set.name = reinterpret_cast<const char*>(name);
        set.pixelsPerUnit = in.f32();
        uint32_t flags = in.u32();
        set.opaque = (flags & 1u) != 0;
        set.edgesBled = (flags & 2u) != 0;
        uint32_t frames = in.u32();
        // A new flag bit needs this limit of 3 raised, or blocks that use it are refused. A set
        // must have a frame, while its sized copies may be none.
        if (!in.ok || flags > 3u || frames == 0 || frames > kMostFrames || !(set.pixelsPerUnit > 0.f))
            return std::nullopt;
        for (uint32_t f = 0; f < frames; ++f)
            if (!takeFrame(in, set.frames)) return std::nullopt;
        uint32_t copies = in.u32();
        if (!in.ok || copies > kMostFrames) return std::nullopt;
        for (uint32_t c = 0; c < copies; ++c)
            if (!takeFrame(in, set.sizedCopies)) return std::nullopt;
        atlas.sets.push_back(std::move(set));
    }
    // Bytes left over after the last set also refuse the block.
    if (!in.ok || in.at != block.size()) return std::nullopt;
    return atlas;
}

// Gives each frame pixels of its own, but the set names still point into `block`, which has to
// stay alive as long as they are used. The sized copies and the edgesBled flag are not carried
// over.
std::optional<Atlas> unpackAtlas(std::span<const uint8_t> block) {
    std::optional<AtlasView> view = viewAtlas(block);
    if (!view) return std::nullopt;
    Atlas atlas;
    atlas.worldPixelsPerUnit = view->worldPixelsPerUnit;
    for (const SetView& v : view->sets) {
        SpriteSet set{v.name, {}, v.opaque, v.pixelsPerUnit};
        for (const FrameView& f : v.frames) {
            platform::Image image(f.width, f.height);
            std::memcpy(image.data(), f.pixels, size_t(f.width) * size_t(f.height) * 4);
            set.frames.push_back(std::move(image));
        }
        atlas.sets.push_back(std::move(set));
    }
    return atlas;
}

}  // namespace aw::art
