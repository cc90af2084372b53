#include "scenes/scene_kit.h"

#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "scenes/sprites.h"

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

ObjectDef sprite(const std::string& name, const std::string& key, platform::Vec3 at, int order) {
    return ObjectDef(name).at(at).with([key, order](GameObject& o) {
        o.add<platform::SpriteRenderer>(aw::sprite(key)).sortingOrder = order;
    });
}

ObjectDef backdrop(const std::string& name, const std::string& key) {
    return ObjectDef(name).at({0.f, 0.f, 10.f}).with([key](GameObject& o) {
        auto& q = o.add<platform::BackgroundQuad>();
        q.texture = key;
        // Wide enough for any phone shape; the stars repeat every 10 world units.
        q.size = {24.f, 20.f};
        q.tiling = {2.4f, 2.f};
        q.sortingOrder = -100;
    });
}

}  // namespace aw::kit
