#include "scenes/sprites.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>

#include "art/art.h"
#include "art/atlas.h"
#include "platform/render/render.h"

namespace {

using platform::Textures;

// Two pictures of the same size hold the same pixels.
bool samePixels(const platform::Image& a, const platform::Image& b) {
    return a.width() == b.width() && a.height() == b.height() &&
           std::memcmp(a.data(), b.data(), sizeof(platform::Rgba) * a.width() * a.height()) == 0;
}

// A start paints the first scene's starfield while it waits; what the scene then draws is the
// same picture, and none is left waiting: the first draw took it, or the atlas held the starfield.
TEST(StarfieldAheadTest, AStarfieldPaintedAheadIsWhatItsFirstDrawShowsAndNoneIsLeftWaiting) {
    Textures::clear();  // the sprites registered afresh below, no starfield drawn yet
    EXPECT_FALSE(aw::paintStarfieldAhead("playerShip"));  // not a starfield
    ASSERT_TRUE(aw::paintStarfieldAhead("starfieldGame"));
    EXPECT_FALSE(aw::paintStarfieldAhead("starfieldGame"));  // one waits already

    aw::registerSprites();
    const platform::Image* drawn = Textures::image("starfieldGame");
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(samePixels(*drawn, aw::art::starfield(aw::art::Backdrop::Game)));
    EXPECT_TRUE(aw::paintStarfieldAhead("starfieldGame"));  // the one ahead is gone: painted again

    // The next registering and drawing take this one too (identical), and leave none waiting.
    Textures::clear();
    aw::registerSprites();
    drawn = Textures::image("starfieldGame");
    ASSERT_NE(drawn, nullptr);
    EXPECT_TRUE(samePixels(*drawn, aw::art::starfield(aw::art::Backdrop::Game)));
    EXPECT_TRUE(aw::paintStarfieldAhead("starfieldGame"));
    Textures::clear();
    aw::registerSprites();
    Textures::image("starfieldGame");
}

// A starfield painted elsewhere (the phone page paints the first scene's) is kept as one painted
// ahead: only under a starfield's name, at the tile's size, one at a time; the first draw shows
// it (unless the atlas holds the starfield) and takes it.
TEST(StarfieldAheadTest, AStarfieldPaintedElsewhereIsWhatItsFirstDrawShows) {
    Textures::clear();
    const int side = aw::art::kStarfieldTile;
    const platform::Image marked(side, side, platform::hexRgb(0x123456));  // unlike any starfield
    EXPECT_FALSE(aw::keepStarfieldAhead("playerShip", marked));
    EXPECT_FALSE(aw::keepStarfieldAhead("starfieldMenu", platform::Image(side / 2, side)));
    ASSERT_TRUE(aw::keepStarfieldAhead("starfieldMenu", marked));
    EXPECT_FALSE(aw::keepStarfieldAhead("starfieldMenu", marked));  // one waits already
    EXPECT_FALSE(aw::paintStarfieldAhead("starfieldMenu"));

    aw::registerSprites();
    const platform::Image* drawn = Textures::image("starfieldMenu");
    ASSERT_NE(drawn, nullptr);
    std::optional<aw::art::AtlasView> atlas = aw::art::viewAtlas(aw::art::embeddedAtlas());
    bool inAtlas = atlas && atlas->worldPixelsPerUnit == aw::art::kScreenPixelsPerUnit &&
                   std::any_of(atlas->sets.begin(), atlas->sets.end(), [](const aw::art::SetView& set) {
                       return std::strcmp(set.name, "starfieldMenu") == 0;
                   });
    EXPECT_TRUE(samePixels(*drawn, inAtlas ? aw::art::starfield(aw::art::Backdrop::Menu) : marked));
    EXPECT_TRUE(aw::paintStarfieldAhead("starfieldMenu"));  // the kept one is gone
    Textures::clear();
    aw::registerSprites();
    Textures::image("starfieldMenu");
}

}  // namespace
