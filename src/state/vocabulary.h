#pragma once
// The names that bind the game's code to its scenes: scene indexes, tags, object names,
// spawned names, animation names, resource paths and physics layers. Every other file uses
// these constants instead of spelling the strings again.

namespace aw {

namespace scene {
constexpr int kMenu = 0;
constexpr int kGame = 1;
constexpr int kGameOver = 2;
constexpr int kShop = 3;
constexpr int kAchievements = 4;
}  // namespace scene

namespace tag {
constexpr const char* kShip = "Ship";
constexpr const char* kEnemy = "Enemy";
constexpr const char* kAsteroid = "Asteroid";
constexpr const char* kBonus = "Bonus";
constexpr const char* kFireEnemy = "FireEnemy";
constexpr const char* kFirePlayer = "FirePlayer";
constexpr const char* kConsumable = "Consumable";
constexpr const char* kMainCamera = "MainCamera";
}  // namespace tag

// Named scene objects.
namespace name {
// game scene
constexpr const char* kMainCamera = "Main Camera";
constexpr const char* kPlayerShip = "PlayerShip";
constexpr const char* kMotor = "Motor";
constexpr const char* kMotorSpawn = "MotorSpawn";
constexpr const char* kDroneE = "DroneE";
constexpr const char* kDroneD = "DroneD";
constexpr const char* kDroneFollowE = "DroneFollowE";
constexpr const char* kDroneFollowD = "DroneFollowD";
constexpr const char* kDroneTiroE = "DroneTiroE";
constexpr const char* kDroneTiroD = "DroneTiroD";
constexpr const char* kDroneFollowTiroE = "DroneFollowTiroE";
constexpr const char* kDroneFollowTiroD = "DroneFollowTiroD";
constexpr const char* kHp = "Hp";
constexpr const char* kBaseHp = "BaseHp";
constexpr const char* kMana = "Mana";
constexpr const char* kSpecial = "Special";
constexpr const char* kStillmarkButton = "stillmarkButton";
constexpr const char* kPauseMenuPanel = "PauseMenuPanel";
constexpr const char* kResumeButton = "ResumeButton";
constexpr const char* kAlert = "Alert";  // game: the bonus-advert offer; shop: too few points
constexpr const char* kSim = "Sim";
constexpr const char* kNao = "Nao";
// menu scene
constexpr const char* kStart = "Start";
constexpr const char* kShop = "Shop";
constexpr const char* kSettings = "Settings";
constexpr const char* kAchievs = "Achievs";
constexpr const char* kExit = "Exit";
constexpr const char* kAchievsOut = "AchievsOut";
constexpr const char* kSettingsBar = "SettingsBar";
constexpr const char* kSom = "Som";
constexpr const char* kFX = "FX";
constexpr const char* kSliderSom = "SliderSom";
constexpr const char* kSliderFX = "SliderFX";
// score texts
constexpr const char* kHighScore = "HighScore";  // menu, shop
constexpr const char* kScore = "Score";          // game, game-over
// shop scene
constexpr const char* kPanel = "Panel";
constexpr const char* kDanoCirculo = "danoCirculo";
constexpr const char* kVidaCirculo = "vidaCirculo";
constexpr const char* kAds = "Ads";
// achievements scene
constexpr const char* kList = "LIST";
constexpr const char* kListRect = "list";
// the achievement notice (every scene but the menu)
constexpr const char* kNoticeName = "name";
constexpr const char* kNoticeIcon = "icon";
constexpr const char* kNoticeUnlocked = "Unlocked";
// children of an achievement row
constexpr const char* kRowHeader = "header";
constexpr const char* kRowState = "state";
constexpr const char* kRowIcon = "icon";
}  // namespace name

// Names that spawned objects receive and that other code looks up.
namespace spawned {
constexpr const char* kDroneE = "DroneE(Clone)";
constexpr const char* kDroneD = "DroneD(Clone)";
constexpr const char* kDroneFollowE = "DroneFollowE(Clone)";
constexpr const char* kDroneFollowD = "DroneFollowD(Clone)";
constexpr const char* kHealPlayer = "HealPlayer(Clone)";
constexpr const char* kShotDrone = "ShotDrone(Clone)";
constexpr const char* kShotDroneFollow = "ShotDroneFollow(Clone)";
constexpr const char* kLaser1 = "Laser1(Clone)";
constexpr const char* kLaser2 = "Laser2(Clone)";
constexpr const char* kLaser3 = "Laser3(Clone)";
}  // namespace spawned

// The own names of the templates; a spawn is named "<template>(Clone)" unless renamed.
namespace templ {
constexpr const char* kShotPlayer = "ShotPlayer";            // the main gun's bullet
constexpr const char* kShotDrone = "ShotDrone";              // side-drone shot
constexpr const char* kShotDroneFollow = "ShotDroneFollow";  // follow-drone homing shot
constexpr const char* kShotEnemy = "ShotEnemy";              // enemy shot
constexpr const char* kExplosion = "Explosion";
constexpr const char* kBonusSparkle = "BonusSparkle";  // the bonus object's companion effect
constexpr const char* kHealPickup = "HealPickup";      // the consumable
constexpr const char* kHealPlayer = "HealPlayer";      // the heal effect on the ship
}  // namespace templ

// Points of the ship and of the enemies that their behaviours are wired to.
namespace point {
constexpr const char* kLeftBullet = "LeftBullet";          // the main gun's left muzzle
constexpr const char* kRightBullet = "RightBullet";        // the main gun's right muzzle
constexpr const char* kMotorPoint = "MotorPoint";          // where the engine flame is lit
constexpr const char* kBulletPosition = "BulletPosition";  // an enemy ship's muzzle
}  // namespace point

// The game scene's spawners.
namespace spawner {
constexpr const char* kEnemies = "SpawnEnemy";
constexpr const char* kConsumables = "SpawnConsumables";
}  // namespace spawner

namespace anim {
constexpr const char* kIdle = "Idle";                      // bool of "Motor"
constexpr const char* kShotPlayer2 = "ShotPlayer2";        // state: a player bullet that hit
constexpr const char* kShotEnemy2 = "ShotEnemy2";          // state: an enemy shot that hit
constexpr const char* kDialog = "Dialog";                  // state of "Alert": open
constexpr const char* kDialogClose = "DialogClose";        // state of "Alert": close
constexpr const char* kHiddenSettings = "HiddenSettings";  // state of "SettingsBar": slide out
constexpr const char* kFade = "Fade";                      // trigger of "Unlocked"
constexpr const char* kShotFlying = "Flying";              // state: a shot on its way
constexpr const char* kDialogHidden = "Hidden";            // state of "Alert": not shown
}  // namespace anim

// The text that, passed to the settings bar's alert, hides the bar.
constexpr const char* kSettingsEndMessage = "End";

namespace resource {
constexpr const char* kExplosion = "Prefabs/Explosion";
constexpr const char* kAchievements = "Achievements";
}  // namespace resource

// Physics layers. The three game layers never collide with each other (8 with 9, 10 with 9,
// 10 with 8); each still meets the default layer, where enemies and pickups live.
namespace layer {
constexpr int kDefault = 0;
constexpr int kIgnoreRaycast = 2;  // not seen by rays cast without a mask (the ship itself)
constexpr int kPlayerShots = 8;    // the ship's bullets and the drones' shots
constexpr int kEscorts = 9;        // the four drones, so their own shots pass them
constexpr int kBeam = 10;          // the laser's pieces
}  // namespace layer

}  // namespace aw
