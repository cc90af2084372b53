#pragma once
// The pause of the game scene: the pause switch (Stillmark) owns the paused status and tells
// its subscribers of every change; the pause menu (PauseMenuExample) shows its panel while
// paused and offers resume and quit.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/render/window.h"
#include "platform/ui/ui.h"

namespace aw {

class Stillmark : public platform::Behaviour {
  public:
    using PauseHandler = std::function<void(bool paused)>;
    using Subscription = uint64_t;

    // True while paused. Class-wide: it outlives scene loads (quitting clears it first).
    static inline bool status = false;
    static inline platform::Ref<Stillmark> instance;

    bool useEvent = false;                   // changes are broadcast to the subscribers
    bool detectEscapeKey = true;             // the back key toggles the pause
    std::string pausedSprite;                // shown on the switch's own image while paused
    std::string playingSprite;               // ... while running
    platform::Ref<platform::UiImage> image;  // the image on the switch's own object

    // Reading and writing the paused status; a write applies it to the scene, shows the
    // switch's picture and tells the subscribers (each write, also of the same value).
    static bool Status() { return status; }
    static void Status(bool paused);
    void TogglePause();
    // The live switch has its image.
    static bool CheckLinks();
    // Applies the current status to the scene: the pause button, the joystick, game time.
    static void OnChange();

    static Subscription subscribe(PauseHandler handler);
    static void unsubscribe(Subscription id);
    static size_t subscriberCount() { return pauseEvent().size(); }

    void awake() override;
    // The first switch of a scene becomes the live one; a second removes itself.
    void start() override;
    // The back key.
    void update() override;
    void onDestroy() override;

  private:
    struct Subscriber {
        Subscription id;
        PauseHandler handler;
    };
    static std::vector<Subscriber>& pauseEvent();
    std::optional<platform::Lifecycle::Id> focusWatch_;
};

// An advert that ends gives back the time the pause switch calls for: game time stays frozen
// when the game was paused meanwhile (the window lost its focus, say).
void connectPauseToAdverts();

class PauseMenuExample : public platform::Behaviour {
  public:
    static constexpr const char* kPanelMissing = "PauseMenuPanel object not found.";

    platform::Ref<platform::GameObject> panel;  // the child "PauseMenuPanel"

    void ResumeGame();
    // Running again, then the menu scene.
    void QuitGame();
    // Shows the panel exactly while paused.
    void OnPause(bool paused);

    void awake() override;
    void onEnable() override;
    void onDisable() override;

  private:
    std::optional<Stillmark::Subscription> subscription_;
};

}  // namespace aw
