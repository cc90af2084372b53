#include "economy/loja_manager.h"

#include "achievements/achievements_control.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"
#include "ui/alert.h"

namespace aw {

namespace {

// The cost texts show at a glance whether the balance covers the next level.
constexpr platform::Color kAffordable{1.f, 0.85f, 0.3f, 1.f};
constexpr platform::Color kTooDear{1.f, 0.42f, 0.45f, 1.f};

void turn(const char* circle, float degrees) {
    if (platform::GameObject* o = platform::engine().find(circle)) o->transform().rotate(degrees);
}

}  // namespace

void LojaManager::update() {
    auto& e = platform::engine();
    if (!e.find(name::kPanel)) return;
    float step = kCircleDegreesPerSecond * e.time().deltaTime();
    turn(name::kDanoCirculo, -step);
    turn(name::kVidaCirculo, step);
    if (!levelsWatch.changed()) return;
    GameManager& gm = *GameManager::instance;
    int32_t hp = gm.PickStatus(status::kHp);
    int32_t dano = gm.PickStatus(status::kDano);
    hpText->text = shop::levelText(hp);
    danoText->text = shop::levelText(dano);
    hpPrecoText->text = shop::costText(hp);
    danoPrecoText->text = shop::costText(dano);
    // PickStatus has just set the whole working copy to the saved record, the balance with it.
    const int64_t balance = GameManager::Status::highscore;
    hpPrecoText->color = balance >= shop::levelCost(hp) ? kAffordable : kTooDear;
    danoPrecoText->color = balance >= shop::levelCost(dano) ? kAffordable : kTooDear;
}

void LojaManager::Upgrade(const std::string& id) {
    GameManager& gm = *GameManager::instance;
    const int64_t balance = gm.PickStatus(status::kHighscore);
    int64_t cost;
    if (id == status::kHp)
        cost = shop::levelCost(gm.PickStatus(status::kHp));
    else if (id == status::kDano)
        cost = shop::levelCost(gm.PickStatus(status::kDano));
    else
        return;
    if (balance < cost) {
        if (!dialogOpen) platform::engine().startRoutine(*this, Cd(), "Cd");
        return;
    }
    // The working copy was just set to the saved record: the lowered balance and the raised level go to the
    // disk in one save. (A cost the balance covers is at most the 32-bit balance, so the level is below its
    // end and the step up cannot overflow.)
    ScoreManager::TakePoints(cost);
    if (id == status::kHp)
        ++GameManager::Status::hp;
    else
        ++GameManager::Status::dano;
    gm.Save();
    AchievementsControl::Instance->AddProgressAchievementByID(kUpgradesAchievement, kProgressPerLevel);
}

void LojaManager::Sair() {
    passScene(scene::kMenu);
}

platform::Routine LojaManager::Cd() {
    playAlert(anim::kDialog);
    dialogOpen = true;
    co_await platform::waitSeconds(kDialogShownSeconds);
    if (platform::engine().find(name::kAlert)) playAlert(anim::kDialogClose);
    co_await platform::waitSeconds(kDialogClosingSeconds);
    dialogOpen = false;
}

}  // namespace aw
