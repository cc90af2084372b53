#pragma once
// The running game with the in-house advert service, for the shop and the adverts.
#include <unistd.h>

#include <filesystem>
#include <memory>
#include <string>

#include "ads/ads_manager.h"
#include "ads/advert_card.h"
#include "platform/ads/ads.h"
#include "platform/core/animation.h"
#include "support/game_fixture.h"
#include "support/save_on_disk.h"

// Counts the entries into each state of an animation controller.
struct StateCounter : platform::StateHook {
    std::map<std::string, int> entered;
    void onStateEnter(platform::Animator&, const platform::StateInfo& s) override { ++entered[s.name]; }
};

class AdvertGameTest : public GameTest {
  protected:
    AdvertGameTest() {
        auto service = std::make_unique<platform::HouseAdverts>(engine, aw::advertCard());
        house = service.get();
        platform::Adverts::set(std::move(service));
    }
    ~AdvertGameTest() override { platform::Adverts::set(nullptr); }

    // Starts at the menu (which makes the save), writes these values into it, then loads `scene`.
    void enterWith(int scene, int32_t balance, int32_t hp = 1, int32_t dano = 1) {
        engine.loadSceneNow(aw::scene::kMenu);
        frames(1);
        using Status = aw::GameManager::Status;
        Status::highscore = balance;
        Status::hp = hp;
        Status::dano = dano;
        aw::GameManager::instance->Save();
        engine.loadScene(scene);
        frames(2);
    }
    // A press and a release on the named interface object, one frame each.
    void tap(const std::string& name) {
        auto at = platform::interfaceCentreOf(name);
        ASSERT_TRUE(at) << name;
        platform::Input::get().press(*at);
        frame();
        platform::Input::get().release();
        frame();
    }
    // The save file as it is on the disk.
    aw::SavedStatus saved() const { return savedAt(aw::GameManager::Status::saveFile()); }
    // Runs frames until the open advert has ended and its result is in, or a refused show has
    // been answered (at most `limit` frames).
    void untilAdvertEnds(int limit = 600) {
        for (int i = 0; i < limit && (house->isOpen() || aw::AdsManager::instance->showPending()); ++i)
            frame();
    }
    // While blocked, no save can be written: a folder stands where its temporary file would go.
    void blockSaves(bool blocked) {
        std::string tmp = aw::GameManager::Status::saveFile() + ".tmp." + std::to_string(::getpid());
        if (blocked)
            std::filesystem::create_directory(tmp);
        else
            std::filesystem::remove(tmp);
    }
    float timeScale() const { return engine.time().timeScale(); }
    aw::AdsManager& ads() { return *aw::AdsManager::instance; }
    // Counts the state entries of the scene's "Alert" dialog from now on.
    std::shared_ptr<StateCounter> countAlertStates() {
        auto counter = std::make_shared<StateCounter>();
        auto& a = engine.find(aw::name::kAlert)->require<platform::Animator>();
        for (const char* s : {aw::anim::kDialog, aw::anim::kDialogClose}) a.addHook(s, counter);
        return counter;
    }

    platform::HouseAdverts* house = nullptr;
};
