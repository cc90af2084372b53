/*
 * Spawns an object from each template name, then checks that the engine gives it the spawned
 * constant as its name and finds it by that name. Each row also spells the name out, so the
 * constant is held against fixed text as well as against the engine. One engine serves the whole
 * table.
 */
#include "state/vocabulary.h"

#include <gtest/gtest.h>

#include <string>

#include "support/engine_fixture.h"

using namespace aw;

namespace {

using VocabularyTest = EngineTest;

// The spawned names other code looks up are what spawning the templates really gives.
TEST_F(VocabularyTest, SpawnedNamesAreTheTemplateNamesWithTheCloneSuffix) {
    struct Case {
        const char* templateName;
        const char* spawnedName;
        const char* spelled;
    };
    for (Case c : {Case{templ::kGameManager, spawned::kGameManager, "GameManager(Clone)"},
                   {templ::kScoreManager, spawned::kScoreManager, "ScoreManager(Clone)"},
                   {templ::kAdsManager, spawned::kAdsManager, "AdsManager(Clone)"},
                   {templ::kDroneE, spawned::kDroneE, "DroneE(Clone)"},
                   {templ::kDroneD, spawned::kDroneD, "DroneD(Clone)"},
                   {templ::kDroneFollowE, spawned::kDroneFollowE, "DroneFollowE(Clone)"},
                   {templ::kDroneFollowD, spawned::kDroneFollowD, "DroneFollowD(Clone)"},
                   {templ::kHealPlayer, spawned::kHealPlayer, "HealPlayer(Clone)"},
                   {templ::kShotDrone, spawned::kShotDrone, "ShotDrone(Clone)"},
                   {templ::kShotDroneFollow, spawned::kShotDroneFollow, "ShotDroneFollow(Clone)"},
                   {templ::kLaser1, spawned::kLaser1, "Laser1(Clone)"},
                   {templ::kLaser2, spawned::kLaser2, "Laser2(Clone)"},
                   {templ::kLaser3, spawned::kLaser3, "Laser3(Clone)"}}) {
        // STREQ compares the characters; EXPECT_EQ on two const char pointers would compare their
        // addresses.
        EXPECT_STREQ(c.spawnedName, c.spelled);
        platform::GameObject& made =
            engine.spawn(platform::makeTemplate(platform::ObjectDef(c.templateName)));
        EXPECT_EQ(made.name(), c.spawnedName);
        // Objects of earlier rows stay in the engine, so if two rows shared a name this lookup
        // could return the older object and fail.
        EXPECT_EQ(engine.find(c.spawnedName), &made);
    }
}

}  // namespace
