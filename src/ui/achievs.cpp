#include "ui/achievs.h"

#include "achievements/achievements_list.h"
#include "state/cenas_manager.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;

void Achievs::start() {
    platform::GameObject* holder = engine().find(name::kList);
    if (!holder) throw platform::MissingReferenceError("the achievements screen has no \"LIST\"");
    platform::GameObject* grid = engine().find(name::kListRect);
    if (!grid) throw platform::MissingReferenceError("the achievements screen has no \"list\"");
    auto& list = holder->require<AchievementsList>();
    list.achievementsGrid = grid->require<platform::UiRect>();
    list.InitList(prefabAchievementElement);
}

void Achievs::Voltar() {
    passScene(scene::kMenu);
}

}  // namespace aw
