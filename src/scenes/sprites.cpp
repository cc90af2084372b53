#include "scenes/sprites.h"

#include <map>

#include "art/art.h"

namespace aw {

namespace {
std::map<std::string, int>& frameCounts() {
    static std::map<std::string, int> counts;
    return counts;
}
}  // namespace

void registerSprites() {
    static bool done = false;
    if (done && platform::Textures::has("playerShip")) return;
    // The world's sprites at the size the camera draws them on a window of pixel scale 1.
    for (const auto& set : art::catalogue(art::kScreenPixelsPerUnit)) {
        if (set.frames.size() == 1) {
            platform::Textures::add(set.name, set.frames[0], set.pixelsPerUnit);
        } else {
            for (size_t i = 0; i < set.frames.size(); ++i)
                platform::Textures::add(set.name + std::to_string(i), set.frames[i], set.pixelsPerUnit);
        }
        frameCounts()[set.name] = static_cast<int>(set.frames.size());
    }
    done = true;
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
