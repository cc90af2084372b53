// Unit tests of the web build's test setup, with the prefix's GoogleTest under node: the game's
// own tests rely on each of these (exceptions, the environment that CTest sets, the host's files).
#include <SDL.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(WebTestSetup, ExceptionsAreCaught) {
    std::vector<int> lanes(3);
    EXPECT_THROW(lanes.at(3), std::out_of_range);
    try {
        throw std::runtime_error("shield down");
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "shield down");
    }
}

// CTest's ENVIRONMENT reaches getenv(), so SDL picks its dummy drivers and a software renderer
// draws into a window without a browser.
TEST(WebTestSetup, SdlRunsOnDummyDriversFromTheEnvironment) {
    const char* video = std::getenv("SDL_VIDEODRIVER");
    ASSERT_NE(video, nullptr) << "run through ctest, which sets SDL_VIDEODRIVER=dummy";
    ASSERT_STREQ(video, "dummy");
    ASSERT_EQ(SDL_Init(SDL_INIT_VIDEO), 0) << SDL_GetError();
    EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "dummy");

    SDL_Window* window = SDL_CreateWindow("test", 0, 0, 16, 16, 0);
    ASSERT_NE(window, nullptr) << SDL_GetError();
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
    ASSERT_NE(renderer, nullptr) << SDL_GetError();
    SDL_SetRenderDrawColor(renderer, 0x20, 0x80, 0xf0, 0xff);
    SDL_RenderClear(renderer);
    Uint32 pixel = 0;
    SDL_Rect one{5, 5, 1, 1};
    ASSERT_EQ(SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_ARGB8888, &pixel, 4), 0) << SDL_GetError();
    EXPECT_EQ(pixel, 0xff2080f0u);
    SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
    SDL_Quit();
}

// Tests read the repository's files by their host paths.
TEST(WebTestSetup, ReadsHostFiles) {
    std::ifstream source(SMOKE_TEST_SOURCE);
    ASSERT_TRUE(source.good()) << SMOKE_TEST_SOURCE;
    const std::string text((std::istreambuf_iterator<char>(source)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("TEST(WebTestSetup, ReadsHostFiles)"), std::string::npos);
}

}  // namespace
