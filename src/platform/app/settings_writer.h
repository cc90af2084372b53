#pragma once
#include "platform/core/engine.h"

namespace platform {

// Writes the stored settings off the frame's busy path: at most once a second while they
// change, and at once when the scene changes or the game is paused (time scale 0). Focus loss
// and quit write them too (Session). A failed write is logged and tried again later.
class SettingsWriter : public Subsystem {
  public:
    explicit SettingsWriter(Engine& e) : engine_(e) {}
    void endFrame() override;
    void sceneUnloading() override { flushNow(); }
    static void flushNow();

  private:
    Engine& engine_;
    bool wasPaused_ = false;
};

}  // namespace platform
