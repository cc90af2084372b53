#pragma once
// The game's class-wide state outlives engines and scenes, as it does in a program that plays on.
// A test starts from it as a program does: put back in one place, before and after each test.
#include "ads/ads_manager.h"
#include "combat/tally.h"
#include "economy/score_manager.h"
#include "player/laser.h"
#include "state/game_manager.h"
#include "state/save_record.h"
#include "ui/pause.h"

// Everything as a program starts with it: the status record's working copy empty, no points
// waiting for a save, no kept copy of the save file, no run score, the game not paused, no pause
// switch for the adverts, the run's tallies at zero.
inline void resetClassWideState() {
    using Status = aw::GameManager::Status;
    Status::hp = Status::dano = Status::highscore = Status::extraLife = Status::bonusScore = Status::drones =
        Status::dronesF = 0;
    Status::x = Status::y = 0.f;
    aw::GameManager::unsavedPoints = 0;
    aw::SaveRecord::get().forget();
    aw::ScoreManager::score = 0;
    aw::Stillmark::status = false;
    aw::AdsManager::pauseSwitch = nullptr;
    aw::CombatTally::reset();
    aw::Laser::hits = 0;
}

// A fixture's share of it: the state is put back as the test begins and again as it ends.
struct FreshClassState {
    FreshClassState() { resetClassWideState(); }
    ~FreshClassState() { resetClassWideState(); }
};
