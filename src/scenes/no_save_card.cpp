/*
 * Builds the definition of a hidden, full-screen card that says the save cannot be kept and offers
 * two buttons. The layout is nested definitions, and the last step, run when the object is made,
 * ties its parts to a NoSaveCard behaviour. The folder and reason texts start empty and are handed
 * to that behaviour.
 */
#include "scenes/no_save_card.h"

#include "platform/core/engine.h"
#include "platform/ui/ui.h"
#include "scenes/scene_kit.h"
#include "ui/no_save_card.h"

namespace aw {

using platform::Color;
using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;

namespace {

constexpr Vec2 kCentre{0.5f, 0.5f};
constexpr Color kWarning{1.f, 0.35f, 0.35f, 1.f};  // as the game-over title
constexpr Color kLabel{0.75f, 0.8f, 0.95f, 1.f};
constexpr Color kGold{1.f, 0.85f, 0.3f, 1.f};

// The step can require a UiText because kit::text has already added one in an earlier step.
ObjectDef wrapped(const char* name, const char* value, Vec2 at, Vec2 size, float fontSize, Color color) {
    return kit::text(name, value, kCentre, at, size, fontSize, color).with([](GameObject& o) {
        o.require<platform::UiText>().wrap = true;
    });
}

}  // namespace

ObjectDef noSaveCard() {
    // A dim over the screen that takes the pointer: only the card's buttons are pressed.
    ObjectDef card =
        kit::image(no_save::kCard, "", kCentre, {}, {450.f, 800.f}, {0.01f, 0.01f, 0.05f, 0.94f});
    card.with([](GameObject& o) {
        // Stretching replaces the 450 x 800 size given above, so the dim also covers a screen of
        // another shape.
        o.require<platform::UiRect>().stretch();
        o.add<platform::UiModal>();
    });
    card.inactive();
    ObjectDef box = kit::image("NoSaveBox", "dialogPanel", kCentre, {}, {420.f, 560.f});
    box.child(kit::title("NoSaveTitle", "NO SAVE", kCentre, {0.f, 230.f}, kWarning));
    box.child(wrapped("NoSaveBody", "Your points and upgrades cannot be kept, so the game cannot start.",
                      {0.f, 162.f}, {340.f, 60.f}, 19.f, {1.f, 1.f, 1.f, 1.f}));
    box.child(
        kit::text("NoSaveFolderLabel", "DATA FOLDER", kCentre, {0.f, 112.f}, {340.f, 22.f}, 15.f, kLabel));
    box.child(wrapped(no_save::kFolder, "", {0.f, 80.f}, {360.f, 44.f}, 16.f, kGold));
    box.child(
        kit::text("NoSaveReasonLabel", "WHAT WENT WRONG", kCentre, {0.f, 42.f}, {340.f, 22.f}, 15.f, kLabel));
    // The reason runs down from under its label, one line or several.
    box.child(wrapped(no_save::kReason, "", {0.f, -30.f}, {360.f, 110.f}, 16.f, {1.f, 1.f, 1.f, 1.f})
                  .with([](GameObject& o) {
                      // The text box is 110 high around -30, so its top lies at 25, just under the
                      // label, which ends at 31. Centred text would leave a gap under the label
                      // when the reason is short.
                      o.require<platform::UiText>().verticalAlign = platform::UiTextVAlign::Top;
                  }));
    box.child(kit::button(no_save::kTryAgain, "buttonBackground", "TRY AGAIN", kCentre, {0.f, -146.f},
                          {280.f, 64.f}));
    box.child(kit::button(no_save::kBack, "buttonBackground", "BACK", kCentre, {0.f, -222.f}, {280.f, 64.f}));
    card.child(std::move(box));
    card.with([](GameObject& o) {
        auto& behaviour = o.add<NoSaveCard>();
        behaviour.folderText = o.requireChild(no_save::kFolder).require<platform::UiText>();
        behaviour.reasonText = o.requireChild(no_save::kReason).require<platform::UiText>();
        // The listeners hold a Ref and test it, so a press after the behaviour is gone does
        // nothing.
        platform::Ref<NoSaveCard> ref(behaviour);
        o.requireChild(no_save::kTryAgain).require<platform::UiButton>().addClickListener([ref] {
            if (ref) ref->TryAgain();
        });
        auto& back = o.requireChild(no_save::kBack).require<platform::UiButton>();
        // The back key acts as a press of this button and closes the card through the same
        // listener.
        back.backButton = true;
        back.addClickListener([ref] {
            if (ref) ref->Close();
        });
    });
    return card;
}

}  // namespace aw
