/*
 * Supplies the definitions that the scene recipes are put together from. Calling these functions
 * creates no object: the components are added by the steps attached to a definition, when the
 * object is made. The definitions build on one another, from rectangle to picture to button, so a
 * later step may require what an earlier one added. Steps capture their values by copy, because
 * the arguments are gone by the time they run.
 */
#include "scenes/scene_kit.h"

#include <algorithm>

#include "art/art.h"
#include "platform/core/animation.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "scenes/sprites.h"
#include "state/vocabulary.h"

namespace aw::kit {

using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;

ObjectDef canvas(const std::string& name, int sortOrder) {
    return ObjectDef(name).with([sortOrder](GameObject& o) {
        o.add<platform::Canvas>().sortOrder = sortOrder;
        o.add<platform::UiRect>().stretch();
    });
}

ObjectDef element(const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size) {
    return ObjectDef(name).with([anchor, offset, size](GameObject& o) {
        o.add<platform::UiRect>().anchor(anchor).at(offset).size(size);
    });
}

ObjectDef image(const std::string& name, const std::string& key, Vec2 anchor, Vec2 offset, Vec2 size,
                platform::Color tint) {
    return element(name, anchor, offset, size).with([key, tint](GameObject& o) {
        auto& img = o.add<platform::UiImage>();
        img.sprite = key;
        img.color = tint;
    });
}

ObjectDef button(const std::string& name, const std::string& key, const std::string& label, Vec2 anchor,
                 Vec2 offset, Vec2 size) {
    ObjectDef b = image(name, key, anchor, offset, size);
    b.with([](GameObject& o) { o.add<platform::UiButton>(); });
    // An empty label adds no child. Code that restyles the label through children[0] must
    // therefore pass a text.
    if (!label.empty()) {
        b.child(ObjectDef(name + "Label").with([label](GameObject& o) {
            o.add<platform::UiRect>().stretch();
            auto& t = o.add<platform::UiText>();
            t.text = label;
            t.fontSize = 24.f;
            t.bold = true;
        }));
    }
    return b;
}

ObjectDef text(const std::string& name, const std::string& value, Vec2 anchor, Vec2 offset, Vec2 size,
               float fontSize, platform::Color color) {
    return element(name, anchor, offset, size).with([value, fontSize, color](GameObject& o) {
        auto& t = o.add<platform::UiText>();
        t.text = value;
        t.fontSize = fontSize;
        t.color = color;
    });
}

ObjectDef title(const std::string& name, const std::string& value, Vec2 anchor, Vec2 offset,
                platform::Color color) {
    // A width of 420 leaves 15 units on each side of a 450-wide screen.
    return text(name, value, anchor, offset, {420.f, 64.f}, kTitleSize, color).with([](GameObject& o) {
        o.require<platform::UiText>().bold = true;
    });
}

namespace {

// Fades every picture and text of a tree to `alpha`; only its buttons take taps.
void setTreeAlpha(GameObject& o, float alpha) {
    // The alpha is overwritten, not scaled, so a half-clear colour in a dialog's content ends up
    // as solid as the rest.
    if (auto* img = o.get<platform::UiImage>()) {
        img->color.a = alpha;
        img->raycastTarget = o.get<platform::UiButton>() != nullptr;
    }
    if (auto* t = o.get<platform::UiText>()) t->color.a = alpha;
    for (GameObject* ch : o.transform().children()) setTreeAlpha(*ch, alpha);
}

// Fast at first, then settling: 0.5 gives 0.75. The clamp holds the result at 1 when a frame runs
// past the end.
float easeOut(float t) {
    t = std::clamp(t, 0.f, 1.f);
    return 1.f - (1.f - t) * (1.f - t);
}

}  // namespace

// The outer object carries the Animator and only the box inside it is switched off. An Animator on
// the box would go off with it and could not open it again.
ObjectDef dialog(const std::string& name, Vec2 anchor, Vec2 offset, Vec2 size,
                 std::vector<ObjectDef> content) {
    constexpr float kOpenSeconds = 0.25f, kCloseSeconds = 0.3f, kRise = 14.f;
    const std::string boxName = name + "Box";
    ObjectDef box = image(boxName, "dialogPanel", {0.5f, 0.5f}, {}, size);
    box.with([](GameObject& o) { o.add<platform::UiModal>(); });  // open, it holds the keys' focus
    for (auto& c : content) box.child(std::move(c));
    ObjectDef d = element(name, anchor, offset, size);
    d.child(std::move(box));
    d.with([boxName](GameObject& o) {
        // The box at `alpha` (hidden at 0), `rise` units below its place.
        auto show = [boxName](GameObject& self, float alpha, float rise) {
            GameObject& b = *self.findChild(boxName);
            b.setActive(alpha > 0.f);
            setTreeAlpha(b, alpha);
            b.require<platform::UiRect>().anchoredPosition = {0.f, -rise};
        };
        auto& a = o.add<platform::Animator>();
        a.unscaledTime = true;  // an interface dialog opens and closes even while the game is held
        a.addState("Closed", 1.f, true).track([show](GameObject& self, float) { show(self, 0.f, 0.f); });
        a.addState(aw::anim::kDialog, kOpenSeconds).track([show](GameObject& self, float t) {
            // Halfway, at 0.125 s, k is 0.75: the box is three quarters opaque and 3.5 units below
            // its place.
            float k = easeOut(t / kOpenSeconds);
            show(self, k, kRise * (1.f - k));
        });
        // Closing fades evenly and without movement: after 0.15 s the alpha is 0.5.
        a.addState(aw::anim::kDialogClose, kCloseSeconds).track([show](GameObject& self, float t) {
            show(self, 1.f - std::clamp(t / kCloseSeconds, 0.f, 1.f), 0.f);
        });
        // The close state passes to "Closed" by itself, so a caller has only to play the close
        // state.
        a.addTransition(aw::anim::kDialogClose, "Closed").atExitTime(1.f);
    });
    return d;
}

std::function<void(GameObject&)> drawn(const std::string& key, int order) {
    // The sprite is looked up when the object is made, so a definition can be built before its
    // sprite is registered.
    return [key, order](GameObject& o) {
        o.add<platform::SpriteRenderer>(aw::sprite(key)).sortingOrder = order;
    };
}

ObjectDef sprite(const std::string& name, const std::string& key, platform::Vec3 at, int order) {
    return ObjectDef(name).at(at).with(drawn(key, order));
}

ObjectDef backdrop(const std::string& name, const std::string& key) {
    return ObjectDef(name).at({0.f, 0.f, 10.f}).with([key](GameObject& o) {
        auto& q = o.add<platform::BackgroundQuad>();
        q.texture = key;
        // Wide enough for any phone shape; the stars repeat every 10 world units.
        q.size = {24.f, 20.f};
        // Dividing by the repeat keeps the stars the same size whatever the quad's size: 24 by 20
        // units at a repeat of 10 give 2.4 by 2 copies.
        q.tiling = q.size / art::kStarfieldRepeat;
        q.sortingOrder = -100;
        q.steady = true;  // the far stars stay put while the world shakes
    });
}

}  // namespace aw::kit
