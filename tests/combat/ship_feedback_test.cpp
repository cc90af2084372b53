// What a player sees and hears of the ship's hits and deaths, and that none of it touches the
// rules: the flash and the shake of a hit, the wreck and the blinking revive of the first death,
// and the last death's wreck held out of play until the game-over scene loads.
#include <filesystem>

#include "audio/audio_manager.h"
#include "combat/combat_fixture.h"
#include "combat/effects.h"
#include "platform/io/settings.h"
#include "scenes/combat_templates.h"
#include "state/save_file.h"
#include "support/temp_dir.h"

using namespace aw;
using platform::GameObject;

namespace {

class ShipFeedbackTest : public CombatTest {
  protected:
    void SetUp() override { enterQuietGame(); }
    ShipFeedback& feedback() { return ship().require<ShipFeedback>(); }
    platform::SpriteRenderer& look() { return ship().require<platform::SpriteRenderer>(); }
    platform::Camera& camera() { return engine.find(name::kMainCamera)->require<platform::Camera>(); }
    uint64_t plays(int effect) {
        auto& p = AudioManager::instance->effectPlays();
        return p.count(effect) ? p.at(effect) : 0;
    }
    // An enemy that rams the ship for 2 * dano hit points.
    void ram(int dano) {
        GameObject& e = foe(tag::kEnemy, 3, dano, 1, ship().transform().position());
        naves().onTriggerEnter(colliderOf(e));
    }
    int wrecks() {
        int n = 0;
        for (auto& o : engine.objects())
            if (!o->destroyRequested() && o->name().rfind(templ::kShipWreck, 0) == 0) ++n;
        return n;
    }
    float savedX() {
        std::string bytes = TempDir::read(dir.file("save.dat"));
        return readSave(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()).saveX;
    }
};

TEST_F(ShipFeedbackTest, AHitFlashesTheShipAndShakesOnlyWhatIsDrawn) {
    for (int shake : {1, 0}) {
        SCOPED_TRACE(shake);
        platform::Settings::get().setInt(setting::kShake, shake);
        status().currentHp = status().maxHp = 100;
        const platform::Vec3 cameraAt = camera().transform().position();
        const platform::Vec3 touchAt = camera().screenToWorld({100.f, 700.f, 10.f});
        const uint64_t hitSounds = plays(effect::kHit);
        ram(2);
        EXPECT_EQ(status().currentHp, 96);  // the rules' own arithmetic
        EXPECT_TRUE(feedback().flashing());
        EXPECT_EQ(plays(effect::kHit), hitSounds + 1);
        frames(2);
        EXPECT_LT(look().color.g, 0.9f);  // tinted
        const platform::Vec2 offset = camera().drawOffset;
        EXPECT_EQ(offset.x != 0.f || offset.y != 0.f, shake == 1);
        EXPECT_EQ(camera().transform().position().y, cameraAt.y);
        EXPECT_EQ(camera().screenToWorld({100.f, 700.f, 10.f}).x, touchAt.x);
        seconds(0.5);
        EXPECT_FALSE(feedback().flashing());
        EXPECT_EQ(look().color.g, 1.f);
        EXPECT_EQ(camera().drawOffset.x, 0.f);
        EXPECT_EQ(camera().drawOffset.y, 0.f);
    }
}

TEST_F(ShipFeedbackTest, TheFirstDeathBlowsTheShipUpAndTheExtraLifeBlinksItBack) {
    status().currentHp = 1;
    ram(1);
    EXPECT_EQ(CombatTally::deaths, 1);
    EXPECT_EQ(plays(effect::kShipDeath), 1u);
    EXPECT_EQ(wrecks(), 1);
    ASSERT_TRUE(GameManager::instance->vidaExtra);
    EXPECT_TRUE(feedback().blinking());
    EXPECT_FALSE(feedback().down());
    frames(3);
    EXPECT_LT(look().color.a, 1.f);
    // Only the look: the revived ship is in play and can be hit at once.
    EXPECT_TRUE(look().enabled());
    EXPECT_TRUE(colliderOf(ship()).enabled());
    seconds(ShipFeedback::kBlinkSeconds);
    EXPECT_FALSE(feedback().blinking());
    EXPECT_EQ(look().color.a, 1.f);
    EXPECT_EQ(wrecks(), 0);  // its blast is gone
}

TEST_F(ShipFeedbackTest, TheLastDeathHoldsTheWreckOutOfPlayUntilTheGameOverScene) {
    GameManager::instance->vidaExtra = true;  // the extra life is spent
    ship().transform().setPosition({1.5f, -2.f, 0.f});
    frames(1);
    status().currentHp = 1;
    const int deaths = CombatTally::deaths;
    ram(1);
    const int hpAtDeath = status().currentHp;
    EXPECT_EQ(CombatTally::deaths, deaths + 1);
    EXPECT_TRUE(feedback().down());
    EXPECT_FALSE(look().enabled());
    EXPECT_FALSE(colliderOf(ship()).enabled());
    EXPECT_EQ(savedX(), 1.5f);  // where the continue will start
    seconds(0.15);              // past the lockout of that exchange

    // Nothing reaches the wreck: no ramming, no shot of its own scores, no second death.
    const int kills = CombatTally::kills;
    GameObject& rammer = foe(tag::kEnemy, 3, 1, 1, {1.5f, -2.f, 0.f});
    naves().onTriggerEnter(colliderOf(rammer));
    EXPECT_FALSE(rammer.destroyRequested());
    GameObject& target = foe(tag::kEnemy, 1);
    GameObject& shot = engine.spawn(combatTemplates().shotPlayer, {0.f, 5.f, 0.f}, 90.f);
    frames(1);
    shot.require<Damage>().onTriggerEnter(colliderOf(target));
    EXPECT_EQ(target.require<EnemyStatus>().hp, 1);
    EXPECT_EQ(CombatTally::kills, kills);
    EXPECT_EQ(CombatTally::deaths, deaths + 1);
    EXPECT_EQ(status().currentHp, hpAtDeath);

    ship().transform().setPosition({-3.f, 0.f, 0.f});  // a drag meanwhile saves nothing
    seconds(0.5);                                      // about 0.7 s since the death
    EXPECT_EQ(engine.activeScene(), scene::kGame);
    seconds(0.35);
    EXPECT_EQ(engine.activeScene(), scene::kGameOver);
    EXPECT_EQ(savedX(), 1.5f);
    EXPECT_EQ(CombatTally::deaths, deaths + 1);
}

}  // namespace
