#include "ui/pause.h"

#include "ads/ads_manager.h"
#include "economy/score_manager.h"
#include "platform/input/input.h"
#include "platform/io/log.h"
#include "platform/render/render.h"
#include "player/joystick.h"
#include "state/best_run.h"
#include "state/cenas_manager.h"
#include "state/scene_objects.h"
#include "state/vocabulary.h"

namespace aw {

using platform::engine;

namespace {

platform::UiButton& pauseButton() {
    return sceneObject(name::kStillmarkButton).require<platform::UiButton>();
}

Stillmark::Subscription nextSubscription = 1;

}  // namespace

// ---- the pause switch -------------------------------------------------------------------

void connectPauseToAdverts() {
    AdsManager::pauseSwitch = [] { return Stillmark::status; };
}

std::vector<Stillmark::Subscriber>& Stillmark::pauseEvent() {
    // A function-local static is built on first use, so subscribing does not depend on the
    // initialization order of other source files.
    static std::vector<Subscriber> subscribers;
    return subscribers;
}

Stillmark::Subscription Stillmark::subscribe(PauseHandler handler) {
    Subscription id = nextSubscription++;
    pauseEvent().push_back({id, std::move(handler)});
    return id;
}

void Stillmark::unsubscribe(Subscription id) {
    auto& subs = pauseEvent();
    for (auto it = subs.begin(); it != subs.end(); ++it)
        if (it->id == id) {
            // Erasing invalidates the iterator, so the loop must end here; an id that is not found
            // leaves the list unchanged.
            subs.erase(it);
            return;
        }
}

void Stillmark::Status(bool paused) {
    status = paused;
    OnChange();
    if (CheckLinks()) instance->image->sprite = status ? instance->pausedSprite : instance->playingSprite;
    // With no live switch, or with useEvent off, the flag and the scene have already changed but
    // no subscriber hears of it.
    if (instance && instance->useEvent && !pauseEvent().empty()) {
        // A subscriber may come or go while it is told: the ones of this moment are told.
        std::vector<Subscriber> told = pauseEvent();
        // A handler unsubscribed by an earlier one in this round is still called from the copy,
        // which is why the pause menu's handler tests its Ref first.
        for (auto& s : told) s.handler(status);
    }
}

void Stillmark::TogglePause() {
    Status(!status);
}

bool Stillmark::CheckLinks() {
    return instance && instance->image;
}

void Stillmark::OnChange() {
    auto& e = engine();
    if (status) {
        pauseButton().interactable = false;
        auto& joystick = e.requireWithTag(tag::kMainCamera).require<Joystick>();
        joystick.circle->require<platform::SpriteRenderer>().setEnabled(false);
        joystick.outerCircle->require<platform::SpriteRenderer>().setEnabled(false);
        e.time().setTimeScale(0.f);
    } else {
        // Running again, unless the bonus offer still asks or an advert is on screen: they hold
        // game time until they are answered.
        e.time().setTimeScale(AdsManager::holdsTime() ? 0.f : 1.f);
        pauseButton().interactable = true;
    }
}

void Stillmark::awake() {
    image = gameObject().require<platform::UiImage>();
}

void Stillmark::start() {
    if (instance) {
        engine().destroy(*this);
        return;
    }
    instance = this;
    // A phone call, a switch to another app or a window in front pauses play; coming back
    // leaves it paused until the player resumes.
    focusWatch_ = platform::Lifecycle::onFocusChanged([self = platform::Ref<Stillmark>(this)](bool focused) {
        // The status test keeps a focus loss during a pause from writing true again and telling
        // the subscribers twice.
        if (focused || !self || instance.get() != self.get() || status) return;
        engine().guard(self.get(), "focus lost", [] { Status(true); });
    });
}

void Stillmark::update() {
    // The back key, and P or the pad's Start.
    if (detectEscapeKey && platform::Input::get().pauseKeyPressed()) TogglePause();
}

void Stillmark::onDestroy() {
    // A duplicate switch leaves start before it registers a watch, so the id can be empty here.
    if (focusWatch_) platform::Lifecycle::off(*focusWatch_);
    focusWatch_.reset();
}

// ---- the pause menu ---------------------------------------------------------------------

void PauseMenuExample::awake() {
    if (platform::GameObject* p = gameObject().findChild(name::kPauseMenuPanel)) {
        panel = p;
        p->setActive(false);
    } else {
        platform::log::error(kPanelMissing);
    }
}

void PauseMenuExample::onEnable() {
    if (!subscription_)
        subscription_ = Stillmark::subscribe([self = platform::Ref<PauseMenuExample>(this)](bool paused) {
            if (self) self->OnPause(paused);
        });
}

void PauseMenuExample::onDisable() {
    if (subscription_) Stillmark::unsubscribe(*subscription_);
    subscription_.reset();
}

void PauseMenuExample::ResumeGame() {
    Stillmark::Status(false);
}

void PauseMenuExample::QuitGame() {
    // The run's play ends here: it is judged against the best before its score is banked.
    BestRun::get().judge(ScoreManager::score);
    Stillmark::Status(false);
    passScene(scene::kMenu);
}

void PauseMenuExample::OnPause(bool paused) {
    if (panel) panel->setActive(paused);
}

}  // namespace aw
