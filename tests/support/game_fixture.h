#pragma once
// A running game in a fresh data folder with the real scenes and templates, headless.
#include "achievements/achievements_control.h"
#include "platform/input/input.h"
#include "platform/io/files.h"
#include "platform/io/settings.h"
#include "platform/ui/ui.h"
#include "scenes/scenes.h"
#include "scenes/templates.h"
#include "state/best_run.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "support/class_state.h"
#include "support/engine_fixture.h"
#include "support/temp_dir.h"
#include "ui/pause.h"

// The game's class-wide state is put back before and after each test (FreshClassState).
class GameTest : public EngineTest, protected FreshClassState {
  protected:
    GameTest() {
        platform::Screen::setSize(450, 800);
        platform::Input::get().reset();
        platform::files::setDataDir(dir.path.string());
        platform::Settings::get().open(dir.file("settings.json"));
        aw::BestRun::get().open(dir.file("best.json"));
        aw::makeTemplates({});
        aw::registerScenes(engine);
    }
    ~GameTest() override {
        platform::Input::get().reset();
        // Written while this test's folder still exists. A failed write fails the test; thrown
        // out of a destructor it would end the whole test program instead.
        try {
            platform::Settings::get().flush();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "the test's settings could not be written: " << e.what();
        }
        aw::BestRun::get().open("");
    }

    // Starts at the menu (which makes the save), then enters the game scene.
    void enterGame() {
        engine.loadSceneNow(aw::scene::kMenu);
        frames(1);
        engine.loadScene(aw::scene::kGame);
        frames(2);
    }
    // One frame with the input fed before it, as the window does.
    void frame() {
        platform::Input::get().beginFrame();
        engine.runFrame(1.0 / 60.0);
    }
    void framesWithInput(int n) {
        for (int i = 0; i < n; ++i) frame();
    }
    platform::GameObject& ship() { return *engine.find(aw::name::kPlayerShip); }

    TempDir dir;
    platform::UiSystem ui{engine};
};
