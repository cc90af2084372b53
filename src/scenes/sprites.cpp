#include "scenes/sprites.h"

#include <map>
#include <optional>
#include <set>
#include <utility>

#include "art/art.h"
#include "art/atlas.h"
#include "platform/io/log.h"
#include "state/vocabulary.h"

namespace aw {

namespace {
std::map<std::string, int>& frameCounts() {
    static std::map<std::string, int> counts;
    return counts;
}

// The texture key of a set's frame: the set's name for a single frame, else name0, name1, ...
std::string frameKey(const char* set, size_t frames, size_t frame) {
    return frames == 1 ? std::string(set) : set + std::to_string(frame);
}

// The names of the world's sets (those drawn at the camera's density), filled before any painting
// again begins and only read after.
std::set<std::string>& worldSets() {
    static std::set<std::string> names;
    return names;
}

// Starfields painted before they were asked for (paintStarfieldAhead), each taken by its first draw.
std::map<std::string, platform::Image>& starfieldsAhead() {
    static std::map<std::string, platform::Image> painted;
    return painted;
}

// The world's sprites painted again at `density`, for a window of another pixel scale (on a worker
// thread: painting touches nothing shared), one set a part (`piece`: the set's place among the
// world's sets by name), so that a page without threads paints a set a frame. The interface's
// are not painted at all.
platform::Textures::Painting paintWorld(const std::vector<std::string>& sets, float density, size_t piece) {
    platform::Textures::Painting out;
    if (piece >= sets.size()) return out;
    for (auto& set : art::catalogue(density, [&](const char* name) { return sets[piece] == name; }))
        for (size_t i = 0; i < set.frames.size(); ++i)
            out.emplace_back(frameKey(set.name, set.frames.size(), i), std::move(set.frames[i]));
    return out;
}

// Where the atlas comes from (programSpriteBlocks unless a test gave its own).
SpriteBlocks& spriteBlocks() {
    static SpriteBlocks blocks = programSpriteBlocks();
    return blocks;
}

// The names of the sets registered so far.
std::set<std::string>& carriedSets() {
    static std::set<std::string> names;
    return names;
}

// Whether the rest of the atlas is registered.
bool& laterIn() {
    static bool in = false;
    return in;
}

// Registers the sets of an atlas block (their pixels borrowed where they lie), adding their names
// to `carried`. A damaged block, or one painted for another density, registers nothing.
void registerBlock(std::span<const uint8_t> block, std::set<std::string>& carried) {
    std::optional<art::AtlasView> atlas = art::viewAtlas(block);
    if (!atlas || atlas->worldPixelsPerUnit != art::kScreenPixelsPerUnit) {
        if (!block.empty())
            platform::log::error("a block of the sprite atlas is damaged: its sprites are painted");
        return;
    }
    for (const art::SetView& set : atlas->sets) {
        for (size_t i = 0; i < set.frames.size(); ++i) {
            const art::FrameView& f = set.frames[i];
            platform::Textures::addBorrowed(frameKey(set.name, set.frames.size(), i), f.width, f.height,
                                            reinterpret_cast<const platform::Rgba*>(f.pixels),
                                            set.pixelsPerUnit, {set.edgesBled, set.opaque});
        }
        for (const art::FrameView& copy : set.sizedCopies)
            platform::Textures::addSizedCopy(frameKey(set.name, set.frames.size(), 0), copy.width,
                                             copy.height,
                                             reinterpret_cast<const platform::Rgba*>(copy.pixels));
        frameCounts()[set.name] = static_cast<int>(set.frames.size());
        if (set.pixelsPerUnit == art::kScreenPixelsPerUnit) worldSets().insert(set.name);
        carried.insert(set.name);
    }
}

// Asks every frame whether the rest of the atlas is in, until it is, so that it is registered as
// soon as it comes, whatever the player does meanwhile; from the second frame on: the menu's first
// frame does not wait for the rest's set-up (a slow phone's hundredth of a second).
struct LaterSprites : platform::Behaviour {
    bool firstFrameDone = false;
    void update() override {
        if (!std::exchange(firstFrameDone, true)) return;
        if (spritesAllIn()) platform::engine().destroy(gameObject());
    }
};
}  // namespace

void registerSprites() {
    static bool done = false;
    if (done && platform::Textures::has(art::kStarfields[0].name)) return;
    // The world's sprites at the size the camera draws them on a window of pixel scale 1: from the
    // atlas painted when the game was built (its pixels are copied in when first drawn), and those
    // it does not hold (all where there is none) painted now.
    laterIn() = false;
    std::set<std::string>& carried = carriedSets();
    carried.clear();
    registerBlock(spriteBlocks().first, carried);
    // The starfields it does not hold are painted when first drawn: a scene shows one of them,
    // and a start need not wait for the other (a slow phone's twentieth of a second). One it
    // holds was painted ahead for nothing.
    for (const art::StarfieldSet& field : art::kStarfields) {
        if (carried.count(field.name)) {
            starfieldsAhead().erase(field.name);
            continue;
        }
        platform::Textures::addPainted(
            field.name, art::kStarfieldTile, art::kStarfieldTile,
            [name = std::string(field.name), kind = field.kind] {
                auto ahead = starfieldsAhead().find(name);
                if (ahead == starfieldsAhead().end()) return art::starfield(kind);
                platform::Image painted = std::move(ahead->second);
                starfieldsAhead().erase(ahead);
                return painted;
            },
            art::kPixelsPerUnit);
        frameCounts()[field.name] = 1;
        carried.insert(field.name);
    }
    done = true;
    // The rest of the atlas, where it comes later, is registered once it is asked for and in
    // (spritesAllIn): until then none of its sets is painted here.
    if (!spriteBlocks().later) spritesAllIn();
}

bool spritesAllIn() {
    if (laterIn()) return true;
    std::optional<std::span<const uint8_t>> block;
    try {
        block = spriteBlocks().later ? spriteBlocks().later() : std::span<const uint8_t>();
    } catch (const std::exception& e) {
        platform::log::error(std::string("the sprites that come later: ") + e.what());
        block = std::span<const uint8_t>();  // painted below
    }
    if (!block) return false;
    laterIn() = true;
    std::set<std::string>& carried = carriedSets();
    registerBlock(*block, carried);
    for (auto& set : art::catalogue(art::kScreenPixelsPerUnit,
                                    [&](const char* name) { return carried.count(name) == 0; })) {
        for (size_t i = 0; i < set.frames.size(); ++i)
            platform::Textures::add(frameKey(set.name, set.frames.size(), i), std::move(set.frames[i]),
                                    set.pixelsPerUnit);
        frameCounts()[set.name] = static_cast<int>(set.frames.size());
        if (set.pixelsPerUnit == art::kScreenPixelsPerUnit) worldSets().insert(set.name);
    }
    // A window of another pixel scale (a high-density screen, a larger window) gets them painted
    // again at the size it draws them (once every set is in: the page's first part holds none of
    // the world's).
    std::vector<std::string> sets(worldSets().begin(), worldSets().end());
    const size_t pieces = sets.size();
    platform::Textures::setPainter(
        art::kScreenPixelsPerUnit, pieces,
        [sets = std::move(sets)](float density, size_t piece) { return paintWorld(sets, density, piece); });
    return true;
}

SpriteBlocks programSpriteBlocks() {
    if (!art::atlasComesLater()) return {art::embeddedAtlas(), {}};
    return {art::embeddedAtlas(), art::laterAtlas};
}

void useSpriteBlocks(SpriteBlocks blocks) {
    spriteBlocks() = std::move(blocks);
    laterIn() = false;
    platform::Textures::clear();
}

void holdScenesForLaterSprites(platform::Engine& engine, int firstScene) {
    engine.holdSceneLoads([](int index) { return index == scene::kMenu || spritesAllIn(); });
    // A start in another scene has them at once (the page waits for them before such a start).
    if (firstScene > scene::kMenu && !spritesAllIn())
        platform::log::error("the sprites the first scene draws are not in; it is drawn without them");
    if (spritesAllIn()) return;
    platform::GameObject& o = engine.createObject("LaterSprites");
    o.add<LaterSprites>();
    engine.dontDestroyOnLoad(o);
}

namespace {
// The starfield set of that name whose picture is not waiting yet.
const art::StarfieldSet* starfieldToKeep(const std::string& name) {
    for (const art::StarfieldSet& field : art::kStarfields)
        if (name == field.name && !starfieldsAhead().count(name)) return &field;
    return nullptr;
}
}  // namespace

bool paintStarfieldAhead(const std::string& name) {
    const art::StarfieldSet* field = starfieldToKeep(name);
    if (field) starfieldsAhead().emplace(name, art::starfield(field->kind));
    return field != nullptr;
}

bool keepStarfieldAhead(const std::string& name, platform::Image painted) {
    if (painted.width() != art::kStarfieldTile || painted.height() != art::kStarfieldTile ||
        !starfieldToKeep(name))
        return false;
    starfieldsAhead().emplace(name, std::move(painted));
    return true;
}

platform::Sprite sprite(const std::string& key) {
    return platform::Textures::sprite(key);
}

std::vector<std::string> frameKeys(const std::string& name) {
    std::vector<std::string> keys;
    int n = frameCounts().count(name) ? frameCounts()[name] : 0;
    if (n == 1) return {name};
    for (int i = 0; i < n; ++i) keys.push_back(name + std::to_string(i));
    return keys;
}

}  // namespace aw
