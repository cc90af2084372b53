#pragma once
// The names that bind the game's code to its scenes and to what it stores: scene indexes,
// tags, object names, template and spawned names, animation names, stored-settings keys,
// status ids, resource paths and physics layers. Every other file uses these constants
// instead of spelling the strings again.
//
// Glossary. The game's names mix Portuguese and English. Each Portuguese term, and each other
// name whose meaning its spelling does not tell, with what it means and how the name is bound:
//   stored      written to the player's files: changing it loses what players kept
//   looked up   found by name at run time (scene object, template, animation, status id):
//               rename it here and in the scene data together
//   free        a name in code only: rename at will
//
//   Cenas        scenes                   free (CenasManager)
//   Som          sound, i.e. music        stored (settings key) and looked up (menu button)
//   SliderSom    music volume slider      looked up
//   FX           sound effects            stored (settings key) and looked up (menu button)
//   TempoT       total time played        stored (settings key)
//   TempoJ       time played in the run   stored (settings key)
//   dano         damage                   looked up (status id), stored (save member saveDano)
//   danoCirculo  damage circle            looked up (shop)
//   vidaCirculo  life circle              looked up (shop)
//   vidaExtra    extra life spent         free (run flag)
//   jaCarregado  already loaded           free (run flag)
//   contEnemy    enemy counter            free (difficulty counter)
//   Motor        engine (the ship's)      looked up
//   Tiro         shot (a drone's muzzle)  looked up (DroneTiroE, DroneFollowTiroD, ...)
//   E, D         esquerda, direita:       looked up (in DroneE, DroneD, ...)
//                left, right
//   Sim, Nao     yes, no                  looked up (the advert offer's buttons)
//   Naves        ships                    free (the damage routine's class)
//   TiraHp       take hit points          free
//   colisao      collision                free (an exchange of TiraHp: the ship rams)
//   inCd         in cooldown              free (the damage lockout)
//   SomeExplosao remove the explosion     free
//   CriarPlayer  create the player ship   free
//   valor        value (points)           free
//   Loja         shop                     free (LojaManager)
//   Preco        price (hpPrecoText)      free
//   Sair         leave                    free (the shop's way back; the menu's quit)
//   Cd, CdNao    cooldown routines        free
//   jaVisto      already watched          free (the run's continue was used)
//   jaSim, jaNao already yes, already no  free (the offer's guards)
//   Analise      analysis: an advert's    free (AdsAnalise, AdsAnaliseLoja, ...)
//                result handler
//   prata        silver                   free (an achievement's icon of level 2)
//   ouro         gold                     free (level 3)
//   platina      platinum                 free (the completed platinum record)
//   nivelT...    level of (a record)      stored (as AchievementLevel<id>)
//   Completo     complete                 shown (the list's state text of a complete record)
//   Voltar       go back                  free (the achievements screen)
//   Jogar        play                     free (the menu's start routine)
//   Conquistas   achievements             free (the menu's way to them)
//   VerificaFase check the stage          free (CenasManager's handler of every scene load: it
//                                         spawns the game, score and advert managers)
//   musicasBG    background music         free (the audio manager's music source, "Musica")
//   SonsFXToca   play the effect sounds   free (AudioManager: plays effect N once on "SonsFX",
//                                         unless the stored FX switch is off)
//   somLigado,   sound on, sound off      free (UIManager: the music switch's two pictures)
//   somDesligado
//   LigaDesligaSom  turn the sound on/off free (the music switch's press: flips the mute and
//                                         stores Som)
//   ativo        active                   free (UIManager: a hide of the hit-point bar is pending)
//   someHpBar    hide the hit-point bar   free (the routine that hides the bar again after a change)
//   salveScore   kept score               free (ScoreManager: the half point carried between two
//                                         awards of 1 point)
//   Stillmark    (a name only)            free (the pause switch's behaviour and its class-wide
//                                         paused flag); its button "stillmarkButton" is looked up
//   PauseMenuExample  (a name only)       free (the pause panel's behaviour: RESUME, QUIT TO MENU)
//   ContinuosVelocity (misspelt           free (gives straight-flying objects their fixed speed
//                continuous velocity)     by tag and removes them once they have left the view)
// The save file's member names (saveHp, saveDano, ...) are stored; they live with the save
// file's format in state/save_file.cpp.

#include <cstddef>

#include "platform/core/template.h"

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

// Named scene objects, all looked up.
namespace name {
// game scene
constexpr const char* kMainCamera = "Main Camera";  // also the demo scene's camera
constexpr const char* kJoystickBase = "JoystickBase";
constexpr const char* kJoystickKnob = "JoystickKnob";
constexpr const char* kPlayerShip = "PlayerShip";
constexpr const char* kMotor = "Motor";
constexpr const char* kMotorSpawn = "MotorSpawn";
constexpr const char* kLaserPicture = "LaserPicture";  // what is seen of the laser beam, on its origin
constexpr const char* kLaserFlare = "LaserFlare";      // its parts: over the start piece,
constexpr const char* kLaserBody = "LaserBody";        // the middle piece
constexpr const char* kLaserSplash = "LaserSplash";    // and the end piece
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
constexpr const char* kSteerHint = "SteerHint";          // how to fly, until the ship is first steered
constexpr const char* kLastLife = "LastLife";            // the word shown as the extra life revives the ship
constexpr const char* kExtraLifeIcon = "ExtraLifeIcon";  // shown while the run's extra life is unspent
constexpr const char* kStillmarkButton = "stillmarkButton";
constexpr const char* kPauseMenuPanel = "PauseMenuPanel";
constexpr const char* kResumeButton = "ResumeButton";
constexpr const char* kPauseMenu = "PauseMenu";    // holds the pause panel and its behaviour
constexpr const char* kQuitButton = "QuitButton";  // quit to the menu, on the pause panel
constexpr const char* kAlert = "Alert";            // game: the bonus-advert offer; shop: too few points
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
constexpr const char* kShake = "Shake";  // the screen-shake switch of the settings bar
constexpr const char* kSliderSom = "SliderSom";
constexpr const char* kSliderFX = "SliderFX";
constexpr const char* kQuitCard = "QuitCard";  // shown instead of closing where the app cannot close
// score texts
constexpr const char* kHighScore = "HighScore";  // menu, shop
constexpr const char* kScore = "Score";          // game, game-over
// shop scene
constexpr const char* kPanel = "Panel";
constexpr const char* kDanoCirculo = "danoCirculo";
constexpr const char* kVidaCirculo = "vidaCirculo";
constexpr const char* kAds = "Ads";
constexpr const char* kUpgradeHp = "UpgradeHp";      // buys a hit-point level
constexpr const char* kUpgradeDano = "UpgradeDano";  // buys a damage level
constexpr const char* kBack = "Back";                // shop, achievements: back to the menu
constexpr const char* kShopCanvas = "ShopCanvas";    // the page's canvas, carrying LojaManager
constexpr const char* kHpLevel = "HpLevel";          // texts of the levels and the next costs
constexpr const char* kHpCost = "HpCost";
constexpr const char* kDanoLevel = "DanoLevel";
constexpr const char* kDanoCost = "DanoCost";
// game-over scene
constexpr const char* kContinue = "Continue";  // the continue advert
constexpr const char* kMenuButton = "Menu";    // back to the menu
constexpr const char* kNewBest = "NewBest";    // shown when the run beat the best before it
// the best run, on the menu and the game-over screen
constexpr const char* kBestRun = "BestRun";
constexpr const char* kBestRunDetail = "BestRunDetail";  // its kills and time (menu)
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
constexpr const char* kRowDescription = "description";  // what earns the record
constexpr const char* kRowIcon = "icon";
// the engine demo scene
namespace demo {
constexpr const char* kTriggerText = "TriggerText";
constexpr const char* kRayText = "RayText";
constexpr const char* kBeam = "Beam";
constexpr const char* kPlayButton = "PlayButton";
constexpr const char* kVolume = "Volume";
constexpr const char* kVolumeText = "VolumeText";
}  // namespace demo
}  // namespace name

// Template names: a spawned copy is named after its template plus the engine's clone suffix.
namespace templ {
inline constexpr char kGameManager[] = "GameManager";
inline constexpr char kScoreManager[] = "ScoreManager";
inline constexpr char kAdsManager[] = "AdsManager";
inline constexpr char kDroneE[] = "DroneE";
inline constexpr char kDroneD[] = "DroneD";
inline constexpr char kDroneFollowE[] = "DroneFollowE";
inline constexpr char kDroneFollowD[] = "DroneFollowD";
inline constexpr char kHealPlayer[] = "HealPlayer";
inline constexpr char kShotDrone[] = "ShotDrone";
inline constexpr char kShotDroneFollow[] = "ShotDroneFollow";
inline constexpr char kLaser1[] = "Laser1";
inline constexpr char kLaser2[] = "Laser2";
inline constexpr char kLaser3[] = "Laser3";
inline constexpr char kMotor[] = "Motor";                // the engine flame, renamed to this
inline constexpr char kShotPlayer[] = "ShotPlayer";      // the main gun's bullet
inline constexpr char kShotEnemy[] = "ShotEnemy";        // enemy shot
inline constexpr char kExplosion[] = "Explosion";        // at the resource path "Prefabs/Explosion"
inline constexpr char kBonusSparkle[] = "BonusSparkle";  // the bonus object's companion effect
inline constexpr char kHealPickup[] = "HealPickup";      // the consumable
inline constexpr char kSpark[] = "Spark";                // where a shot lands
inline constexpr char kShipWreck[] = "ShipWreck";        // the ship's death: a large blast with debris
}  // namespace templ

// Objects placed by the scenes under their own names (not spawned from a template).
namespace placed {
constexpr const char* kCenasManager = "CenasManager";
constexpr const char* kAchievementsControl = "AchievementsControl";
constexpr const char* kAudioManager = "AudioManager";
constexpr const char* kMusicSource = "Musica";    // child of the audio manager: the music
constexpr const char* kEffectsSource = "SonsFX";  // child of the audio manager: the effects
constexpr const char* kUIManager = "UIManager";
constexpr const char* kNoticeCanvas = "NoticeCanvas";  // holds the achievement notice "Unlocked"
}  // namespace placed

namespace detail {
// "<template><clone suffix>" as a constant string.
template <size_t N>
struct CloneName {
    char text[N + sizeof(platform::kCloneSuffix) - 1]{};
    constexpr CloneName(const char (&templateName)[N]) {
        for (size_t i = 0; i + 1 < N; ++i) text[i] = templateName[i];
        for (size_t i = 0; i < sizeof(platform::kCloneSuffix); ++i)
            text[N - 1 + i] = platform::kCloneSuffix[i];
    }
};
template <const auto& TemplateName>
inline constexpr CloneName cloneOf{TemplateName};
}  // namespace detail

// The names spawned objects receive, as other code looks them up.
namespace spawned {
constexpr const char* kGameManager = detail::cloneOf<templ::kGameManager>.text;
constexpr const char* kScoreManager = detail::cloneOf<templ::kScoreManager>.text;
constexpr const char* kAdsManager = detail::cloneOf<templ::kAdsManager>.text;
constexpr const char* kDroneE = detail::cloneOf<templ::kDroneE>.text;
constexpr const char* kDroneD = detail::cloneOf<templ::kDroneD>.text;
constexpr const char* kDroneFollowE = detail::cloneOf<templ::kDroneFollowE>.text;
constexpr const char* kDroneFollowD = detail::cloneOf<templ::kDroneFollowD>.text;
constexpr const char* kHealPlayer = detail::cloneOf<templ::kHealPlayer>.text;
constexpr const char* kShotDrone = detail::cloneOf<templ::kShotDrone>.text;
constexpr const char* kShotDroneFollow = detail::cloneOf<templ::kShotDroneFollow>.text;
constexpr const char* kLaser1 = detail::cloneOf<templ::kLaser1>.text;
constexpr const char* kLaser2 = detail::cloneOf<templ::kLaser2>.text;
constexpr const char* kLaser3 = detail::cloneOf<templ::kLaser3>.text;
}  // namespace spawned

// Points of the ship and of the enemies that their behaviours are wired to.
namespace point {
constexpr const char* kLeftBullet = "LeftBullet";          // the main gun's left muzzle
constexpr const char* kRightBullet = "RightBullet";        // the main gun's right muzzle
constexpr const char* kMotorPoint = "MotorPoint";          // where the engine flame is lit
constexpr const char* kBulletPosition = "BulletPosition";  // an enemy ship's muzzle
constexpr const char* kLaser = "Laser";                    // the laser beam's origin, at the ship's nose
constexpr const char* kHitGlow = "HitGlow";                // the ship's flash when it is hit
}  // namespace point

// The kinds of exchange of the damage routine (Naves::TiraHp).
namespace exchange {
constexpr const char* kColisao = "colisao";        // the ship touches an enemy, asteroid or bonus
constexpr const char* kShotEnemy = "ShotEnemy";    // an enemy shot hits the ship
constexpr const char* kShotPlayer = "ShotPlayer";  // a player shot hits an enemy, asteroid or bonus
}  // namespace exchange

// The game scene's spawners.
namespace spawner {
constexpr const char* kEnemies = "SpawnEnemy";
constexpr const char* kConsumables = "SpawnConsumables";
}  // namespace spawner

namespace anim {
constexpr const char* kIdle = "Idle";                      // bool of "Motor"
constexpr const char* kMotorIdle = "Idle";                 // state of "Motor": the short flame
constexpr const char* kMotorMoving = "Moving";             // state of "Motor": the long flame
constexpr const char* kShotPlayer2 = "ShotPlayer2";        // state: a player bullet that hit
constexpr const char* kShotEnemy2 = "ShotEnemy2";          // state: an enemy shot that hit
constexpr const char* kDialog = "Dialog";                  // state of "Alert": open
constexpr const char* kDialogClose = "DialogClose";        // state of "Alert": close
constexpr const char* kHiddenSettings = "HiddenSettings";  // state of "SettingsBar": slide out
constexpr const char* kShotFlying = "Flying";              // state: a shot on its way
constexpr const char* kFade = "Fade";                      // trigger and state of "Unlocked"
constexpr const char* kNoticeHidden = "Hidden";            // state of "Unlocked": not shown
constexpr const char* kShowSettings = "ShowSettings";      // state of "SettingsBar": slide in
constexpr const char* kHealPulse = "Pulse";                // state of the heal effect
constexpr const char* kBeamHum = "Hum";                    // state of the laser's pieces: alive
}  // namespace anim

// Stored-settings keys (stored: players' settings.json files hold them).
namespace setting {
constexpr const char* kSom = "Som";                  // int: music on (1) or off (0)
constexpr const char* kFX = "FX";                    // int: effect sounds on (1) or off (0)
constexpr const char* kMusicVolume = "MusicVolume";  // float 0..1
constexpr const char* kFXVolume = "FXVolume";        // float 0..1
constexpr const char* kShake = "Shake";              // int: the screen shakes on hits (1) or not (0)
// Float accumulators of achievements 0 to 4.
constexpr const char* kScore = "Score";
constexpr const char* kTempoT = "TempoT";
constexpr const char* kTempoJ = "TempoJ";
constexpr const char* kEnemy = "Enemy";
constexpr const char* kStatus = "Status";
// What each achievement reached, so that a level earned is still there at the next start: the
// key followed by the record's id ("AchievementProgress3"), int values.
constexpr const char* kAchievementProgress = "AchievementProgress";  // 0 to 255
constexpr const char* kAchievementLevel = "AchievementLevel";        // 0 to 3 (platinum: 0 or 1)
constexpr const char* kAchievementUnlocked = "AchievementUnlocked";  // 0 or 1
}  // namespace setting

// The ids PickStatus answers, one for each int field of the status record. The shop's buy
// buttons pass "hp" or "dano" to Upgrade: the level they raise.
namespace status {
constexpr const char* kHp = "hp";
constexpr const char* kDano = "dano";
constexpr const char* kHighscore = "highscore";
constexpr const char* kExtraLife = "extraLife";
constexpr const char* kBonusScore = "bonusScore";
constexpr const char* kDrones = "drones";
constexpr const char* kDronesF = "dronesF";
}  // namespace status

// The effect sounds, by their index in the audio manager's list.
namespace effect {
constexpr int kShot = 0;       // the ship's gun
constexpr int kExplosion = 1;  // a kill, the ship's death
constexpr int kLevelUp = 2;    // an achievement level reached
constexpr int kLaser = 3;      // the laser beam's hum
constexpr int kHit = 4;        // the ship loses hit points
constexpr int kShipDeath = 5;  // the ship blows up
constexpr int kCount = 6;
}  // namespace effect

// Pictures of the settings bar's switches (sprite keys).
namespace picture {
constexpr const char* kSoundOn = "soundOn";
constexpr const char* kSoundOff = "soundOff";
constexpr const char* kFxOn = "fxOn";
constexpr const char* kFxOff = "fxOff";
constexpr const char* kShakeOn = "shakeOn";
constexpr const char* kShakeOff = "shakeOff";
constexpr const char* kPausePlaying = "pauseButtonPlaying";  // the pause switch while running
constexpr const char* kPausePaused = "pauseButtonPaused";    // ... while paused
}  // namespace picture

// Advert placements (looked up by the advert service).
namespace placement {
constexpr const char* kVideo = "video";
constexpr const char* kRewardedVideo = "rewardedVideo";
}  // namespace placement

// The text that, passed to the settings bar's alert, hides the bar.
constexpr const char* kSettingsEndMessage = "End";

namespace resource {
constexpr const char* kExplosion = "Prefabs/Explosion";
constexpr const char* kSpark = "Prefabs/Spark";          // where a shot lands
constexpr const char* kShipWreck = "Prefabs/ShipWreck";  // the ship's death
constexpr const char* kAchievements = "Achievements";
}  // namespace resource

// Files in the persistent data folder.
namespace file {
constexpr const char* kSave = "save.dat";           // the status record
constexpr const char* kSettings = "settings.json";  // the stored settings
constexpr const char* kBest = "best.json";          // the best run

// There while a reset of the save is under way: a start that finds it makes the reset again.
constexpr const char* kResetMark = "reset.pending";
}  // namespace file

// Achievement ids: five progress records, and platinum, which the other five complete.
namespace achievement_id {
constexpr int kScore = 0;               // points earned
constexpr int kTempoT = 1;              // total play time
constexpr int kTempoJ = 2;              // play time of one run
constexpr int kEnemy = 3;               // enemies destroyed
constexpr int kStatus = 4;              // upgrades bought
constexpr int kPlatina = 5;             // every other one at its last level
constexpr int kLastProgress = kStatus;  // ids kScore..kLastProgress are the progress records
}  // namespace achievement_id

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
