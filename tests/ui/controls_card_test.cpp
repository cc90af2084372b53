// The controls card of the menu, and the back key on the screens around play.
#include <gtest/gtest.h>

#include "scenes/controls_card.h"
#include "support/game_fixture.h"

using namespace aw;

namespace {

// Three tests load the menu, the game and the game over, and check which screen answers a key. The
// card belongs to a canvas, so it is looked up as that canvas's child, and its state is read from
// its active flags, the focused element, the active scene and the pause status. Keys go in through
// the shared input and show their effect only after frames have run, so checks follow a short run
// of frames.
class ControlsCardTest : public GameTest {
  protected:
    // Down and up are both sent before the frames run, so one call is one whole stroke and nothing
    // stays held for the next.
    void key(platform::Key k) {
        platform::Input::get().key(k, true);
        platform::Input::get().key(k, false);
        framesWithInput(2);
    }
    // Needs the menu scene loaded: the canvas is used without a null check. The game's canvas has
    // a card of the same name.
    platform::GameObject& card() {
        platform::GameObject* menu = engine.find("MenuCanvas");
        return menu->requireChild(controls::kCard);
    }
};

TEST_F(ControlsCardTest, TheMenuSwitchOpensTheCardOfPicturesWhichHoldsTheFocusAndBackClosesIt) {
    engine.loadSceneNow(scene::kMenu);
    framesWithInput(1);
    EXPECT_FALSE(card().activeSelf());
    engine.require(controls::kButton).require<platform::UiButton>().click();
    framesWithInput(1);
    ASSERT_TRUE(card().activeInHierarchy());
    // Pictures, not a wall of text: key caps, the pad and the finger drag all show.
    int caps = 0;
    std::vector<std::string> pictures;
    // A std::function, because the lambda calls itself for the children. It tests each image's own
    // enabled flag, not whether the image's object is active.
    std::function<void(platform::GameObject&)> walk = [&](platform::GameObject& o) {
        if (auto* img = o.get<platform::UiImage>(); img && img->enabled()) {
            if (img->sprite == "keyCap" || img->sprite == "keyCapWide")
                ++caps;
            else if (!img->sprite.empty())
                pictures.push_back(img->sprite);
        }
        for (platform::GameObject* ch : o.transform().children()) walk(*ch);
    };
    walk(card());
    // Four arrows, four letters and four single keys make 12. It is a lower bound, so further caps
    // do not break the test.
    EXPECT_GE(caps, 12);  // the arrows, WASD, Space, Enter, Escape, P at least
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), "gamepadOutline"), pictures.end());
    EXPECT_NE(std::find(pictures.begin(), pictures.end(), "fingerDrag"), pictures.end());

    // Open, the keys reach its BACK only: Tab and the arrows stay on it.
    key(platform::Key::Tab);
    key(platform::Key::Up);
    key(platform::Key::Tab);
    ASSERT_NE(platform::focusedInterfaceElement(), nullptr);
    EXPECT_EQ(platform::focusedInterfaceElement()->gameObject().name(), controls::kBack);
    key(platform::Key::Escape);
    EXPECT_FALSE(card().activeSelf());
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
    // Enter on the focused BACK closes it as well.
    engine.require(controls::kButton).require<platform::UiButton>().click();
    framesWithInput(1);
    key(platform::Key::Enter);
    EXPECT_FALSE(card().activeSelf());
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(ControlsCardTest, OnThePausePanelTheBackKeyClosesTheCardFirstAndThenResumes) {
    enterGame();
    key(platform::Key::P);
    ASSERT_TRUE(Stillmark::status);
    platform::GameObject& game = *engine.find("GameCanvas");
    platform::GameObject& gameCard = game.requireChild(controls::kCard);
    game.requireChild(controls::kButton).require<platform::UiButton>().click();
    framesWithInput(1);
    ASSERT_TRUE(gameCard.activeInHierarchy());
    EXPECT_EQ(platform::focusedInterfaceElement()->gameObject().name(), controls::kBack);
    // One stroke must undo one layer only: the card goes, the pause stays and the focus returns to
    // RESUME. The second Escape then resumes.
    key(platform::Key::Escape);
    EXPECT_FALSE(gameCard.activeSelf());
    EXPECT_TRUE(Stillmark::status) << "the back key that closed the card also resumed";
    EXPECT_EQ(platform::focusedInterfaceElement()->gameObject().name(), name::kResumeButton);
    key(platform::Key::Escape);
    EXPECT_FALSE(Stillmark::status);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(ControlsCardTest, TheBackKeyOnTheGameOverPressesMenu) {
    engine.loadSceneNow(scene::kMenu);
    framesWithInput(1);
    engine.loadSceneNow(scene::kGameOver);
    framesWithInput(1);
    platform::Input::get().pressBack();
    framesWithInput(2);
    EXPECT_EQ(engine.activeScene(), scene::kMenu);
    EXPECT_EQ(engine.errorCount(), 0u);
}

}  // namespace
