/*
 * Holds the process's advert service and implements the in-house one, which shows a countdown card
 * and reports how it ended. show() either opens the card or queues a refusal; input() answers
 * queued refusals, advances the countdown and delivers the result. endFrame() only notes a request
 * to close, which the next input() turns into Skipped. drawOverlay() reads the same open flag and
 * elapsed time and changes neither. An open card keeps the input captured, and both its normal end
 * and the destructor release it.
 */
#include "platform/ads/ads.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <iterator>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/input/input.h"
#include "platform/render/render.h"
#include "platform/render/text.h"
#include "platform/ui/ui.h"

namespace platform {

namespace {

// Time is summed and compared in whole microseconds, so adding up many frames loses nothing: 5.0 s
// becomes 5000000.
constexpr int64_t kCountdownUs = static_cast<int64_t>(HouseAdverts::kCountdownSeconds * 1e6);
constexpr int64_t kScriptedSkipUs = static_cast<int64_t>(HouseAdverts::kScriptedSkipSeconds * 1e6);

// Until the game sets a service: never ready, and showing anyway is a fault of the caller.
class NoAdverts : public AdvertService {
  public:
    bool isReady(const std::string&) override { return false; }
    void show(const std::string& placement, std::function<void(AdResult)>) override {
        throw std::logic_error("advert \"" + placement + "\" shown while no advert service is running");
    }
};

std::unique_ptr<AdvertService>& service() {
    static std::unique_ptr<AdvertService> s;
    return s;
}

// Set by the constructor and cleared by the destructor only if it still names that object, so a
// replacement built before the old service is destroyed stays registered.
HouseAdverts* liveHouse = nullptr;  // for the run report

}  // namespace

const char* toString(AdResult r) {
    switch (r) {
        case AdResult::Failed:
            return "Failed";
        case AdResult::Skipped:
            return "Skipped";
        case AdResult::Finished:
            return "Finished";
    }
    // Reached only by a value outside the enum.
    return "?";
}

AdvertService& Adverts::get() {
    // Static, so the reference returned stays valid after the call.
    static NoAdverts none;
    return service() ? *service() : none;
}

void Adverts::set(std::unique_ptr<AdvertService> s) {
    // The assignment destroys the previous service: a reference kept from an earlier get() must
    // not be used afterwards.
    service() = std::move(s);
}

void drawAdvertOverlay(SDL_Renderer* renderer) {
    Adverts::get().drawOverlay(renderer);
}

std::optional<AdOutcome> parseAdOutcome(std::string_view text) {
    if (text == "finish") return AdOutcome::Finish;
    if (text == "skip") return AdOutcome::Skip;
    if (text == "fail") return AdOutcome::Fail;
    if (text == "none") return AdOutcome::None;
    return std::nullopt;
}

// ---- the in-house service -----------------------------------------------------------------

HouseAdverts::HouseAdverts(Engine& engine, AdvertCard card, AdOutcome outcome)
    : engine_(engine), card_(std::move(card)), outcome_(outcome) {
    engine_.addSubsystem(this);
    liveHouse = this;
    // The lambda captures nothing and goes through liveHouse, so it can still run after this
    // service is destroyed; the field is then null.
    engine_.addReportField("adverts", [](nlohmann::json& out) {
        if (!liveHouse) {
            out = nullptr;
            return;
        }
        out = {{"finished", liveHouse->count(AdResult::Finished)},
               {"skipped", liveHouse->count(AdResult::Skipped)},
               {"failed", liveHouse->count(AdResult::Failed)}};
    });
}

HouseAdverts::~HouseAdverts() {
    // Without this, destroying the service under an open advert would leave the input captured.
    if (open_) Input::get().setCapturedByOverlay(false);
    // Addresses are compared before anything is called, so an engine that has gone or been
    // replaced is left alone.
    if (Engine::exists() && &Engine::current() == &engine_) engine_.removeSubsystem(this);
    if (liveHouse == this) liveHouse = nullptr;
}

bool HouseAdverts::isReady(const std::string& placement) {
    // An open advert does not count here, and neither does the Fail outcome: both still report
    // ready, and show() refuses them.
    return outcome_ != AdOutcome::None &&
           std::find(card_.placements.begin(), card_.placements.end(), placement) != card_.placements.end();
}

void HouseAdverts::show(const std::string& placement, std::function<void(AdResult)> onResult) {
    uint64_t frame = engine_.time().frameCount();
    // Refusals are answered from the next frame step too, never from inside show().
    if (open_ || !isReady(placement) || outcome_ == AdOutcome::Fail) {
        // A refusal touches none of the open advert's state, so a second show() cannot disturb the
        // first one's handler or countdown.
        failures_.push_back({std::move(onResult), AdResult::Failed, frame});
        return;
    }
    open_ = true;
    Input::get().setCapturedByOverlay(true);
    placement_ = placement;
    handler_ = std::move(onResult);
    // input() and endFrame() skip this frame, so the press that asked for the advert cannot also
    // close it and the frame's time is not counted.
    openedFrame_ = frame;
    elapsedUs_ = 0;
    closeTapped_ = false;
}

int HouseAdverts::secondsLeft() const {
    int64_t left = std::max<int64_t>(0, kCountdownUs - elapsedUs_);
    // Rounds up, so the dial shows 0 only when no time is left: 4200000 us left gives 5, and 1 us
    // gives 1.
    return static_cast<int>((left + 999999) / 1000000);
}

void HouseAdverts::deliver(std::function<void(AdResult)> handler, AdResult result) {
    // The enum's values index counts_, so a new result needs a larger array. Counting comes first
    // and includes results without a handler.
    ++counts_[static_cast<int>(result)];
    if (handler) engine_.guard(nullptr, "advert result", [&] { handler(result); });
}

void HouseAdverts::input() {
    uint64_t frame = engine_.time().frameCount();
    if (!failures_.empty()) {
        // Handlers may show again: take the due ones out first.
        std::vector<Pending> due;
        // Refusals of this frame stay in front and older ones move behind them, both in their
        // order. One from frame 10 is due in frame 11; one made by a handler during frame 11 has
        // 11 >= 11 and waits for frame 12.
        auto later = std::stable_partition(failures_.begin(), failures_.end(),
                                           [&](const Pending& p) { return p.frame >= frame; });
        std::move(later, failures_.end(), std::back_inserter(due));
        failures_.erase(later, failures_.end());
        for (Pending& p : due) deliver(std::move(p.handler), p.result);
    }
    // Tested after the refusals are delivered, since one of their handlers may just have opened an
    // advert; that one starts counting in the next frame.
    if (!open_ || frame <= openedFrame_) return;
    // At 60 frames a second each step adds 16667 us, so the 300th step reaches 5000100 and ends
    // the countdown.
    elapsedUs_ += std::llround(static_cast<double>(engine_.time().unscaledDeltaTime()) * 1e6);
    std::optional<AdResult> result;
    // A close request is tested first, so it gives Skipped even in the step in which the countdown
    // runs out.
    if (closeTapped_)
        result = AdResult::Skipped;
    else if (outcome_ == AdOutcome::Skip && elapsedUs_ >= kScriptedSkipUs)
        result = AdResult::Skipped;
    else if (elapsedUs_ >= kCountdownUs)
        result = AdResult::Finished;
    if (!result) return;
    // The handler is taken out and the advert fully closed before delivery, so the handler can
    // call show() again without being refused or having its new state overwritten.
    auto handler = std::move(handler_);
    handler_ = nullptr;
    open_ = false;
    Input::get().setCapturedByOverlay(false);
    closeTapped_ = false;
    deliver(std::move(handler), *result);
}

void HouseAdverts::endFrame() {
    if (!open_ || engine_.time().frameCount() <= openedFrame_) return;
    const Input& in = Input::get();
    if (in.overlayPointerBegan() &&
        closeButton(Screen::width(), Screen::height()).contains(in.pointerPosition()))
        closeTapped_ = true;
    // Keys and pads close it too: Enter or A press its close button, the back key (Escape, B)
    // goes back through it.
    if (in.overlayKeyPressed(Key::Enter) || in.overlayPadPressed(PadButton::A) || in.overlayBackPressed())
        closeTapped_ = true;
}

Rect HouseAdverts::closeButton(int screenW, int screenH) {
    // On a 1920 x 1080 screen r is 48.6, the centre lies 77.76 in from the top and right edges,
    // and half is 68.04, which leaves a margin of 9.72. The minimum of 16 applies when the shorter
    // side is under about 356.
    float r = std::max(16.f, static_cast<float>(std::min(screenW, screenH)) * 0.045f);
    float cx = static_cast<float>(screenW) - r * 1.6f;
    float cy = static_cast<float>(screenH) - r * 1.6f;  // y up
    float half = r * 1.4f;                              // a little larger than drawn: easy to hit
    return {cx - half, cy - half, half * 2.f, half * 2.f};
}

// ---- drawing ------------------------------------------------------------------------------

namespace {

SDL_Color rgba(uint32_t rgb, int a = 255) {
    return cardColor(rgb, a);
}

// The card's text in the interface's font: one line centred on x = cx with the top of its capitals
// at y, `capitals` pixels tall, made smaller where it would be wider than `widest`.
void cardText(SDL_Renderer* r, const std::string& s, float cx, float y, float capitals, float widest,
              bool bold, SDL_Color col) {
    text::Style style;
    style.bold = bold;
    style.color = {col.r / 255.f, col.g / 255.f, col.b / 255.f, col.a / 255.f};
    // DejaVu's capitals are 0.73 of its size.
    style.pixelSize = std::max(1, static_cast<int>(std::lround(capitals / 0.729f)));
    // Measured at the wanted size, then scaled in proportion: a 40 pixel size that comes out 500
    // wide with 400 allowed becomes 32.
    int w = text::rendered(r, s, style).w;
    if (w > widest && w > 0)
        style.pixelSize = std::max(
            1, static_cast<int>(static_cast<float>(style.pixelSize) * widest / static_cast<float>(w)));
    text::drawLine(r, s, style, cx, y, text::Align::Center);
}

// A small hash for the card's star field: the same stars on every frame.
float hash01(uint32_t n) {
    n = (n ^ 61u) ^ (n >> 16);
    n *= 9u;
    n ^= n >> 4;
    n *= 0x27d4eb2du;
    n ^= n >> 15;
    // The low 24 bits fit a float exactly, so the result lies in 0..1 and never reaches 1.
    return static_cast<float>(n & 0xFFFFFF) / static_cast<float>(0x1000000);
}

}  // namespace

void HouseAdverts::drawOverlay(SDL_Renderer* renderer) {
    if (!open_ || !renderer) return;
    // The renderer's blend mode and colour are shared with other drawing, so they are saved here
    // and put back at the end.
    SDL_BlendMode oldBlend;
    Uint8 oldR, oldG, oldB, oldA;
    SDL_GetRenderDrawBlendMode(renderer, &oldBlend);
    SDL_GetRenderDrawColor(renderer, &oldR, &oldG, &oldB, &oldA);
    SDL_SetRenderDrawBlendMode(renderer, SDL_BLENDMODE_BLEND);

    const float W = static_cast<float>(Screen::width()), H = static_cast<float>(Screen::height());
    const float t = static_cast<float>(elapsed());
    CardPainter p;

    // Backdrop over the frozen game, the bars round a letterboxed screen included.
    const SDL_Color shade = rgba(0x05030C, 228);
    fillWholeTarget(renderer, Color{shade.r / 255.f, shade.g / 255.f, shade.b / 255.f, shade.a / 255.f});

    // The card.
    float cw = std::min(W * 0.84f, H * 0.56f), ch = cw * 1.38f;
    // At 1920 x 1080 the height sets the limit: cw is 604.8 and ch about 834.6. The card is never
    // taller than about 0.77 of the screen.
    float cx = (W - cw) * 0.5f, cy = (H - ch) * 0.5f;
    p.rect(cx - 6, cy - 6, cw + 12, ch + 12, rgba(0x39E6FF, 40));
    p.rect(cx, cy, cw, ch * 0.55f, rgba(0x2B0F6B), rgba(0x5A1A8E));
    p.rect(cx, cy + ch * 0.55f, cw, ch * 0.45f, rgba(0x5A1A8E), rgba(0x0B1540));
    // Drifting stars.
    for (uint32_t i = 0; i < 46; ++i) {
        float sx = cx + 4 + hash01(i * 3 + 1) * (cw - 8);
        float speed = 18.f + hash01(i * 3 + 2) * 50.f;
        // The remainder wraps a star that has drifted off the bottom back to the top.
        float sy = std::fmod(hash01(i * 3 + 3) * ch + t * speed, ch - 6.f);
        float size = 1.f + hash01(i * 7 + 5) * 2.2f;
        p.rect(sx, cy + 3 + sy, size, size, rgba(0xDDEBFF, 90 + static_cast<int>(hash01(i + 99) * 140)));
    }
    p.frame(cx, cy, cw, ch, 2.f, rgba(0x6FF3FF, 200));
    // The painter only collects shapes while cardText draws at once, so the shapes must be flushed
    // before any text that lies over them.
    p.draw(renderer);

    // Title, over a pink shadow.
    float unit = cw / 62.f;
    float titleY = cy + ch * 0.07f;
    cardText(renderer, card_.title, W * 0.5f + unit * 0.5f, titleY + unit * 0.5f, unit * 6.f, cw * 0.9f, true,
             rgba(0xFF3FA4, 200));
    cardText(renderer, card_.title, W * 0.5f, titleY, unit * 6.f, cw * 0.9f, true, rgba(0xFFFFFF));
    p.rect(W * 0.5f - cw * 0.3f, titleY + unit * 8.2f, cw * 0.6f, 2.f, rgba(0x6FF3FF, 160));

    // The game's picture.
    if (card_.picture) card_.picture(p, {W * 0.5f, cy + ch * 0.47f}, cw * 0.13f, t);

    // The countdown: a number inside a ring that empties as the seconds go.
    SDL_FPoint dial{W * 0.5f, cy + ch * 0.82f};
    float dr = cw * 0.12f;
    float left = static_cast<float>(std::max<int64_t>(0, kCountdownUs - elapsedUs_)) /
                 static_cast<float>(kCountdownUs);
    p.disc(dial, dr, rgba(0x12082E, 230));
    p.ring(dial, dr - 4.f, dr, rgba(0xFFFFFF, 50));
    // Starts at the top (minus a quarter turn) and sweeps the fraction left: after 2 s of 5 that
    // is 0.6 of a circle.
    p.arc(dial, dr - 5.f, dr + 1.f, -1.5707963f, 6.2831853f * left, rgba(0x6FF3FF));
    p.draw(renderer);
    cardText(renderer, "REWARD IN", W * 0.5f, dial.y - dr - unit * 7.5f, unit * 3.3f, cw * 0.9f, false,
             rgba(0xBFD8FF, 220));
    float du = dr * 0.19f;
    cardText(renderer, std::to_string(secondsLeft()), dial.x, dial.y - du * 3.f, du * 6.f, dr * 1.6f, true,
             rgba(0xFFFFFF));

    // The close button at the top-right corner of the screen.
    Rect close = closeButton(Screen::width(), Screen::height());
    // closeButton() has y up and drawing has y down, hence the flip. Its width is 2.8 radii, so
    // dividing by 2.8 gives back the drawn radius.
    SDL_FPoint xc{close.x + close.w * 0.5f, H - (close.y + close.h * 0.5f)};
    float xr = close.w / 2.8f;
    p.disc(xc, xr, rgba(0x1A1030, 235));
    p.ring(xc, xr - 2.5f, xr, rgba(0xFFFFFF, 220));
    // Played by keys: the close button wears the interface's focus colour.
    if (interfaceKeysInUse()) {
        p.ring(xc, xr + 2.f, xr + 7.f, rgba(0x05050F, 215));
        p.ring(xc, xr + 3.5f, xr + 6.f, rgba(0xFFCC26));
    }
    float k = xr * 0.42f;
    p.line({xc.x - k, xc.y - k}, {xc.x + k, xc.y + k}, xr * 0.22f, rgba(0xFFFFFF));
    p.line({xc.x - k, xc.y + k}, {xc.x + k, xc.y - k}, xr * 0.22f, rgba(0xFFFFFF));

    p.draw(renderer);
    // Restored only after the last draw, because untextured geometry is blended with the
    // renderer's own draw blend mode.
    SDL_SetRenderDrawBlendMode(renderer, oldBlend);
    SDL_SetRenderDrawColor(renderer, oldR, oldG, oldB, oldA);
}

}  // namespace platform
