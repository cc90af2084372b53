/*
 * Hands the scene's list rectangle to the AchievementsList before InitList is called with the row
 * template; leaving loads the menu scene.
 */
#include "ui/achievs.h"

#include "achievements/achievements_list.h"
#include "state/cenas_manager.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;

void Achievs::start() {
    auto& list = engine().require(name::kList).require<AchievementsList>();
    list.achievementsGrid = engine().require(name::kListRect).require<platform::UiRect>();
    list.InitList(prefabAchievementElement);
}

void Achievs::Voltar() {
    passScene(scene::kMenu);
}

}  // namespace aw
