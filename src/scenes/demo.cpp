/*
 * Builds one scene out of object definitions and ties its parts together by name, so the
 * behaviours and the slider's listener look up their texts through the engine when there is
 * something to show. Rocks move between four walls and set off the ring's trigger, a ray from the
 * ship sizes the ship's own beam child, and a button and a slider both act on one audio source.
 * The canvas has to be placed before the click and slider listeners are attached, because they are
 * reached by name among the placed objects.
 */
#include "scenes/demo.h"

#include <string>

#include "audio/sounds.h"
#include "platform/audio/audio.h"
#include "platform/core/animation.h"
#include "platform/physics/physics.h"
#include "platform/render/render.h"
#include "platform/ui/ui.h"
#include "scenes/scene_kit.h"
#include "scenes/sprites.h"
#include "state/vocabulary.h"

namespace aw {

using platform::GameObject;
using platform::ObjectDef;
using platform::Vec2;
using platform::Vec3;

namespace {

// Counts the asteroids passing through its trigger ring and shows the count.
struct TriggerCounter : platform::Behaviour {
    int count = 0;
    void onTriggerEnter(platform::Collider2D&) override {
        // Counts entries, not different rocks: one that leaves the ring and drifts back in counts
        // again. The count goes on even when the text is not found.
        ++count;
        if (auto* t = platform::engine().find(name::demo::kTriggerText))
            t->require<platform::UiText>().text = "trigger: " + std::to_string(count);
    }
};

// Casts a ray straight up each frame and stretches the beam to the first hit.
struct RayBeam : platform::Behaviour {
    void update() override {
        Vec2 origin = transform().position().xy();
        // From the ship at y -6.4 the ray reaches y 7.6, short of the top wall, whose lower edge
        // is at y 10, so the wall never shows as a hit.
        platform::RaycastHit2D hit = platform::Physics2D::raycast(origin, {0.f, 1.f}, 14.f);
        float length = hit ? hit.distance : 14.f;
        GameObject* beam = gameObject().findChild(name::demo::kBeam);
        // The beam is centred on its object, so it sits at half the length and is scaled to the
        // whole: a hit at distance 6 gives centre 3 and height 6. The beam child must exist under
        // the owner.
        beam->transform().setLocalPosition({0.f, length * 0.5f, 0.f});
        beam->transform().setLocalScale({0.6f, length, 1.f});
        if (auto* t = platform::engine().find(name::demo::kRayText))
            t->require<platform::UiText>().text =
                hit ? "ray hit at " + std::to_string(hit.point.y).substr(0, 4) : std::string("ray: clear");
    }
};

// Keeps the asteroids inside walls of the view.
ObjectDef wall(const std::string& name, Vec3 at, Vec2 size) {
    // Only a collider is added, with no picture and no body, so the walls are unseen.
    return ObjectDef(name).at(at).with(
        [size](GameObject& o) { o.add<platform::BoxCollider2D>().setSize(size); });
}

ObjectDef rock(int i) {
    // For i from 0 to 4 this gives x -3.5, -1.75, 0, 1.75 and 3.5, with heights 5, 4, 3, 5 and 4,
    // so the rocks start apart from each other.
    float x = -3.5f + 1.75f * static_cast<float>(i);
    return ObjectDef("Rock" + std::to_string(i))
        .at({x, 5.f - static_cast<float>(i % 3), 0.f})
        .with([i](GameObject& o) {
            o.add<platform::SpriteRenderer>(sprite("asteroid" + std::to_string(i % 2))).sortingOrder = 5;
            auto& body = o.add<platform::Rigidbody2D>();
            // The sideways speed falls from 1.5 to -1.3 and changes sign after the third rock, so
            // the outer rocks head inwards. The vertical speed is -2, -1.1 or -0.2: all start
            // downwards.
            body.setVelocity({1.5f - 0.7f * static_cast<float>(i), -2.f + 0.9f * static_cast<float>(i % 3)});
            body.setAngularVelocity(40.f * static_cast<float>(i + 1));
            o.add<platform::CircleCollider2D>().setRadius(0.45f);
        });
}

}  // namespace

void buildDemoScene(platform::Engine& e) {
    e.place(
        ObjectDef(name::kMainCamera).tagged(tag::kMainCamera).at({0.f, 0.f, -10.f}).with([](GameObject& o) {
            o.add<platform::Camera>();
        }));
    e.place(kit::backdrop("Background", "starfieldGame"));
    e.place(wall("WallLeft", {-6.1f, 0.f, 0.f}, {1.f, 22.f}));
    e.place(wall("WallRight", {6.1f, 0.f, 0.f}, {1.f, 22.f}));
    // The top and bottom walls are 14 wide and reach past the outer edges of the side walls at
    // 6.6, which closes the corners.
    e.place(wall("WallTop", {0.f, 10.5f, 0.f}, {14.f, 1.f}));
    e.place(wall("WallBottom", {0.f, -8.5f, 0.f}, {14.f, 1.f}));
    for (int i = 0; i < 5; ++i) e.place(rock(i));

    e.place(ObjectDef("Ring").at({0.f, 1.f, 0.f}).with([](GameObject& o) {
        o.add<platform::SpriteRenderer>(sprite("healEffect")).sortingOrder = 4;
        auto& c = o.add<platform::CircleCollider2D>();
        c.setRadius(0.8f);
        // As a trigger the ring reports contacts to TriggerCounter and does not push the rocks
        // away.
        c.setTrigger(true);
        o.add<TriggerCounter>();
    }));

    ObjectDef ship("Ship");
    ship.at({0.f, -6.4f, 0.f}).with([](GameObject& o) {
        o.add<platform::SpriteRenderer>(sprite("playerShip")).sortingOrder = 10;
        o.add<RayBeam>();
    });
    ship.child(ObjectDef(name::demo::kBeam).with([](GameObject& o) {
        o.add<platform::SpriteRenderer>(sprite("laserMiddle")).sortingOrder = 8;
    }));
    e.place(ship);

    e.place(ObjectDef("Boom").at({-3.5f, -3.5f, 0.f}).with([](GameObject& o) {
        o.add<platform::SpriteRenderer>(sprite("explosion0")).sortingOrder = 6;
        auto& a = o.add<platform::Animator>();
        a.addState("Explode", 1.f, true)
            .track(
                platform::frameTrack(frameKeys("explosion"), 8.f, [](GameObject& self, const std::string& k) {
                    // The track hands over a frame's key and the sprite is swapped on the renderer
                    // added above, so the object must keep that renderer.
                    self.require<platform::SpriteRenderer>().sprite = sprite(k);
                }));
    }));

    GameObject& speaker = e.place(ObjectDef("Speaker"));
    auto& source = speaker.add<platform::AudioSource>();
    // Made once and captured by the click listener, so a click does not build the clip again.
    auto shot = platform::AudioClip::fromPcm("shot", sounds::shot());

    ObjectDef ui = kit::canvas("DemoCanvas");
    ui.child(kit::text("Title", "ENGINE DEMO", {0.5f, 1.f}, {0.f, -40.f}, {420.f, 50.f}, 34.f,
                       {0.55f, 0.9f, 1.f, 1.f}));
    ui.child(
        kit::text(name::demo::kTriggerText, "trigger: 0", {0.5f, 1.f}, {0.f, -90.f}, {400.f, 34.f}, 22.f));
    ui.child(kit::text(name::demo::kRayText, "ray: clear", {0.5f, 1.f}, {0.f, -124.f}, {400.f, 34.f}, 22.f));
    ui.child(kit::button(name::demo::kPlayButton, "buttonBackground", "PLAY SOUND", {0.5f, 0.f}, {0.f, 150.f},
                         {260.f, 64.f}));
    ui.child(
        kit::element(name::demo::kVolume, {0.5f, 0.f}, {0.f, 80.f}, {260.f, 30.f}).with([](GameObject& o) {
            // The starting volume stands in three places that must agree: this value, the text
            // "volume 75%" and the source's own volume set at the end.
            o.add<platform::UiSlider>().setValueWithoutNotify(0.75f);
        }));
    ui.child(kit::text(name::demo::kVolumeText, "volume 75%", {0.5f, 0.f}, {0.f, 46.f}, {260.f, 30.f}, 20.f));
    e.place(ui);

    auto& button = e.require(name::demo::kPlayButton).require<platform::UiButton>();
    // The listeners run long after this function has returned, so they hold a Ref and not the
    // local reference.
    platform::Ref<platform::AudioSource> src(source);
    button.addClickListener([src, shot] { src->playOneShot(shot); });
    e.require(name::demo::kVolume).require<platform::UiSlider>().addValueChangedListener([src](float v) {
        src->setVolume(v);
        // Adding 0.5 before the cast rounds to the nearest percent: 0.666 gives 67.1 and shows 67,
        // where the bare cast would show 66.
        platform::engine().require(name::demo::kVolumeText).require<platform::UiText>().text =
            "volume " + std::to_string(static_cast<int>(v * 100.f + 0.5f)) + "%";
    });
    source.setVolume(0.75f);
}

}  // namespace aw
