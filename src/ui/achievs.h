#pragma once
#include "platform/core/engine.h"

namespace aw {

// The achievements screen: fills the list of records and goes back to the menu.
class Achievs : public platform::Behaviour {
  public:
    platform::Template prefabAchievementElement;  // the template of one row of the list

    // Loads the menu scene.
    void Voltar();

    void start() override;
};

}  // namespace aw
