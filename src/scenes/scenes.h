#pragma once
#include "platform/core/engine.h"

namespace aw {

// The five scenes, by build index.
void buildMenuScene(platform::Engine& e);
void buildGameScene(platform::Engine& e);
void buildGameOverScene(platform::Engine& e);
void buildShopScene(platform::Engine& e);
void buildAchievementsScene(platform::Engine& e);

void registerScenes(platform::Engine& e);

}  // namespace aw
