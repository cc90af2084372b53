#pragma once
// The behaviours of the screens around play: the main menu, the game scene's scrolling
// backdrop and the game-over screen. Each lives in its scene and ends with it.
#include <string>

#include "platform/core/engine.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "ui/no_save_card.h"

namespace aw {

// The main menu: a scrolling star backdrop, the turning "AchievsOut" ring round a medal (a tap
// on it opens the achievements), the buttons to play, to the shop, to the achievements and to quit. Before
// its first frame a new run begins (the run flags and the run's spent continue are cleared) and the auto-quit
// starts.
class Login : public platform::Behaviour {
  public:
    static constexpr double kStartDelaySeconds = 2.0;
    static constexpr double kAutoQuitSeconds = 300.0;
    static constexpr float kAchievsOutDegreesPerSecond = -10.f;
    static constexpr const char* kBatteryMessage =
        "Economize sua bateria para que você possa jogar quando quiser! :D";

    float vel = 0.02f;   // horizontal scroll of the backdrop, texture units a second
    float vel2 = 0.04f;  // vertical scroll of the backdrop
    platform::Ref<platform::BackgroundQuad> quad;
    // The kept best run: its score, and its kills and time of play in a small line.
    platform::Ref<platform::UiText> bestText, bestDetail;
    // Where the application cannot close itself (a page), quitting shows this card instead:
    // the game stops until a tap on it brings the menu back.
    platform::Ref<platform::GameObject> quitCard;
    // Shown at the start and instead of a game or the shop while no game can be played on the
    // save (none could be made or the one there cannot be read).
    platform::Ref<NoSaveCard> noSaveCard;

    void start() override;
    void update() override;

    // Starts the game 2 s later, with the menu's buttons switched off meanwhile. Without a usable
    // save the no-save card shows instead, as it does for the shop.
    void Jogar();
    void Loja();
    void Conquistas();
    // Quits the application (or, where it cannot, stops the game behind the quit card).
    void Sair();
    // The battery message of the auto-quit, to the log.
    void Message();
    // The quit card was tapped: the menu again, with time running.
    void DismissQuitCard();

  private:
    platform::Routine StartGame();
    platform::Routine AutoQuit();
};

// The game scene's star backdrop, scrolling down the screen; it also shows the hit-point bar
// for a moment as the scene starts.
class Main : public platform::Behaviour {
  public:
    static constexpr float velback = 0.1f;  // texture units a second
    platform::Ref<platform::BackgroundQuad> quad;

    void start() override;
    void update() override;
};

// The game-over screen: back to the menu by itself 12.5 s of game time after it is shown, or
// at once by its button; the continue advert takes the run back to play. As it shows, the run
// is judged against the best run.
class GameOver : public platform::Behaviour {
  public:
    static constexpr double kReturnSeconds = 12.5;

    // Shows the whole seconds left before the return, when set.
    platform::Ref<platform::UiText> countdown;
    // The best run beside the run's score, and "NEW BEST" when the run beat the one before it.
    platform::Ref<platform::UiText> bestText, newBest;

    void start() override;
    void update() override;

    void Login();
    void Continue();

  private:
    platform::Routine ReturnToMenu();
    double shownAt_ = 0.0;
};

}  // namespace aw
