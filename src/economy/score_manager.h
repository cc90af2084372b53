#pragma once
#include <cstdint>

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "state/game_manager.h"

namespace aw {

// The run's score and the banked points. A resident manager, spawned on every scene load.
// `score` is never saved: it is moved into the status record's `highscore` (the balance the
// shop spends) when the menu or the shop scene is shown.
class ScoreManager : public platform::Behaviour {
  public:
    static inline platform::Ref<ScoreManager> instance;
    static inline int32_t score = 0;  // the current run's points

    platform::Ref<platform::UiText> highScoreText;  // "HighScore" of the menu and the shop
    platform::Ref<platform::UiText> ScoreText;      // "Score" of the game and the game over
    platform::Ref<platform::UiImage> ImgScore;      // kept for the scene data; unused
    float salveScore = 0.f;                         // the carried half point of the bonus
    // The balance text is refreshed (and the run banked) when its scene is new or after a save.
    GameManager::SaveWatch balanceWatch;

    void awake() override;

    // Adds `valor` with the x1.5 bonus; ignored in the shop scene.
    void SetScore(int valor);
    // Refreshes the scene's score text; in the menu and the shop it also banks the run. There the
    // saved balance is asked for only when the scene is new or the saved record has changed
    // (a save, or a change of the file found by a reader): a frame that changed nothing asks
    // nothing (and an unreadable save is reported once, not every frame).
    void UpdateScore();
    // Banks the run's score and saves.
    void SetHighScore();
    // An advert's reward, straight into the balance, saved; kept pending for the next save when
    // this save fails.
    void SetHighScoreAds(int valor);
    // An upgrade's cost, taken from the balance, saved.
    void TiraHighScore(int valor);
    // The same, in the working copy only: the caller saves it together with what was bought.
    static void TakePoints(int64_t valor);
};

}  // namespace aw
