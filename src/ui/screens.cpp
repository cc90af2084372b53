#include "ui/screens.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/audio/audio.h"
#include "platform/io/log.h"
#include "state/best_run.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/scene_objects.h"
#include "state/vocabulary.h"
#include "ui/ui_manager.h"

namespace aw {

using platform::engine;
using platform::GameObject;

namespace {

// Scrolls the backdrop's texture. The offset is kept within one repeat of the texture, which
// looks the same and keeps its precision however long the screen stays up.
void scroll(platform::BackgroundQuad& quad, platform::Vec2 perSecond) {
    platform::Vec2 o = quad.textureOffset + perSecond * engine().time().deltaTime();
    quad.textureOffset = {o.x - std::floor(o.x), o.y - std::floor(o.y)};
}

// The best run's line: its score, or that there is none yet (a run of no points is never one).
std::string bestLine(const RunRecord& best) {
    return best.score > 0 ? "BEST " + std::to_string(best.score) : "NO BEST RUN YET";
}

// A run's kills and time of play as the menu shows them: "23 kills in 0:55", the time as "m:ss",
// or "h:mm:ss" from an hour on.
std::string killsAndTime(const RunRecord& run) {
    const long total = std::lround(std::floor(run.seconds));
    char time[32];
    if (total >= 3600)
        std::snprintf(time, sizeof time, "%ld:%02ld:%02ld", total / 3600, total / 60 % 60, total % 60);
    else
        std::snprintf(time, sizeof time, "%ld:%02ld", total / 60, total % 60);
    return std::to_string(run.kills) + (run.kills == 1 ? " kill in " : " kills in ") + time;
}

}  // namespace

// ---- the menu ---------------------------------------------------------------------------

void Login::start() {
    engine().startRoutine(*this, AutoQuit(), "AutoQuit");
    // A new run: its continue is not spent, and the next game scene is a fresh start.
    AdsManager::instance->jaVisto = false;
    GameManager::instance->jaCarregado = false;
    GameManager::instance->vidaExtra = false;
    BestRun::get().startRun();
    const RunRecord& best = BestRun::get().best();
    const bool kept = best.score > 0;
    if (bestText) bestText->text = bestLine(best);
    if (bestDetail) bestDetail->text = kept ? killsAndTime(best) : "";
    if (noSaveCard) noSaveCard->ShowIfNoSave();
}

void Login::update() {
    scroll(*quad, {vel, vel2});
    sceneObject(name::kAchievsOut)
        .transform()
        .rotate(kAchievsOutDegreesPerSecond * engine().time().deltaTime());
}

void Login::Jogar() {
    if (noSaveCard && noSaveCard->ShowIfNoSave()) return;
    engine().startRoutine(*this, StartGame(), "StartGame");
}

platform::Routine Login::StartGame() {
    sceneObject(name::kStart).require<platform::UiButton>().interactable = false;
    sceneObject(name::kShop).setActive(false);
    sceneObject(name::kSettings).require<platform::UiButton>().setEnabled(false);
    sceneObject(name::kAchievs).require<platform::UiButton>().setEnabled(false);
    sceneObject(name::kAchievsOut).require<platform::UiButton>().setEnabled(false);
    sceneObject(name::kExit).setActive(false);
    co_await platform::waitSeconds(kStartDelaySeconds);
    passScene(scene::kGame);
}

void Login::Loja() {
    if (noSaveCard && noSaveCard->ShowIfNoSave()) return;
    passScene(scene::kShop);
}

void Login::Conquistas() {
    passScene(scene::kAchievements);
}

void Login::Sair() {
    auto& e = engine();
    if (e.canQuit()) {
        e.quit();
        return;
    }
    // A page cannot close: the game stops, silent, behind the card until it is tapped.
    e.time().setTimeScale(0.f);
    if (auto* device = platform::AudioDevice::ifOpen()) device->pauseAll();
    quitCard->setActive(true);
}

void Login::DismissQuitCard() {
    quitCard->setActive(false);
    if (auto* device = platform::AudioDevice::ifOpen()) device->resumeAll();
    engine().time().setTimeScale(1.f);
    passScene(scene::kMenu);
}

void Login::Message() {
    platform::log::info(kBatteryMessage);
}

platform::Routine Login::AutoQuit() {
    co_await platform::waitSeconds(kAutoQuitSeconds);
    Sair();
    Message();
}

// ---- the game scene's backdrop ----------------------------------------------------------

void Main::start() {
    UIManager::instance->HpOut();
}

void Main::update() {
    scroll(*quad, {0.f, velback});
}

// ---- the game-over screen ---------------------------------------------------------------

void GameOver::start() {
    BestRun& record = BestRun::get();
    record.judge(ScoreManager::score);
    if (bestText) bestText->text = bestLine(record.best());
    if (newBest) newBest->gameObject().setActive(record.newBest());
    shownAt_ = engine().time().time();
    engine().startRoutine(*this, ReturnToMenu(), "ReturnToMenu");
}

void GameOver::update() {
    if (!countdown) return;
    const double left = kReturnSeconds - (engine().time().time() - shownAt_);
    countdown->text = "Back to the menu in " + std::to_string(std::max(0, static_cast<int>(std::ceil(left))));
}

platform::Routine GameOver::ReturnToMenu() {
    co_await platform::waitSeconds(kReturnSeconds);
    passScene(scene::kMenu);
}

void GameOver::Login() {
    passScene(scene::kMenu);
}

void GameOver::Continue() {
    AdsManager::instance->AdsBtn();
}

}  // namespace aw
