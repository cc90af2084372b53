#include "scenes/scenes.h"

#include "platform/template.h"
#include "scenes/templates.h"
#include "state/vocabulary.h"

namespace aw {

using platform::ObjectDef;

namespace {
// A named scene object that a later part of the game fills in.
void placeNamed(platform::Engine& e, std::initializer_list<const char*> names) {
    for (const char* n : names) e.place(ObjectDef(n));
}
}  // namespace

void buildMenuScene(platform::Engine& e) {
    e.place(cenasManagerObject());
    placeNamed(e, {name::kStart, name::kShop, name::kSettings, name::kAchievs, name::kExit, name::kAchievsOut,
                   name::kSettingsBar, name::kHighScore});
}

void buildGameScene(platform::Engine& e) {
    e.place(cenasManagerObject());
    e.place(ObjectDef(name::kMainCamera).tagged(tag::kMainCamera).at({0, 0, -10}));
    placeNamed(e, {name::kScore, name::kSpecial, name::kStillmarkButton});
}

void buildGameOverScene(platform::Engine& e) {
    e.place(cenasManagerObject());
    placeNamed(e, {name::kScore});
}

void buildShopScene(platform::Engine& e) {
    e.place(cenasManagerObject());
    placeNamed(e, {name::kHighScore, name::kPanel, name::kDanoCirculo, name::kVidaCirculo, name::kAds});
}

void buildAchievementsScene(platform::Engine& e) {
    e.place(cenasManagerObject());
    placeNamed(e, {name::kList});
}

void registerScenes(platform::Engine& e) {
    e.registerScene(scene::kMenu, {"menu", buildMenuScene});
    e.registerScene(scene::kGame, {"game", buildGameScene});
    e.registerScene(scene::kGameOver, {"game over", buildGameOverScene});
    e.registerScene(scene::kShop, {"shop", buildShopScene});
    e.registerScene(scene::kAchievements, {"achievements", buildAchievementsScene});
}

}  // namespace aw
