#include "ads/ads_manager.h"

#include <memory>

#include "economy/score_manager.h"
#include "platform/core/animation.h"
#include "state/cenas_manager.h"
#include "state/game_manager.h"
#include "state/saturating.h"
#include "state/scene_objects.h"
#include "state/single_instance.h"
#include "state/vocabulary.h"
#include "ui/alert.h"
#include "ui/ui_manager.h"

namespace aw {

using platform::AdResult;

namespace {

// Runs `entered` each time its state is entered.
class OnEnter : public platform::StateHook {
  public:
    explicit OnEnter(std::function<void()> entered) : entered_(std::move(entered)) {}
    void onStateEnter(platform::Animator&, const platform::StateInfo&) override { entered_(); }

  private:
    std::function<void()> entered_;
};

}  // namespace

void AdsManager::awake() {
    // A later copy stops here and so adds no scene handler of its own.
    if (!claimSingleInstance(*this, instance)) return;
    // A scene always starts with game time running, whatever happened in the one before.
    platform::engine().onSceneLoaded(*this, [self = platform::Ref<AdsManager>(this)](int, int) {
        platform::engine().time().setTimeScale(1.f);
        self->offerOpen_ = false;
    });
}

void AdsManager::update() {
    auto& e = platform::engine();
    platform::Ref<AdsManager> self(this);
    if (e.activeScene() == scene::kGame) {
        // The offer's buttons may sit in a dialog that is hidden until it opens: they are
        // looked for every frame until found.
        if (!Yes)
            if (platform::UiButton* b = sceneComponent<platform::UiButton>(name::kSim)) {
                // Remembering the button keeps the next frame from adding a second listener to it.
                Yes = b;
                b->addClickListener([self] {
                    if (self->offerOpen_) self->AdsBonus();
                });
            }
        if (!No)
            if (platform::UiButton* b = sceneComponent<platform::UiButton>(name::kNao)) {
                No = b;
                b->addClickListener([self] {
                    if (self->offerOpen_) self->CloseAdsBonus();
                });
            }
        if (!offer_) watchOffer();
    } else if (e.activeScene() == scene::kShop && !Ads) {
        if (platform::UiButton* b = sceneComponent<platform::UiButton>(name::kAds)) {
            Ads = b;
            b->addClickListener([self] { self->Bonus(); });
        }
    }
}

void AdsManager::watchOffer() {
    platform::GameObject* alert = platform::engine().find(name::kAlert);
    platform::Animator* a = alert ? alert->get<platform::Animator>() : nullptr;
    if (!a || !a->hasState(anim::kDialog)) return;
    offer_ = a;
    platform::Ref<AdsManager> self(this);
    a->addHook(anim::kDialog, std::make_shared<OnEnter>([self] {
                   if (self) self->offerOpened();
               }));
    if (a->isInState(anim::kDialog)) offerOpened();
}

void AdsManager::offerOpened() {
    // The fight stands still while the player reads the question: nothing moves or shoots until
    // it is answered. The dialog's own animations run on real time.
    offerOpen_ = true;
    restoreTime();
}

std::string AdsManager::ChoosePlacement() {
    return platform::engine().random().intRange(0, 2) == 1 ? placement::kVideo : placement::kRewardedVideo;
}

void AdsManager::show(const std::string& placement, void (AdsManager::*onResult)(AdResult)) {
    auto& e = platform::engine();
    showPending_ = true;
    ++shown_[placement];
    e.time().setTimeScale(0.f);
    platform::Ref<AdsManager> self(this);
    try {
        platform::Adverts::get().show(placement, [self, onResult](AdResult r) {
            // The time comes back first, even when the manager is gone by now.
            if (self) self->showPending_ = false;
            restoreTime();
            AdsManager& m = *self;
            ++m.results_[static_cast<int>(r)];
            (m.*onResult)(r);
        });
    } catch (...) {
        showPending_ = false;
        restoreTime();
        throw;
    }
}

bool AdsManager::holdsTime() {
    return instance && (instance->offerOpen_ || instance->showPending_);
}

void AdsManager::restoreTime() {
    bool paused = pauseSwitch && pauseSwitch();
    platform::engine().time().setTimeScale(paused || holdsTime() ? 0.f : 1.f);
}

// ---- the bonus offer -------------------------------------------------------------------

void AdsManager::AdsBonus() {
    if (jaSim) return;
    // Blocks a second click until the result handler clears it.
    jaSim = true;
    // Drawn once and kept, so that the placement tested for readiness is also the one shown.
    std::string placement = ChoosePlacement();
    if (!showPending_ && platform::Adverts::get().isReady(placement))
        show(placement, &AdsManager::AdsAnaliseNaveBonus);
    else
        jaSim = false;  // no advert, so no result will ever come to clear it
    // The dialog closes whether or not an advert could be shown.
    CloseAdsBonus();
}

void AdsManager::CloseAdsBonus() {
    // A second close of the same offer does nothing; an offer opened while the last one's closing
    // still runs is closed like any other (left open, its "Sim" would pay again and again).
    if (jaNao && !offerOpen_) return;
    jaNao = true;
    // Answered: the fight runs again, unless an advert now on screen holds it until its result.
    offerOpen_ = false;
    restoreTime();
    playAlert(anim::kDialogClose);
    platform::engine().startRoutine(*this, CdNao(++closings_), "CdNao");
}

platform::Routine AdsManager::CdNao(uint64_t closing) {
    // Counted in real time: game time may stand still meanwhile (an advert, the pause, the next
    // offer's question), and a closing that waited for it would leave that offer unanswerable.
    for (double waited = 0.0; waited < kCloseSeconds;) {
        co_await platform::waitNextFrame();
        waited += platform::engine().time().unscaledDeltaTime();
    }
    if (closing == closings_) jaNao = false;  // a later closing still runs otherwise
}

void AdsManager::AdsAnaliseNaveBonus(AdResult result) {
    // Cleared first, so that a reward that cannot be granted still leaves "Sim" working.
    jaSim = false;
    GameManager& gm = *GameManager::instance;
    const int64_t levels = int64_t{gm.PickStatus(status::kHp)} + gm.PickStatus(status::kDano);
    if (result == AdResult::Skipped)
        ScoreManager::instance->SetScore(saturated32(levels / 2 + kBonusSkipped));
    if (result == AdResult::Finished)
        ScoreManager::instance->SetScore(saturated32(levels / 2 + kBonusFinished));
}

// ---- the shop advert -------------------------------------------------------------------

void AdsManager::Bonus() {
    if (showPending_) return;  // the advert asked for has not covered the screen yet
    std::string placement = ChoosePlacement();
    // The player gets no message here; a later click draws a placement again.
    if (!platform::Adverts::get().isReady(placement)) return;
    show(placement, &AdsManager::AdsAnaliseLoja);
}

void AdsManager::AdsAnaliseLoja(AdResult result) {
    if (result == AdResult::Skipped) ScoreManager::instance->SetHighScoreAds(kShopSkipped);
    if (result == AdResult::Finished) ScoreManager::instance->SetHighScoreAds(kShopFinished);
}

// ---- the continue ----------------------------------------------------------------------

void AdsManager::AdsBtn() {
    // A continue already granted refuses another advert while this flag is set.
    if (jaVisto) return;
    if (showPending_) return;
    if (!platform::Adverts::get().isReady(placement::kRewardedVideo)) return;
    show(placement::kRewardedVideo, &AdsManager::AdsAnalise);
}

void AdsManager::AdsAnalise(AdResult result) {
    // Unlike the bonus and the shop, a skipped advert earns nothing here.
    if (result != AdResult::Finished) return;
    passScene(scene::kGame);
    // Reached after a finished advert, so one that was skipped or failed can be asked for again.
    jaVisto = true;
    UIManager::instance->HpOut();
}

}  // namespace aw
