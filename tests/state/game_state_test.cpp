#include <optional>

#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/save_file.h"
#include "state/stored_settings.h"
#include "state/vocabulary.h"
#include "support/class_state.h"
#include "support/engine_fixture.h"
#include "support/quiet_log.h"
#include "support/save_on_disk.h"
#include "support/temp_dir.h"

using namespace aw;
using platform::Engine;
using Status = GameManager::Status;

namespace {

// The ten stored settings hold their first-start values.
void expectFirstStartSettings() {
    auto& s = platform::Settings::get();
    EXPECT_EQ(s.getInt("Som"), 1);
    EXPECT_EQ(s.getInt("FX"), 1);
    EXPECT_EQ(s.getFloat("MusicVolume"), 0.75f);
    EXPECT_EQ(s.getFloat("FXVolume"), 0.75f);
    for (const char* k : {"Score", "TempoT", "TempoJ", "Enemy", "Status"}) {
        EXPECT_TRUE(s.has(k)) << k;
        EXPECT_EQ(s.getFloat(k), 0.f) << k;
    }
    EXPECT_TRUE(s.has("Shake"));
    EXPECT_EQ(s.getInt("Shake"), 1);
}

// Whole application starts in one data folder, each with its own engine.
class StartupTest : public ::testing::Test, protected FreshClassState {
  protected:
    QuietLog quiet_;  // first, so that the whole fixture is quiet
    StartupTest() {
        platform::log::clear();
        platform::files::setDataDir(dir.path.string());
    }
    ~StartupTest() override { platform::Settings::get().flush(); }

    // Starts the application (menu scene first) and runs `frames` frames.
    void start(bool reset, int frames = 2) {
        resetClassWideState();  // as a new program has it
        openStoredSettings(platform::files::path("settings.json"));
        Engine e;
        makeTemplates(GameOptions{reset});
        registerScenes(e);
        e.loadSceneNow(scene::kMenu);
        for (int i = 0; i < frames; ++i) e.runFrame(1.0 / 60.0);
        errors = e.errorCount();
    }
    std::string save() const { return dir.file("save.dat"); }

    TempDir dir;
    uint64_t errors = 0;
};

TEST_F(StartupTest, FirstStartWritesTheNewSaveAndTheSettingsDefaults) {
    start(false);
    EXPECT_EQ(errors, 0u);
    std::string bytes = TempDir::read(save());
    ASSERT_EQ(bytes.size(), 274u);
    EXPECT_EQ(bytes, saveBytes({1, 1, 0, 1, 1, 1, 1, 0.f, 0.f}));
    expectFirstStartSettings();
}

// The screen-shake switch follows the rules of the sound switches: written at a first start and by
// a reset, kept by a later start, and read as on (its default) when out of range, of the wrong
// type or in a damaged file. A settings file from before the switch existed shakes too.
TEST_F(StartupTest, TheShakeSwitchIsStoredLikeTheSoundSwitches) {
    start(false);
    platform::Settings::get().flush();
    EXPECT_NE(TempDir::read(dir.file("settings.json")).find("\"Shake\": 1"), std::string::npos);
    platform::Settings::get().setInt("Shake", 0);
    start(false);
    platform::Settings::get().open(dir.file("settings.json"));  // as stored on disk
    EXPECT_EQ(platform::Settings::get().getInt("Shake"), 0);
    start(true);
    EXPECT_EQ(platform::Settings::get().getInt("Shake"), 1);
    EXPECT_TRUE(shakeOn());
    for (const char* text :
         {R"({"Shake": 2})", R"({"Shake": -1})", R"({"Shake": 0.5})", R"({"Shake": "off"})", "{not json"}) {
        TempDir::write(dir.file("settings.json"), text);
        openStoredSettings(dir.file("settings.json"));
        EXPECT_EQ(platform::Settings::get().getInt("Shake"), 1) << text;
        EXPECT_TRUE(shakeOn()) << text;
    }
    TempDir::write(dir.file("settings.json"), R"({"Som": 0, "Shake": 0})");
    openStoredSettings(dir.file("settings.json"));
    EXPECT_FALSE(shakeOn());
    TempDir::write(dir.file("settings.json"), R"({"Som": 0})");
    openStoredSettings(dir.file("settings.json"));
    EXPECT_TRUE(shakeOn());
}

TEST_F(StartupTest, LaterStartLeavesSaveAndSettingsAlone) {
    start(false);
    platform::Settings::get().setFloat("MusicVolume", 0.3f);
    platform::Settings::get().setFloat("TempoT", 0.5f);
    SavedStatus custom{4, 2, 77, 1, 1, 1, 1, 0.f, 0.f};
    TempDir::write(save(), saveBytes(custom));
    start(false);
    EXPECT_EQ(TempDir::read(save()), saveBytes(custom));
    platform::Settings::get().open(dir.file("settings.json"));  // as stored on disk
    EXPECT_EQ(platform::Settings::get().getFloat("MusicVolume"), 0.3f);
    EXPECT_EQ(platform::Settings::get().getFloat("TempoT"), 0.5f);
}

TEST_F(StartupTest, ResetSwitchMakesANewSaveWithTenThousandPoints) {
    TempDir::write(save(), saveBytes({9, 9, 5, 1, 1, 1, 1, 0.f, 0.f}));
    start(true);
    EXPECT_EQ(TempDir::read(save()), saveBytes({1, 1, 10000, 1, 1, 1, 1, 0.f, 0.f}));
}

TEST_F(StartupTest, UnreadableSaveIsKeptAsideAndReplacedByANewOne) {
    TempDir::write(save(), "not a save");
    start(false);
    EXPECT_EQ(TempDir::read(save()), saveBytes({1, 1, 0, 1, 1, 1, 1, 0.f, 0.f}));
    EXPECT_EQ(TempDir::read(save() + ".bad"), "not a save");
    ASSERT_EQ(platform::log::lines().size(), 1u);
    EXPECT_NE(platform::log::lines()[0].find("save.dat.bad"), std::string::npos);
    // A second bad file never overwrites the first one kept aside.
    TempDir::write(save(), std::string(100, 'x'));
    start(false);
    EXPECT_EQ(TempDir::read(save() + ".bad"), "not a save");
    EXPECT_EQ(TempDir::read(save() + ".bad1"), std::string(100, 'x'));
}

TEST_F(StartupTest, DamagedSaveIsReplacedButTheStoredSettingsStay) {
    start(false);
    platform::Settings::get().setInt("Som", 0);
    platform::Settings::get().setFloat("FXVolume", 0.2f);
    platform::Settings::get().setFloat("Enemy", 41.f);
    platform::Settings::get().flush();
    const std::string settingsBefore = TempDir::read(dir.file("settings.json"));
    TempDir::write(save(), "not a save");
    start(false);
    EXPECT_EQ(TempDir::read(save()), saveBytes({1, 1, 0, 1, 1, 1, 1, 0.f, 0.f}));
    EXPECT_EQ(TempDir::read(dir.file("settings.json")), settingsBefore);
    EXPECT_EQ(platform::Settings::get().getInt("Som"), 0);
    EXPECT_EQ(platform::Settings::get().getFloat("Enemy"), 41.f);
}

TEST_F(StartupTest, SaveWithValuesTheGameNeverWritesIsKeptAsideAndReplaced) {
    for (SavedStatus odd :
         {SavedStatus{0, 1, 0, 1, 1, 1, 1, 0.f, 0.f}, SavedStatus{1, 1, -50, 1, 1, 1, 1, 0.f, 0.f},
          SavedStatus{3, 2, 10, 1, 7, 1, 1, 0.f, 0.f}}) {
        platform::files::remove(save() + ".bad");
        TempDir::write(save(), saveBytes(odd));
        start(false);
        EXPECT_EQ(TempDir::read(save()), saveBytes({1, 1, 0, 1, 1, 1, 1, 0.f, 0.f}));
        EXPECT_EQ(TempDir::read(save() + ".bad"), saveBytes(odd));
    }
}

TEST_F(StartupTest, DamagedSettingsStartFromTheFirstStartValues) {
    start(false);
    TempDir::write(dir.file("settings.json"), "{\"Som\": 0, \"FX\"");  // cut short by a crash
    start(false, 0);  // no frame: nothing else has changed a setting yet
    expectFirstStartSettings();
    EXPECT_EQ(TempDir::read(dir.file("settings.json.bad")), "{\"Som\": 0, \"FX\"");
    // ... and they are stored at once.
    openStoredSettings(dir.file("settings.json"));
    expectFirstStartSettings();
}

// A settings file that went missing, or lost keys, beside a save: the game starts with sound, not
// muted for good, and stores the values it read.
TEST_F(StartupTest, MissingOrPartialSettingsBesideASaveReadAsTheFirstStartValues) {
    start(false);
    struct Case {
        const char* text;  // none: no file
        float tempoT;
    };
    for (auto [text, tempoT] :
         {Case{nullptr, 0.f}, Case{"{}", 0.f}, Case{R"({"TempoT": {"float": 2.5}})", 2.5f}}) {
        const std::string settings = dir.file("settings.json");
        if (text)
            TempDir::write(settings, text);
        else
            platform::files::remove(settings);
        start(false);
        ASSERT_TRUE(platform::files::exists(save()));
        auto& s = platform::Settings::get();
        EXPECT_EQ(s.getFloat("TempoT"), tempoT);
        s.setFloat("TempoT", 0.f);
        expectFirstStartSettings();
        s.flush();
        openStoredSettings(settings);  // as stored on disk
        expectFirstStartSettings();
    }
}

TEST_F(StartupTest, SettingsOutsideTheirRangeReadAsTheirDefaults) {
    start(false);
    TempDir::write(
        dir.file("settings.json"),
        R"({"Som": 5, "FX": {"float": 1.0}, "MusicVolume": {"float": 7.5}, "FXVolume": -1,)"
        R"( "Score": {"float": -3}, "TempoT": {"float": 12.5}, "TempoJ": {"float": 1e300}, "Enemy": "many"})");
    const std::string stored = TempDir::read(dir.file("settings.json"));
    // Drops the lines of the first start, so the count below covers this one opening.
    platform::log::clear();
    openStoredSettings(dir.file("settings.json"));
    auto& s = platform::Settings::get();
    EXPECT_EQ(s.getInt("Som"), 1);
    // The stored 1.0 has the wrong type, but its default is also 1, so this check cannot tell them
    // apart; the line count below does.
    EXPECT_EQ(s.getInt("FX"), 1);
    EXPECT_EQ(s.getFloat("MusicVolume"), 0.75f);
    EXPECT_EQ(s.getFloat("FXVolume"), 0.75f);
    EXPECT_EQ(s.getFloat("Score"), 0.f);
    EXPECT_EQ(s.getFloat("TempoT"), 12.5f);  // in range: kept
    EXPECT_EQ(s.getFloat("TempoJ"), 0.f);
    EXPECT_EQ(s.getFloat("Enemy"), 0.f);
    // Som, FX, MusicVolume, FXVolume, Score, TempoJ and Enemy make the seven. TempoT is kept, and
    // Status, absent from the text, adds no line.
    EXPECT_EQ(platform::log::lines().size(), 7u);  // one line for each value replaced
    EXPECT_EQ(TempDir::read(dir.file("settings.json")), stored) << "rewritten only at the next change";
    // One ordinary change must reach the disk and bring the rest along: after reopening, TempoT
    // still holds its 12.5.
    s.setFloat("Status", 2.f);
    openStoredSettings(dir.file("settings.json"));
    EXPECT_EQ(s.getInt("Som"), 1);
    EXPECT_EQ(s.getFloat("TempoT"), 12.5f);
    EXPECT_EQ(s.getFloat("Status"), 2.f);
}

// Looks, before its first frame, for the managers the scene-loaded notification spawns.
struct Probe : platform::Behaviour {
    // Static, so the test can read the answer without holding the probe object.
    static inline bool sawManagers = false;
    void start() override {
        sawManagers = GameManager::instance && ScoreManager::instance && AdsManager::instance;
    }
};

// A running game in a fresh data folder, with the real scenes.
class GameStateTest : public EngineTest, protected FreshClassState {
  protected:
    GameStateTest() {
        platform::files::setDataDir(dir.path.string());
        platform::Settings::get().open(dir.file("settings.json"));
        makeTemplates({});
        registerScenes(engine);
    }
    void loadAndSettle(int index) {
        engine.loadScene(index);
        frames(2);
    }
    GameManager& gm() { return *GameManager::instance; }
    std::string save() const { return dir.file("save.dat"); }
    int countNamed(const std::string& n) {
        int c = 0;
        for (auto& o : engine.objects()) c += o->name() == n;
        return c;
    }
    TempDir dir;
};

TEST_F(GameStateTest, EveryLoadKeepsOneManagerOfEachClassAndSpawnsEachTemplateOnce) {
    // Registers the menu again under its own index: the same content plus a probe whose start runs
    // in the first frame.
    engine.registerScene(scene::kMenu, {"menu with probe", [](Engine& e) {
                                            buildMenuScene(e);
                                            e.place(platform::ObjectDef("probe").with(
                                                [](platform::GameObject& o) { o.add<Probe>(); }));
                                        }});
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    EXPECT_TRUE(Probe::sawManagers);  // alive before the menu's first frame
    GameManager* first = GameManager::instance.get();
    // Goes through all five scenes and ends with the menu loaded over itself, since reloading the
    // same scene must not pile up managers either.
    for (int index : {1, 0, 3, 4, 2, 0, 0}) {
        engine.loadScene(index);
        frames(1);
        // Right after the load the copies exist until the end of the next frame.
        EXPECT_EQ(countNamed("GameManager(Clone)"), 2);
        EXPECT_EQ(countNamed("ScoreManager(Clone)"), 2);
        EXPECT_EQ(countNamed("AdsManager(Clone)"), 2);
        frames(1);
        EXPECT_EQ(countNamed("GameManager(Clone)"), 1);
        EXPECT_EQ(countNamed("ScoreManager(Clone)"), 1);
        EXPECT_EQ(countNamed("AdsManager(Clone)"), 1);
        EXPECT_EQ(countNamed("CenasManager"), 1);
    }
    // The count alone would also hold if a newer copy had taken over. The first must survive,
    // because the run flags and contEnemy live in it and have to cross scene loads.
    EXPECT_EQ(GameManager::instance.get(), first);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(GameStateTest, SceneChangeWithoutLiveSceneManagerFails) {
    // Also shows that no instance is left over from an earlier engine.
    EXPECT_FALSE(CenasManager::instance);
    EXPECT_THROW(passScene(scene::kGame), std::runtime_error);
}

TEST_F(GameStateTest, SaveWritesPositionOnlyInTheGameSceneAndFeatureSwitchesAsOneOrZero) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    // A position in the working copy must not reach the file from the menu. The 2 and -1 below are
    // neither on nor off and are saved as 0.
    Status::x = 3.f;
    Status::y = 4.f;
    Status::drones = 2;
    Status::bonusScore = -1;
    gm().Save();
    SavedStatus s = savedAt(save());
    EXPECT_EQ(s.saveX, 0.f);
    EXPECT_EQ(s.saveY, 0.f);
    EXPECT_EQ(s.saveDrones, 0);
    EXPECT_EQ(s.saveBonusScore, 0);
    // The test never sets extraLife: the constructor cleared it, so this 1 comes from the menu's
    // start filling the working copy.
    EXPECT_EQ(s.saveExtraLife, 1);

    loadAndSettle(scene::kGame);  // the joystick loads the save and spawns the ship
    engine.find(name::kPlayerShip)->transform().setPosition({2.5f, -3.f, 0.f});
    gm().Save();
    s = savedAt(save());
    // Taken from the ship itself. Both numbers are exact in binary and no frame runs between the
    // move and the save, so plain equality holds.
    EXPECT_EQ(s.saveX, 2.5f);
    EXPECT_EQ(s.saveY, -3.f);
}

TEST_F(GameStateTest, FreshLoadSpawnsAtTheStartAndAContinueAtTheStoredPosition) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    TempDir::write(save(), saveBytes({5, 3, 40, 1, 1, 1, 1, 1.5f, -2.f}));
    gm().contEnemy = 7;
    loadAndSettle(scene::kGame);  // a fresh run: both run flags are false
    platform::GameObject* ship = engine.find(name::kPlayerShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->tag(), tag::kShip);
    EXPECT_EQ(ship->transform().position(), (platform::Vec3{0.f, -6.4f, 0.f}));
    EXPECT_EQ(gm().contEnemy, 0);
    EXPECT_TRUE(gm().jaCarregado);
    EXPECT_EQ(Status::hp, 5);
    EXPECT_EQ(Status::highscore, 40);

    // A continue: the game scene again within the same run spawns the ship where it was saved.
    ship->transform().setPosition({1.5f, -2.f, 0.f});
    gm().Save();
    gm().contEnemy = 3;
    loadAndSettle(scene::kGame);
    ship = engine.find(name::kPlayerShip);
    ASSERT_NE(ship, nullptr);
    EXPECT_EQ(ship->transform().position(), (platform::Vec3{1.5f, -2.f, 0.f}));
    EXPECT_EQ(gm().contEnemy, 3);
    EXPECT_EQ(engine.errorCount(), 0u);
}

TEST_F(GameStateTest, PickStatusRereadsTheFileAndComparesIdsExactly) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    TempDir::write(save(), saveBytes({6, 2, 99, 1, 0, 1, 1, 4.f, 4.f}));
    Status::x = 9.f;
    Status::y = 8.f;
    struct Case {
        const char* id;
        int expected;
    };
    for (Case c : {Case{"hp", 6},
                   {"dano", 2},
                   {"highscore", 99},
                   {"extraLife", 1},
                   {"bonusScore", 0},
                   {"drones", 1},
                   {"dronesF", 1},
                   {"Hp", 0},
                   {"", 0},
                   {"x", 0}}) {
        Status::hp = Status::highscore = -5;
        EXPECT_EQ(gm().PickStatus(c.id), c.expected) << c.id;
        EXPECT_EQ(Status::hp, 6) << "every call reloads the working copy, id " << c.id;
        EXPECT_EQ(Status::highscore, 99);
    }
    EXPECT_EQ(Status::x, 9.f);
    EXPECT_EQ(Status::y, 8.f);
}

TEST_F(GameStateTest, TruncatedOrForeignSaveFailsWithoutChangingAnything) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    std::string good = saveBytes({7, 7, 7, 1, 1, 1, 1, 0.f, 0.f});
    for (const std::string& bad : {good.substr(0, 200), std::string("\x89PNG\r\n\x1a\n", 8), std::string()}) {
        TempDir::write(save(), bad);
        Status::hp = 3;
        Status::x = 1.f;
        gm().jaCarregado = false;
        // The game scene's load fails: its step ends, no ship, nothing changed. (The menu's
        // balance display fails on the same file every frame; only the game scene is counted.)
        engine.loadScene(scene::kGame);
        frames(1);
        uint64_t errors = engine.errorCount();
        frames(1);
        EXPECT_EQ(engine.errorCount(), ++errors);
        EXPECT_EQ(engine.find(name::kPlayerShip), nullptr);
        EXPECT_THROW(gm().Load(), std::exception);
        EXPECT_THROW(gm().PickStatus("hp"), std::exception);
        EXPECT_EQ(Status::hp, 3);
        EXPECT_EQ(Status::x, 1.f);
        EXPECT_FALSE(gm().jaCarregado);
        loadAndSettle(scene::kMenu);
    }
    platform::files::remove(save());
    EXPECT_THROW(gm().PickStatus("hp"), std::exception);  // missing file
}

TEST_F(GameStateTest, FailedSaveLeavesThePreviousFileWhole) {
    engine.loadSceneNow(scene::kMenu);
    frames(1);
    std::string before = TempDir::read(save());
    ASSERT_EQ(before.size(), 274u);
    // The temporary file cannot be created: the save fails, the old file stays.
    std::filesystem::create_directory(save() + ".tmp." + std::to_string(::getpid()));
    Status::highscore = 500;
    EXPECT_THROW(gm().Save(), std::exception);
    EXPECT_EQ(TempDir::read(save()), before);
    std::filesystem::remove(save() + ".tmp." + std::to_string(::getpid()));

    // A working copy that was never filled (a level of 0) would make a save the next start refuses.
    resetClassWideState();
    EXPECT_THROW(gm().Save(), std::exception);
    EXPECT_EQ(TempDir::read(save()), before);
    Status::hp = Status::dano = 1;

    // In the game scene with no ship the record cannot be completed: nothing is written.
    loadAndSettle(scene::kGame);
    engine.destroy(*engine.find(name::kPlayerShip));
    frames(1);
    EXPECT_THROW(gm().Save(), std::exception);
    EXPECT_EQ(TempDir::read(save()), before);
}

}  // namespace
