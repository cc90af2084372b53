#include <filesystem>

#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "support/temp_dir.h"

using platform::Input;
using platform::Settings;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    SettingsTest() {
        platform::log::setEcho(false);
        platform::log::clear();
    }
    ~SettingsTest() override {
        platform::log::setEcho(true);
        Settings::get().open(dir.file("unused.json"));
    }
    TempDir dir;
    std::string path = dir.file("settings.json");
};

TEST_F(SettingsTest, ValuesSurviveAReopenAndMissingKeysReadZero) {
    Settings& s = Settings::get();
    s.open(path);
    EXPECT_EQ(s.getInt("Som"), 0);
    EXPECT_EQ(s.getFloat("MusicVolume"), 0.f);
    s.setInt("Som", 1);
    s.setFloat("MusicVolume", 0.3f);
    s.setFloat("TempoT", 1.f);  // a whole float stays a float
    s.setInt("FX", -7);
    s.open(path);
    EXPECT_EQ(s.getInt("Som"), 1);
    EXPECT_EQ(s.getFloat("MusicVolume"), 0.3f);
    EXPECT_EQ(s.getFloat("TempoT"), 1.f);
    EXPECT_EQ(s.getInt("TempoT"), 0);  // asked for as the other kind: not stored as an int
    EXPECT_EQ(s.getInt("FX"), -7);
    EXPECT_EQ(s.getInt("never"), 0);
    EXPECT_TRUE(platform::log::lines().empty());
}

TEST_F(SettingsTest, FailedWriteKeepsTheEarlierFile) {
    Settings& s = Settings::get();
    s.open(path);
    s.setFloat("FXVolume", 0.5f);
    std::string before = TempDir::read(path);
    std::filesystem::create_directory(path + ".tmp");  // the temporary file cannot be made
    EXPECT_THROW(s.setFloat("FXVolume", 0.9f), std::exception);
    EXPECT_EQ(TempDir::read(path), before);
    std::filesystem::remove(path + ".tmp");
    s.open(path);
    EXPECT_EQ(s.getFloat("FXVolume"), 0.5f);
}

TEST_F(SettingsTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    for (const char* junk : {"{not json", "[1, 2]", "{\"Som\": \"loud\"}"}) {
        platform::log::clear();
        TempDir::write(path, junk);
        Settings::get().open(path);
        EXPECT_EQ(Settings::get().getInt("Som"), 0) << junk;
        EXPECT_FALSE(std::filesystem::exists(path)) << junk;
        ASSERT_EQ(platform::log::lines().size(), 1u) << junk;
        EXPECT_NE(platform::log::lines()[0].find("settings.json.bad"), std::string::npos);
    }
    EXPECT_EQ(TempDir::read(path + ".bad"), "{not json");
    EXPECT_EQ(TempDir::read(path + ".bad2"), "{\"Som\": \"loud\"}");
}

TEST(InputTest, QuickTapWithinOneFrameIsNotLost) {
    Input& in = Input::get();
    in.reset();
    in.press({10.f, 20.f});
    in.release();
    in.beginFrame();
    EXPECT_TRUE(in.pointerBegan());
    EXPECT_TRUE(in.pointerHeld());
    EXPECT_FALSE(in.pointerEnded());
    in.beginFrame();
    EXPECT_FALSE(in.pointerBegan());
    EXPECT_TRUE(in.pointerEnded());
    EXPECT_FALSE(in.pointerHeld());
    // Moves while up are ignored; the back key lasts one frame.
    in.move({99.f, 99.f});
    in.pressBack();
    in.beginFrame();
    EXPECT_EQ(in.pointerPosition(), (platform::Vec2{10.f, 20.f}));
    EXPECT_TRUE(in.backPressed());
    in.beginFrame();
    EXPECT_FALSE(in.backPressed());
    in.reset();
}

}  // namespace
