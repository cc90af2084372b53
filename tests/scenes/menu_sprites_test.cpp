// The menu drawn with only its own sprite sets in (the phone page's first part), the rest held
// back: it draws nothing else, and another scene waits for the rest.
#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>

#include "art/art.h"
#include "art/atlas.h"
#include "scenes/controls_card.h"
#include "scenes/sprites.h"
#include "state/cenas_manager.h"
#include "support/game_fixture.h"
#include "support/software_surface.h"
#include "ui/no_save_card.h"

using namespace aw;

namespace {

bool inMenuSets(const std::string& name) {
    for (const char* menu : kMenuSpriteSets)
        if (name == menu) return true;
    return false;
}

// The atlas in the page's two parts (painted once for the whole test program), and the set of
// each texture key.
struct SplitAtlas {
    std::vector<uint8_t> first, later;
    std::map<std::string, std::string> setOfKey;

    SplitAtlas() {
        auto starfield = [](const char* name) {
            for (const art::StarfieldSet& field : art::kStarfields)
                if (std::string(name) == field.name) return true;
            return false;
        };
        auto part = [&](bool menu) {
            std::vector<art::SpriteSet> sets = art::catalogue(
                art::kScreenPixelsPerUnit,
                [&](const char* name) { return !starfield(name) && inMenuSets(name) == menu; });
            for (const art::SpriteSet& set : sets)
                for (size_t i = 0; i < set.frames.size(); ++i)
                    setOfKey[set.frames.size() == 1 ? set.name : set.name + std::to_string(i)] = set.name;
            return art::packAtlas(sets, art::kScreenPixelsPerUnit);
        };
        first = part(true);
        later = part(false);
    }
    static const SplitAtlas& get() {
        static const SplitAtlas atlas;
        return atlas;
    }
};

// Registers from the two parts, the second held back until released; the program's own blocks
// again afterwards. A base of the fixture below, so that the game's templates are made with it.
struct RestHeldBack {
    bool released = false;
    RestHeldBack() { holdBack(); }
    ~RestHeldBack() { useSpriteBlocks(programSpriteBlocks()); }
    void holdBack() {
        released = false;
        useSpriteBlocks({SplitAtlas::get().first, [this]() -> std::optional<std::span<const uint8_t>> {
                             if (!released) return std::nullopt;
                             return std::span<const uint8_t>(SplitAtlas::get().later);
                         }});
    }
};

class MenuSpritesTest : protected RestHeldBack, public GameTest {
  protected:
    MenuSpritesTest() {
        holdScenesForLaterSprites(engine, scene::kMenu);  // as the game's set-up does
        // Drawn as the game draws: the world, then the interface, every frame, onto a surface;
        // each picture drawn is noted by its key.
        renderer.setTarget(surface.renderer, surface.surface);
        renderer.setDrawEveryFrame(true);
        renderer.addOverlayDrawer([](SDL_Renderer* r) { platform::drawInterface(r); });
        platform::setRotatedSpriteDrawer([this](SDL_Renderer* r, const std::string& key, SDL_Rect dst,
                                                platform::Color tint, float fill, float rotation) {
            drawn.insert(key);
            platform::drawTextureSprite(r, platform::Textures::texture(r, key), dst, tint, fill, rotation);
        });
    }
    ~MenuSpritesTest() override { platform::setRotatedSpriteDrawer({}); }

    // Frames with the world's pictures on screen noted too.
    void draw(int n) {
        for (int i = 0; i < n; ++i) {
            frame();
            for (auto& o : engine.objects()) {
                if (auto* s = o->get<platform::SpriteRenderer>(); s && s->isVisible())
                    drawn.insert(s->sprite.key);
                if (auto* q = o->get<platform::BackgroundQuad>(); q && q->isVisible())
                    drawn.insert(q->texture);
            }
        }
    }
    void click(const char* name) {
        engine.require(name).require<platform::UiButton>().click();
        draw(40);
    }
    platform::GameObject& menuChild(const char* name) {
        return engine.require("MenuCanvas").requireChild(name);
    }
    // The sets of the pictures drawn so far (the starfields, painted by the program, left out).
    std::set<std::string> drawnSets() const {
        std::set<std::string> sets;
        for (const std::string& key : drawn) {
            auto set = SplitAtlas::get().setOfKey.find(key);
            sets.insert(set == SplitAtlas::get().setOfKey.end() ? key : set->second);
        }
        for (const art::StarfieldSet& field : art::kStarfields) sets.erase(field.name);
        return sets;
    }

    SoftwareSurface surface;
    platform::Renderer renderer{engine};
    std::set<std::string> drawn;
};

// The menu, its settings bar with every switch both ways, the controls card, the quit card and
// the no-save card draw only the menu's sets, and each of those sets is drawn by one of them.
TEST_F(MenuSpritesTest, TheMenuAndItsOverlaysDrawExactlyTheMenusSets) {
    ASSERT_TRUE(surface.ready()) << SDL_GetError();
    ASSERT_FALSE(spritesAllIn());
    engine.setCanQuit(false);  // as in a page: EXIT shows the quit card
    engine.loadSceneNow(scene::kMenu);
    draw(30);
    click(name::kSettings);
    for (const char* toggle : {name::kSom, name::kFX, name::kShake, name::kSom, name::kFX, name::kShake})
        click(toggle);
    click(name::kSettings);
    click(controls::kButton);
    click(controls::kBack);
    click(name::kExit);
    EXPECT_TRUE(menuChild(name::kQuitCard).activeInHierarchy());
    click(name::kQuitCard);  // the menu again
    ASSERT_EQ(engine.activeScene(), scene::kMenu);
    menuChild(no_save::kCard).setActive(true);
    draw(30);

    EXPECT_EQ(engine.errorCount(), 0u);
    std::set<std::string> menu(std::begin(kMenuSpriteSets), std::end(kMenuSpriteSets));
    for (const std::string& set : drawnSets())
        EXPECT_TRUE(menu.count(set)) << "the menu drew \"" << set
                                     << "\", which is not one of kMenuSpriteSets";
    for (const std::string& set : menu)
        EXPECT_TRUE(drawnSets().count(set))
            << "\"" << set << "\" is in kMenuSpriteSets but the menu never drew it";
}

// Each way out of the menu, taken before the rest is in, waits on the menu (which goes on
// drawing only its own sets) and goes on as soon as the rest is in.
TEST_F(MenuSpritesTest, ASceneAskedForBeforeTheRestIsInWaitsOnTheMenuUntilItIs) {
    const struct {
        const char* button;
        int scene;
    } ways[] = {{name::kStart, scene::kGame},
                {name::kShop, scene::kShop},
                {name::kAchievs, scene::kAchievements},
                {name::kAchievsOut, scene::kAchievements}};
    for (const auto& way : ways) {
        SCOPED_TRACE(way.button);
        holdBack();
        registerSprites();
        holdScenesForLaterSprites(engine, scene::kMenu);
        drawn.clear();
        engine.loadSceneNow(scene::kMenu);
        draw(2);
        click(way.button);
        draw(180);  // three seconds: past the start's own delay
        EXPECT_EQ(engine.activeScene(), scene::kMenu);
        EXPECT_EQ(engine.sceneLoads().back(), scene::kMenu);
        EXPECT_FALSE(spritesAllIn());
        for (const std::string& set : drawnSets()) EXPECT_TRUE(inMenuSets(set)) << set;
        released = true;
        draw(1);  // the rest registered, and the scene asked for loaded after the frame
        EXPECT_TRUE(spritesAllIn());
        EXPECT_EQ(engine.activeScene(), way.scene);
        draw(30);
        EXPECT_EQ(engine.activeScene(), way.scene);
        EXPECT_EQ(engine.errorCount(), 0u);
    }
}

}  // namespace
