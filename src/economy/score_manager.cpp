#include "economy/score_manager.h"

#include <algorithm>
#include <limits>
#include <string>

#include "state/game_manager.h"
#include "state/saturating.h"
#include "state/single_instance.h"
#include "state/vocabulary.h"

namespace aw {

using Status = GameManager::Status;

namespace {

// The text of the scene object `name`, cached in `cached` until it goes with its scene.
platform::UiText& sceneText(platform::Ref<platform::UiText>& cached, const char* name) {
    if (!cached) cached = platform::engine().require(name).require<platform::UiText>();
    return *cached;
}

}  // namespace

void ScoreManager::awake() {
    claimSingleInstance(*this, instance);
    UpdateScore();
}

void ScoreManager::SetScore(int valor) {
    if (platform::engine().activeScene() == scene::kShop) return;
    // The product in double precision, truncated toward zero.
    double bonus = static_cast<double>(valor) * 1.5;
    bonus = std::clamp(bonus, -4.0e9, 4.0e9);
    score = addSaturated(score, static_cast<int64_t>(bonus));
    if (valor == 1) {
        // Two awards of 1 make 3: the half point is carried, not lost.
        salveScore += 0.5f;
        if (salveScore == 1.f) {
            score = addSaturated(score, 1);
            salveScore = 0.f;
        }
    }
}

void ScoreManager::UpdateScore() {
    const int active = platform::engine().activeScene();
    if (active == scene::kAchievements) return;
    if (active == scene::kMenu || active == scene::kShop) {
        const bool newScene = !highScoreText;
        platform::UiText& text = sceneText(highScoreText, name::kHighScore);
        const bool saved = balanceWatch.changed();
        if (!saved && !newScene) return;
        text.text = std::to_string(GameManager::instance->PickStatus(status::kHighscore));
        if (score >= 1) SetHighScore();
        return;
    }
    sceneText(ScoreText, name::kScore).text = std::to_string(score);
}

void ScoreManager::SetHighScore() {
    Status::highscore = addSaturated(Status::highscore, score);
    GameManager::instance->Save();
    // Cleared only once the points are in the save file: a failed save keeps them for the
    // next try (the next PickStatus puts the balance back to what the file holds).
    score = 0;
}

void ScoreManager::SetHighScoreAds(int valor) {
    // Pending until a save holds them: a failed save keeps them for the next one.
    GameManager::unsavedPoints = addSaturated(GameManager::unsavedPoints, valor);
    GameManager& gm = *GameManager::instance;
    gm.PickStatus(status::kHighscore);  // the balance as saved, which the reward raises
    gm.Save();
}

void ScoreManager::TiraHighScore(int valor) {
    TakePoints(valor);
    GameManager::instance->Save();
}

void ScoreManager::TakePoints(int64_t valor) {
    Status::highscore = addSaturated(Status::highscore, -valor);
}

}  // namespace aw
