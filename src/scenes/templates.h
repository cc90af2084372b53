#pragma once
#include "platform/core/engine.h"
#include "platform/core/template.h"

namespace aw {

// Start-up choices that scene data depends on.
struct GameOptions {
    bool resetSave = false;  // the GameManager's Reset switch for this start
};

// The templates of the game, made once at start-up.
struct Templates {
    platform::Template gameManager;
    platform::Template scoreManager;
    platform::Template adsManager;
    platform::Template playerShip;
    platform::Template heal;               // the heal effect shown on the ship after a pickup
    platform::Template achievementNotice;  // the notice of a level reached
    platform::Template achievementRow;     // a row of the achievements list
};

const Templates& makeTemplates(const GameOptions& options);
const Templates& templates();

// The scene-flow manager placed in every scene (the first one becomes the live instance).
platform::ObjectDef cenasManagerObject();
// The music and effects manager and the interface manager, placed in every scene (the first
// of each becomes the live instance), the interface manager switching the sound manager's two
// sources.
void placeAudioAndInterface(platform::Engine& e);
// The achievement registry, placed in every scene (the first one becomes the live instance).
platform::ObjectDef achievementsControlObject();

}  // namespace aw
