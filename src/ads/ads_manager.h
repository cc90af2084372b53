#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/ads/ads.h"
#include "platform/core/animation.h"
#include "platform/core/engine.h"
#include "platform/ui/ui.h"

namespace aw {

// The rewarded adverts: the bonus offer of the game scene, the shop advert and the continue of
// the game-over scene. A resident manager, spawned on every scene load; it binds the buttons of
// the game and shop scenes as those scenes load, shows the adverts and grants their rewards.
//
// Game time stands still while the bonus offer asks and while an advert is on screen: the time
// scale is 0 from the moment the offer opens until it is answered, and from the moment an advert
// is shown until its result arrives. The answer, or the result, gives back the time scale that
// the pause switch calls for; the pause switch, resuming, keeps a hold that is still on. Every
// scene starts at 1.
class AdsManager : public platform::Behaviour {
  public:
    // Run points of a bonus advert: (hp + dano) / 2 plus this.
    static constexpr int kBonusSkipped = 6;
    static constexpr int kBonusFinished = 10;
    // Banked points of a shop advert.
    static constexpr int kShopSkipped = 2;
    static constexpr int kShopFinished = 4;
    // The closing of the bonus offer, in real time.
    static constexpr double kCloseSeconds = 0.8;

    static inline platform::Ref<AdsManager> instance;
    // Whether the game is paused by its pause switch. The pause switch installs it; without one
    // the game is never paused.
    static inline std::function<bool()> pauseSwitch;

    bool jaVisto = false;                   // the continue advert was watched to the end this run
    platform::Ref<platform::UiButton> Ads;  // the shop's "Ads"
    platform::Ref<platform::UiButton> Yes;  // the bonus offer's "Sim"
    platform::Ref<platform::UiButton> No;   // the bonus offer's "Nao"
    bool jaSim = false;                     // the bonus offer was accepted; its advert's result is due
    bool jaNao = false;                     // the last offer's closing runs (0.8 s of real time)

    void awake() override;
    // Binds the buttons of the game and shop scenes once per scene load.
    void update() override;

    // The bonus offer: "Sim" accepts it, "Nao" (and the acceptance) closes it.
    void AdsBonus();
    void CloseAdsBonus();
    // The closing numbered `closing`; it ends jaNao unless a later closing has begun since.
    platform::Routine CdNao(uint64_t closing);
    void AdsAnaliseNaveBonus(platform::AdResult result);
    // The shop advert.
    void Bonus();
    void AdsAnaliseLoja(platform::AdResult result);
    // The continue of the game-over screen.
    void AdsBtn();
    void AdsAnalise(platform::AdResult result);

    // "video" or "rewardedVideo", each with probability 1/2.
    std::string ChoosePlacement();

    // An advert has been shown and its result has not come yet.
    bool showPending() const { return showPending_; }
    // The bonus offer dialog is open: opened and not closed since. Game time stands still
    // meanwhile.
    bool offerOpen() const { return offerOpen_; }
    // Whether the live manager holds game time: the offer asks, or an advert is on screen.
    static bool holdsTime();
    // For the run report: adverts shown by placement, results by kind.
    const std::map<std::string, uint64_t>& shown() const { return shown_; }
    uint64_t results(platform::AdResult r) const { return results_[static_cast<int>(r)]; }

  private:
    // Shows an advert with game time stopped; `onResult` runs once the time is given back.
    void show(const std::string& placement, void (AdsManager::*onResult)(platform::AdResult));
    // Sets the time scale to 0 while game time is held or the game is paused, else to 1.
    static void restoreTime();
    void watchOffer();
    void offerOpened();

    bool showPending_ = false;
    bool offerOpen_ = false;
    uint64_t closings_ = 0;                    // closings of the offer begun so far
    platform::Ref<platform::Animator> offer_;  // the "Alert" dialog whose opening is watched
    std::map<std::string, uint64_t> shown_;
    uint64_t results_[3] = {0, 0, 0};
};

}  // namespace aw
