#pragma once
#include "platform/core/engine.h"

namespace aw {

// Scene flow: every scene change goes through PassScene of the live instance. On every scene
// load it spawns the resident managers' templates, so that any scene finds them alive before
// its own behaviours reach their first frame.
class CenasManager : public platform::Behaviour {
  public:
    static inline platform::Ref<CenasManager> instance;

    platform::Template GameManagerGO;
    platform::Template ScoreManagerGO;
    platform::Template AdsManagerGO;

    void awake() override;

    // Loads the scene with this build index, replacing the current one, once the current
    // frame's step has finished.
    void PassScene(int index);
    // The scene-loaded handler.
    void VerificaFase(int cena, int modo);
};

// The scene change every part of the game uses: PassScene on the live CenasManager. With no
// live instance this is an error and no scene loads.
void passScene(int index);

}  // namespace aw
