#include "scenes/sprites.h"

#include <gtest/gtest.h>

#include <cstring>

#include "art/art.h"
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

}  // namespace
