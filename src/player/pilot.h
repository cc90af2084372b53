#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/core/engine.h"

namespace aw {

// The built-in pilot (--autoplay): plays the game the way a person does, only through the
// pointer. In the game scene it holds a finger down as the joystick and drags it to steer the
// ship: it keeps under the enemy ships and asteroids it can shoot and out of the way of enemy
// shots and of anything about to ram it, and into the path of heal pickups. It lifts the finger to tap the
// special button when it shows and to answer a dialog; in the menu it taps the start button. It only looks at
// what is on screen and feeds the pointer; it calls nothing of the game.
class Pilot : public platform::Behaviour {
  public:
    Pilot();
    ~Pilot() override;
    void lateUpdate() override;

    // The pilot's finger rests here as the joystick's centre: low on the screen, clear of the
    // special and pause buttons (screen points, origin bottom-left).
    static constexpr platform::Vec2 kAnchor{150.f, 250.f};
    // The height the pilot keeps the ship at.
    static constexpr float kCruiseY = -6.f;
    // How long the pilot takes to read a dialog before answering it.
    static constexpr double kReadingSeconds = 1.0;

    // The x the pilot steers the ship towards, as chosen at the last frame (for tests).
    float aim() const { return aim_; }

  private:
    void steer();
    void tap(const char* button);
    float choose(platform::Vec2 ship);

    struct Sight;
    std::unique_ptr<Sight> sight_;

    enum class Finger { Up, Steering, TapDown, TapUp };
    Finger finger_ = Finger::Up;
    std::optional<platform::Vec2> tapAt_;
    float aim_ = 0.f;
    double sceneTime_ = 0.0;
    double dialogSeen_ = 0.0;
    int scene_ = -1;
};

// Creates the pilot on an object that lasts for the whole run.
void startPilot(platform::Engine& e);

}  // namespace aw
