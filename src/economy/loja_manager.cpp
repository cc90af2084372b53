#include "economy/loja_manager.h"

#include "achievements/achievements_control.h"
#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/vocabulary.h"

namespace aw {

namespace {

// The cost texts show at a glance whether the balance covers the next level.
constexpr platform::Color kAffordable{1.f, 0.85f, 0.3f, 1.f};
constexpr platform::Color kTooDear{1.f, 0.42f, 0.45f, 1.f};

void turn(const char* circle, float degrees) {
    if (platform::GameObject* o = platform::engine().find(circle)) o->transform().rotate(degrees);
}

// The dialog's animation controller; a missing dialog is an error of this step.
void playAlert(const char* state) {
    platform::GameObject* alert = platform::engine().find(name::kAlert);
    if (!alert) throw platform::MissingReferenceError("no active \"Alert\" dialog in the scene");
    alert->require<platform::Animator>().play(state);
}

}  // namespace

void LojaManager::update() {
    auto& e = platform::engine();
    if (!e.find(name::kPanel)) return;
    GameManager& gm = *GameManager::instance;
    int32_t hp = gm.PickStatus(status::kHp);
    int32_t dano = gm.PickStatus(status::kDano);
    hpText->text = "Current: " + std::to_string(hp);
    danoText->text = "Current: " + std::to_string(dano);
    hpPrecoText->text = "Cost: " + std::to_string(hp * kCostPerLevel);
    danoPrecoText->text = "Cost: " + std::to_string(dano * kCostPerLevel);
    // PickStatus has just reloaded the whole record, the balance with it.
    int32_t balance = GameManager::Status::highscore;
    hpPrecoText->color = balance >= hp * kCostPerLevel ? kAffordable : kTooDear;
    danoPrecoText->color = balance >= dano * kCostPerLevel ? kAffordable : kTooDear;
    float step = kCircleDegreesPerSecond * e.time().deltaTime();
    turn(name::kDanoCirculo, -step);
    turn(name::kVidaCirculo, step);
}

void LojaManager::Upgrade(const std::string& id) {
    GameManager& gm = *GameManager::instance;
    int32_t balance = gm.PickStatus(status::kHighscore);
    int32_t cost;
    if (id == status::kHp)
        cost = gm.PickStatus(status::kHp) * kCostPerLevel;
    else if (id == status::kDano)
        cost = gm.PickStatus(status::kDano) * kCostPerLevel;
    else
        return;
    if (balance < cost) {
        if (!dialogOpen) platform::engine().startRoutine(*this, Cd(), "Cd");
        return;
    }
    ScoreManager::instance->TiraHighScore(cost);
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
