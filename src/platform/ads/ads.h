#pragma once
// Full-screen rewarded adverts. The game talks to an AdvertService: is an advert ready in a
// placement (a name the game chooses), and show one with a handler that receives the result.
// A phone build can put a real advert library behind this interface; the in-house service shows
// the game's own promotional card, whose title, picture and placements the game supplies.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ads/card_painter.h"
#include "platform/core/engine.h"
#include "platform/core/math.h"

namespace platform {

enum class AdResult { Failed, Skipped, Finished };
const char* toString(AdResult r);

class AdvertService {
  public:
    virtual ~AdvertService() = default;
    // An advert can be shown in `placement` now.
    virtual bool isReady(const std::string& placement) = 0;
    // Shows an advert full-screen. `onResult` is called exactly once, later, on the game thread,
    // with Failed (could not show, or broke off), Skipped (closed early) or Finished (watched).
    virtual void show(const std::string& placement, std::function<void(AdResult)> onResult) = 0;
    // An advert covers the screen: gameplay should not see the pointer.
    virtual bool blocksInput() const { return false; }
    // Draws the advert over the frame, for services that draw their own.
    virtual void drawOverlay(SDL_Renderer* /*renderer*/) {}
};

// The service of this process.
class Adverts {
  public:
    // The service set last. Until one is set: a service that is never ready (and whose show is
    // an error, since the game only shows adverts that are ready).
    static AdvertService& get();
    // Replaces the service (nullptr: back to none).
    static void set(std::unique_ptr<AdvertService> service);
};

// Draws the current service's advert, if it shows one, over everything else.
void drawAdvertOverlay(SDL_Renderer* renderer);

// What the game puts on the in-house card, and where the card may be shown.
struct AdvertCard {
    std::vector<std::string> placements;  // the placements the in-house service answers
    // Stroked across the top of the card in capitals: letters A to Z, digits and spaces.
    std::string title;
    // Draws the game's picture centred on `centre`, about `size` pixels across from its centre
    // to its edge; `seconds` is how long the card has been shown, for motion.
    std::function<void(CardPainter& painter, SDL_FPoint centre, float size, float seconds)> picture;
};

// How every in-house advert ends: the runner's --ads option.
//   Finish: the countdown runs to its end; Skip: closed after 1 s; Fail: Failed at the next
//   frame; None: no advert is ever ready.
// The close button works with any outcome.
enum class AdOutcome { Finish, Skip, Fail, None };
std::optional<AdOutcome> parseAdOutcome(std::string_view text);

// The in-house service: a short animated card of the game with a countdown, over a dark backdrop,
// with a close button at the top-right corner. The countdown runs on unscaled frame time, so an
// advert shown while the game is frozen (time scale 0) still ends. Results are delivered from the
// service's frame step (before the behaviours' updates), inside the engine's error guard.
class HouseAdverts : public AdvertService, public Subsystem {
  public:
    static constexpr double kCountdownSeconds = 5.0;
    static constexpr double kScriptedSkipSeconds = 1.0;

    // Registers its frame step with `engine`; the service must not outlive the engine.
    HouseAdverts(Engine& engine, AdvertCard card, AdOutcome outcome = AdOutcome::Finish);
    ~HouseAdverts() override;

    bool isReady(const std::string& placement) override;
    void show(const std::string& placement, std::function<void(AdResult)> onResult) override;
    bool blocksInput() const override { return open_; }
    void drawOverlay(SDL_Renderer* renderer) override;

    AdOutcome outcome() const { return outcome_; }
    void setOutcome(AdOutcome o) { outcome_ = o; }
    bool isOpen() const { return open_; }
    const std::string& placement() const { return placement_; }
    // Seconds the open advert has been shown, and whole seconds left on its countdown.
    double elapsed() const { return static_cast<double>(elapsedUs_) / 1e6; }
    int secondsLeft() const;
    // Results delivered so far, by kind, for the run report.
    uint64_t count(AdResult r) const { return counts_[static_cast<int>(r)]; }

    // The close button in screen points (origin bottom-left, y up), as hit by the pointer.
    static Rect closeButton(int screenW, int screenH);

    // Subsystem: deliver results and advance the countdown (input), watch for a tap on the close
    // button (endFrame).
    void input() override;
    void endFrame() override;

  private:
    struct Pending {
        std::function<void(AdResult)> handler;
        AdResult result;
        uint64_t frame;  // the frame of the refused show
    };
    void deliver(std::function<void(AdResult)> handler, AdResult result);

    Engine& engine_;
    AdvertCard card_;
    AdOutcome outcome_;
    bool open_ = false;
    std::string placement_;
    std::function<void(AdResult)> handler_;
    uint64_t openedFrame_ = 0;
    int64_t elapsedUs_ = 0;
    bool closeTapped_ = false;
    std::vector<Pending> failures_;  // shows refused, answered at the next frame step
    uint64_t counts_[3] = {0, 0, 0};
};

}  // namespace platform
