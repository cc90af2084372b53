// A long unattended run restarts the game scene again and again (--restart-after-game-over): each
// restart leaves behind nothing of the run before it.
#include <algorithm>
#include <vector>

#include "support/game_fixture.h"

namespace {

using GameRestartTest = GameTest;

TEST_F(GameRestartTest, AHundredRestartsOfTheGameSceneHoldNoMoreThanTheFirstOnes) {
    enterGame();
    std::vector<size_t> objects, routines;  // two frames into each restart
    for (int i = 0; i < 100; ++i) {
        engine.loadScene(aw::scene::kGame);
        frames(2);
        objects.push_back(engine.objectCount());
        routines.push_back(engine.routineCount());
        frames(58);  // a second of play: shots, spawns and their routines
    }
    // The scene builds the same objects each time; a spawn routine may or may not be waiting.
    EXPECT_EQ(std::count(objects.begin(), objects.end(), objects[0]), 100) << objects.back();
    const size_t mostAtFirst = *std::max_element(routines.begin(), routines.begin() + 10);
    EXPECT_LE(*std::max_element(routines.begin() + 10, routines.end()), mostAtFirst);
}

}  // namespace
