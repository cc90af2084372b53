// The game fixture's own end: what it still writes then cannot end the test program.
#include "support/game_fixture.h"

#include <gtest/gtest-spi.h>

#include <filesystem>
#include <memory>

namespace {

// A game fixture made and ended within a test, so that its end can be watched.
class EndedGame : public GameTest {
  public:
    void TestBody() override {}
    const std::filesystem::path& folder() const { return dir.path; }
};

void endWithItsFolderGone() {
    auto game = std::make_unique<EndedGame>();
    platform::Settings::get().setInt("Som", 0);  // a change still to be written at the end
    std::filesystem::remove_all(game->folder());
    game.reset();
}

TEST(GameFixtureEnd, ASettingsWriteThatFailsAtTheEndFailsTheTestAndTheProgramGoesOn) {
    EXPECT_NONFATAL_FAILURE(endWithItsFolderGone(), "the test's settings could not be written");
}

}  // namespace
