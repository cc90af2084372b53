#include "scenes/sprites.h"

#include <map>
#include <optional>
#include <set>

#include "art/art.h"
#include "art/atlas.h"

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
}  // namespace

void registerSprites() {
    static bool done = false;
    if (done && platform::Textures::has("playerShip")) return;
    // The world's sprites at the size the camera draws them on a window of pixel scale 1: from the
    // atlas painted when the game was built (its pixels are copied in when first drawn), and those
    // it does not hold (all where there is none) painted now.
    std::set<std::string> carried;
    std::optional<art::AtlasView> atlas = art::viewAtlas(art::embeddedAtlas());
    if (atlas && atlas->worldPixelsPerUnit == art::kScreenPixelsPerUnit) {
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
    for (auto& set : art::catalogue(art::kScreenPixelsPerUnit,
                                    [&](const char* name) { return carried.count(name) == 0; })) {
        for (size_t i = 0; i < set.frames.size(); ++i)
            platform::Textures::add(frameKey(set.name, set.frames.size(), i), std::move(set.frames[i]),
                                    set.pixelsPerUnit);
        frameCounts()[set.name] = static_cast<int>(set.frames.size());
        if (set.pixelsPerUnit == art::kScreenPixelsPerUnit) worldSets().insert(set.name);
    }
    // A window of another pixel scale (a high-density screen, a larger window) gets them painted
    // again at the size it draws them.
    std::vector<std::string> sets(worldSets().begin(), worldSets().end());
    const size_t pieces = sets.size();
    platform::Textures::setPainter(
        art::kScreenPixelsPerUnit, pieces,
        [sets = std::move(sets)](float density, size_t piece) { return paintWorld(sets, density, piece); });
    done = true;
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
