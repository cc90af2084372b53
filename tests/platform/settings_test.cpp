#include <filesystem>
#include <limits>

#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/log.h"
#include "platform/io/settings.h"
#include "support/quiet_log.h"
#include "support/temp_dir.h"

using platform::Input;
using platform::Settings;

namespace {

class SettingsTest : public ::testing::Test {
  protected:
    QuietLog quiet_;  // first, so that the whole fixture is quiet
    SettingsTest() { platform::log::clear(); }
    ~SettingsTest() override { Settings::get().open(dir.file("unused.json")); }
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
    s.flush();
    s.open(path);
    EXPECT_EQ(s.getInt("Som"), 1);
    EXPECT_EQ(s.getFloat("MusicVolume"), 0.3f);
    EXPECT_EQ(s.getFloat("TempoT"), 1.f);
    EXPECT_EQ(s.getInt("TempoT"), 0);  // asked for as the other kind: not stored as an int
    EXPECT_EQ(s.getInt("FX"), -7);
    EXPECT_EQ(s.getInt("never"), 0);
    // Neither a file that does not exist yet nor a missing key is worth a log line.
    EXPECT_TRUE(platform::log::lines().empty());
}

TEST_F(SettingsTest, FailedWriteKeepsTheEarlierFile) {
    Settings& s = Settings::get();
    s.open(path);
    s.setFloat("FXVolume", 0.5f);
    s.flush();
    std::string before = TempDir::read(path);
    // This is the name the store writes to first. A directory in its place makes that step fail
    // before the real file is touched.
    const std::string tmp = path + ".tmp." + std::to_string(::getpid());
    std::filesystem::create_directory(tmp);  // the temporary file cannot be made
    s.setFloat("FXVolume", 0.9f);
    EXPECT_THROW(s.flush(), std::exception);
    EXPECT_EQ(TempDir::read(path), before);
    EXPECT_TRUE(s.pending());  // kept for the next try
    EXPECT_NE(s.lastFailure().find("cannot"), std::string::npos);
    std::filesystem::remove(tmp);
    // No value is set again: the change kept from the failed attempt is what gets written.
    s.flush();
    EXPECT_EQ(s.lastFailure(), "");
    s.open(path);
    EXPECT_EQ(s.getFloat("FXVolume"), 0.9f);
}

TEST_F(SettingsTest, ChangesAreWrittenTogetherAtMostOnceAnInterval) {
    Settings& s = Settings::get();
    s.open(path);
    // The counter carries on from earlier tests, so only differences from this value mean
    // anything.
    uint64_t writes = s.writes();
    for (int i = 0; i < 100; ++i) s.setFloat("Enemy", static_cast<float>(i));  // a hundred kills
    EXPECT_FALSE(std::filesystem::exists(path));
    // One write covers the hundred changes, and the first check finds it due at once.
    EXPECT_TRUE(s.flushIfDue(10.0));
    EXPECT_EQ(s.writes(), writes + 1);
    s.setFloat("Enemy", 200.f);
    EXPECT_FALSE(s.flushIfDue(10.5));  // less than a second since the last write
    // Exactly one second after the write at 10.0 is already enough.
    EXPECT_TRUE(s.flushIfDue(11.0));
    EXPECT_FALSE(s.flushIfDue(20.0));  // nothing pending
    s.setInt("Som", 1);
    // An explicit flush does not wait for the interval.
    s.flush();
    uint64_t after = s.writes();
    s.setInt("Som", 1);  // the same value again is no change
    s.setFloat("Enemy", 200.f);
    EXPECT_FALSE(s.pending());
    s.flush();
    EXPECT_EQ(s.writes(), after);
    s.open(path);
    EXPECT_EQ(s.getFloat("Enemy"), 200.f);
}

TEST_F(SettingsTest, OpeningAnotherFileWritesThePendingChangesFirst) {
    Settings& s = Settings::get();
    s.open(path);
    s.setInt("FX", 0);
    s.open(dir.file("other.json"));
    s.open(path);
    // A missing key reads as 0 too, so only has() can show that the zero was stored.
    EXPECT_TRUE(s.has("FX"));
    EXPECT_EQ(s.getInt("FX"), 0);
}

TEST_F(SettingsTest, ParseKeepsRuledValuesInRangeAndNamesEachReplacement) {
    const double inf = std::numeric_limits<double>::infinity();
    // Each rule gives the key, whether it is a float, the lowest and highest value, and the value
    // used in place of a bad one.
    const std::vector<platform::SettingRule> rules = {
        {"On", false, 0, 1, 1}, {"Level", true, 0, 1, 0.5}, {"Count", true, 0, inf, 0}};
    struct Case {
        const char* text;
        int on;
        float level, count;
        size_t replaced;
    };
    // In the second case 2, 1.5 and -1 are out of range and become 1, 0.5 and 0: three
    // replacements. In the third the kind is wrong for On and Level, since an integer must be
    // plain and a float wrapped, and 1e300 is too large for a float.
    for (const Case& c :
         {Case{R"({"On": 0, "Level": {"float": 0.25}, "Count": {"float": 9}})", 0, 0.25f, 9.f, 0},
          Case{R"({"On": 2, "Level": {"float": 1.5}, "Count": {"float": -1}})", 1, 0.5f, 0.f, 3},
          Case{R"({"On": 1.0, "Level": 1, "Count": {"float": 1e300}})", 1, 0.5f, 0.f, 3},
          Case{R"({"On": [1], "Level": null, "Count": {"float": 3, "x": 1}})", 1, 0.5f, 0.f, 3},
          Case{R"({"Other": 7})", 0, 0.f, 0.f, 0},
          // Keys of another version that are not numbers in range are skipped, the rest kept.
          Case{R"({"On": 0, "newFeature": "x", "Other": 1e300, "Big": 99999999999})", 0, 0.f, 0.f, 3}}) {
        Settings::Parsed p = Settings::parse(c.text, rules);
        EXPECT_EQ(p.replaced.size(), c.replaced) << c.text;
        // A key that is absent reads as zero here, which shows that parse does not fill it in:
        // with just Other present, On is 0 and not its rule's 1. The count check keeps [] from
        // adding the key to the values serialized below.
        auto value = [&](const char* k) { return p.values.count(k) ? p.values[k] : Settings::Value{}; };
        EXPECT_EQ(value("On").i, c.on) << c.text;
        EXPECT_EQ(value("Level").f, c.level) << c.text;
        EXPECT_EQ(value("Count").f, c.count) << c.text;
        // Whatever was read writes and reads back the same.
        EXPECT_EQ(Settings::parse(Settings::serialize(p.values), rules).values, p.values) << c.text;
    }
    // A skipped key is listed as replaced but gets no value, while its neighbour is kept.
    EXPECT_EQ(Settings::parse(R"({"newFeature": "x", "Other": 7})", rules).values.count("newFeature"), 0u);
    EXPECT_EQ(Settings::parse(R"({"newFeature": "x", "Other": 7})", rules).values.at("Other").i, 7);
}

TEST_F(SettingsTest, UnreadableFileIsKeptAsideAndTheStoreStartsEmpty) {
    // The first is not JSON at all; the others are valid JSON but not an object. Each is handled
    // the same way.
    for (const char* junk : {"{not json", "[1, 2]", "\"loud\""}) {
        platform::log::clear();
        TempDir::write(path, junk);
        Settings::get().open(path);
        EXPECT_EQ(Settings::get().getInt("Som"), 0) << junk;
        EXPECT_FALSE(std::filesystem::exists(path)) << junk;
        ASSERT_EQ(platform::log::lines().size(), 1u) << junk;
        EXPECT_NE(platform::log::lines()[0].find("settings.json.bad"), std::string::npos);
    }
    // The first bad file keeps its name. The third text is found under .bad2, so later ones do not
    // pile up under further numbers.
    EXPECT_EQ(TempDir::read(path + ".bad"), "{not json");
    EXPECT_EQ(TempDir::read(path + ".bad2"), "\"loud\"");
}

TEST_F(SettingsTest, AnUnknownKeyThatIsNotANumberCostsNothingElse) {
    platform::log::clear();
    TempDir::write(path, R"({"MusicVolume": {"float": 0.25}, "newFeature": "x", "FX": 0})");
    Settings::get().open(path);
    EXPECT_EQ(Settings::get().getFloat("MusicVolume"), 0.25f);
    EXPECT_EQ(Settings::get().getInt("FX"), 0);
    EXPECT_TRUE(Settings::get().has("FX"));
    // One odd key is logged but does not make the file unreadable, so it is not moved aside.
    EXPECT_TRUE(std::filesystem::exists(path));
    ASSERT_EQ(platform::log::lines().size(), 1u);
    EXPECT_NE(platform::log::lines()[0].find("newFeature"), std::string::npos);
}

// A file no game could have written (a value nested a hundred thousand deep, anywhere in it, or
// a file of megabytes) is refused like any damaged one: kept aside, one short line, the rules'
// fallbacks. Before, the deep value overflowed the stack while its line was built.
TEST_F(SettingsTest, AFileBeyondAnySettingsFileIsKeptAsideWithOneShortLine) {
    const std::vector<platform::SettingRule> rules = {{"Som", false, 0, 1, 1}, {"Level", true, 0, 1, 0.5}};
    const std::string deep = std::string(100000, '[') + std::string(100000, ']');
    const std::string huge =
        R"({"Som": 0,)" + std::string(size_t{2} << 20, ' ') + R"("Level": {"float": 0.25}})";
    for (const std::string& text : {R"({"x": )" + deep + "}", R"({"Som": )" + deep + "}",
                                    R"({"Level": {"float": )" + deep + "}}", huge}) {
        const std::string what = text.substr(0, 20);
        platform::log::clear();
        platform::files::remove(path + ".bad");
        TempDir::write(path, text);
        Settings::get().open(path, rules);
        EXPECT_EQ(Settings::get().getInt("Som"), 1) << what;
        EXPECT_EQ(Settings::get().getFloat("Level"), 0.5f) << what;
        EXPECT_EQ(TempDir::read(path + ".bad").size(), text.size()) << what;
        ASSERT_EQ(platform::log::lines().size(), 1u) << what;
        EXPECT_LT(platform::log::lines()[0].size(), 400u) << what;
        EXPECT_NE(platform::log::lines()[0].find(text == huge ? "larger than" : "nested deeper"),
                  std::string::npos)
            << platform::log::lines()[0];
    }
    // Nesting a settings file may hold is read as before.
    const std::string shallow = R"({"Som": 0, "y": [[[[1]]]], "Level": {"float": 0.25}})";
    EXPECT_EQ(Settings::parse(shallow, rules).values.at("Level").f, 0.25f);
}

// Thousands of keys the game does not know cost neither memory nor time: a few are kept for another
// version of the game, the rest dropped with one line, and the file written next holds what is kept.
TEST_F(SettingsTest, KeysTheGameDoesNotKnowAreKeptOnlyAFew) {
    const std::vector<platform::SettingRule> rules = {{"Som", false, 0, 1, 1}};
    std::string text = "{";
    for (int i = 0; i < 20000; ++i) text += "\"k" + std::to_string(i) + "\": " + std::to_string(i) + ", ";
    text += R"("Som": 0, )";
    for (int i = 0; i < 100; ++i)
        text += "\"odd" + std::to_string(i) + "\": \"" + std::string(5000, 'x') + "\", ";
    text += R"("last": 1})";
    ASSERT_LT(text.size(), size_t{1} << 20);
    TempDir::write(path, text);
    Settings::get().open(path, rules);
    Settings& s = Settings::get();
    EXPECT_EQ(s.getInt("Som"), 0);
    EXPECT_EQ(s.getInt("k0"), 0);  // "k0" sorts first, and is among the ones kept
    EXPECT_LE(s.dump().size(), 1u + 64u);
    EXPECT_GE(s.dump().size(), 2u);
    // Lines: none for the numbers kept, one for the keys dropped.
    ASSERT_EQ(platform::log::lines().size(), 1u);
    EXPECT_NE(platform::log::lines()[0].find("beyond the first 64 dropped"), std::string::npos)
        << platform::log::lines()[0];
    s.setInt("Som", 1);
    s.flush();
    EXPECT_LT(TempDir::read(path).size(), 2000u);
    // Many values told one by one would fill the log: twenty are, then one line for the rest.
    std::string odd = "{";
    for (int i = 0; i < 50; ++i)
        odd += "\"Som" + std::to_string(i) + "\": \"" + std::string(5000, 'y') + "\", ";
    odd += R"("Som": ")" + std::string(3000, '7') + "\"}";
    const Settings::Parsed p = Settings::parse(odd, rules);
    ASSERT_EQ(p.replaced.size(), 21u);
    EXPECT_NE(p.replaced.back().find("31 more"), std::string::npos) << p.replaced.back();
    for (const std::string& line : p.replaced) EXPECT_LT(line.size(), 200u) << line;
}

// A key the file lacks reads as its rule's fallback, not as 0, and is stored with the next change.
TEST_F(SettingsTest, AMissingRuledKeyReadsAsItsFallback) {
    const std::vector<platform::SettingRule> rules = {{"Som", false, 0, 1, 1}, {"Level", true, 0, 1, 0.75}};
    for (const char* text : {static_cast<const char*>(nullptr), "{}", R"({"Other": 3})"}) {
        if (text)
            TempDir::write(path, text);
        else
            platform::files::remove(path);
        Settings& s = Settings::get();
        s.open(path, rules);
        EXPECT_EQ(s.getInt("Som"), 1) << (text ? text : "no file");
        EXPECT_EQ(s.getFloat("Level"), 0.75f) << (text ? text : "no file");
        EXPECT_EQ(TempDir::read(path), text ? text : "") << "rewritten only at the next change";
        s.setInt("Other", 4);
        s.flush();
        s.open(path);  // as stored, without the rules
        EXPECT_EQ(s.getInt("Som"), 1);
        EXPECT_EQ(s.getFloat("Level"), 0.75f);
    }
    EXPECT_TRUE(platform::log::lines().empty());
}

TEST(InputTest, QuickTapWithinOneFrameIsNotLost) {
    Input& in = Input::get();
    in.reset();
    in.press({10.f, 20.f});
    in.release();
    // Press and release both came before this frame. The press shows now and the release waits for
    // the next frame, so the game sees a began and an ended.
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
    // Still the point of the press: the move came while nothing was held.
    EXPECT_EQ(in.pointerPosition(), (platform::Vec2{10.f, 20.f}));
    EXPECT_TRUE(in.backPressed());
    in.beginFrame();
    EXPECT_FALSE(in.backPressed());
    in.reset();
}

}  // namespace
