#include "ads/advert_card.h"

#include <SDL.h>
#include <SDL_image.h>

#include "platform/input/input.h"
#include "state/vocabulary.h"
#include "support/engine_fixture.h"
#include "support/software_surface.h"
#include "support/temp_dir.h"

using namespace platform;

namespace {

using AdvertCardTest = EngineTest;

// The in-house service answers the game's two placements and shows the game's card: the ship
// at the card's middle, over the dark backdrop.
TEST_F(AdvertCardTest, TheHouseServiceShowsTheShipInTheGamesPlacements) {
    Screen::setSize(450, 800);
    Input::get().reset();
    HouseAdverts ads(engine, aw::advertCard());
    EXPECT_TRUE(ads.isReady(aw::placement::kVideo));
    EXPECT_TRUE(ads.isReady(aw::placement::kRewardedVideo));
    EXPECT_FALSE(ads.isReady("banner"));

    SoftwareSurface out;
    ASSERT_TRUE(out.ready()) << SDL_GetError();
    ads.show(aw::placement::kRewardedVideo, [](AdResult) {});
    frames(2);
    ads.drawOverlay(out.renderer);
    SDL_RenderPresent(out.renderer);
    // The card is 378 x 522 pixels, centred; the ship stands a little above its middle, 49
    // pixels from its centre to its nose. Below the cockpit its hull is a pale grey-blue that
    // the card's own gradients never reach.
    float cw = 378.f, ch = cw * 1.38f;
    int shipY = static_cast<int>((800.f - ch) * 0.5f + ch * 0.47f);
    auto hull = out.pixel(225, shipY + 17);
    EXPECT_GT(hull[0] + hull[1] + hull[2], 450) << hull[0] << " " << hull[1] << " " << hull[2];
    TempDir dir;
    EXPECT_EQ(IMG_SavePNG(out.surface, dir.file("card.png").c_str()), 0) << SDL_GetError();
    Input::get().reset();
}

}  // namespace
