#pragma once
// The game's sprites, painted by code: when the game is built, into the atlas the program carries
// (tools/paint_atlas.cpp); at start-up only in the browser build, and again for a screen of a new
// pixel scale. Every function returns freshly drawn pixels; the
// same call always gives the same image. Ships point up the screen, enemy ships and their shots point
// down. Each image is pixelDensity() pixels per world unit, and most carry a small transparent margin
// for their halo, so an image is slightly larger than the object's world size given beside it.
#include <functional>
#include <vector>

#include "platform/render/paint.h"

namespace aw::art {

// 100 pixels make one world unit unless a density is given (for looking at the sprites closely).
constexpr float kPixelsPerUnit = 100.f;
// What the game's camera shows: 800 pixels of screen for 20 units of height. Sprites of the world
// are painted at this times the window's pixel scale, the size they are drawn at.
constexpr float kScreenPixelsPerUnit = 40.f;

// Paints on the calling thread at `pixelsPerUnit` while it lives (the functions below then return
// images of that density); the previous density comes back at its end.
class PixelDensity {
  public:
    explicit PixelDensity(float pixelsPerUnit);
    ~PixelDensity();
    PixelDensity(const PixelDensity&) = delete;
    PixelDensity& operator=(const PixelDensity&) = delete;

  private:
    float previous_;
};
float pixelDensity();

// ---- Player ship and escorts --------------------------------------------------------------------

platform::Image playerShip();                      // 1.2 x 1.25 units, nose up
std::vector<platform::Image> engineFlameIdle();    // 3 frames, 0.24 x 0.3 units, top edge under the nozzle
std::vector<platform::Image> engineFlameMoving();  // 3 frames, 0.28 x 0.75 units
platform::Image sideDrone();                       // 0.45 units across
platform::Image followDrone();                     // 0.45 units across

// ---- Shots ---------------------------------------------------------------------------------------

platform::Image playerBullet();                  // 0.12 x 0.5 units, vertical
std::vector<platform::Image> playerBulletHit();  // 4 frames, 0.45 units across
platform::Image droneShot();                     // 0.12 x 0.3 units
platform::Image homingShot();                    // 0.2 x 0.55 units with its flame, nose up
platform::Image enemyShot();                     // 0.18 x 0.42 units, head down
std::vector<platform::Image> enemyShotHit();     // 4 frames, 0.45 units across

// ---- Enemies and pickups -------------------------------------------------------------------------

constexpr int kEnemyShipVariants = 3;
platform::Image enemyShip(int variant);  // about 1.0 units across, nose down
constexpr int kAsteroidVariants = 2;
platform::Image asteroid(int variant);     // about 1.0 units across
platform::Image bonusObject();             // glowing crystal, 0.6 x 0.9 units
platform::Image bonusSparkle();            // four-point twinkle beside the crystal, 0.4 units
platform::Image healPickup();              // green orb with a cross, 0.7 units
platform::Image healEffect();              // ring around the ship, 1.6 units
std::vector<platform::Image> explosion();  // 8 frames, 1.5 units across
platform::Image spark();                   // white-hot four-point flash where a shot lands, 0.5 units
std::vector<platform::Image> debris();     // 3 glowing hull shards thrown out by a blast, 0.25 units
platform::Image blastGlow();               // the white flash at a blast's heart, 2.0 units

// ---- Laser beam (fired up from the ship) -----------------------------------------------------------

// The middle piece draws the whole beam; the start and end pieces are drawn 1.5 times as wide as
// painted (the end also twice as tall) and are light only.
std::vector<platform::Image> laserStart();  // 3 frames, 0.8 x 0.8 units: the muzzle flare, at the centre
platform::Image laserMiddle();              // 0.8 x 1.0 units: the beam; tiles vertically with itself
std::vector<platform::Image> laserEnd();    // 3 frames, 0.8 x 0.8 units: the splash where the beam hits

// ---- Touch joystick ------------------------------------------------------------------------------

platform::Image joystickBase();  // ring, 2.0 units across
platform::Image joystickKnob();  // 1.0 units across

// ---- Backgrounds: 512 x 512 pixels whatever the pixel density, opaque, tile in both directions ---

enum class Backdrop { Menu, Game };
platform::Image starfield(Backdrop kind);
constexpr int kStarfieldTile = 512;  // pixels a side
// World units between the repeats of a starfield behind a scene, and the pixels a side of one
// repeat on a screen of pixel scale 1 (a software renderer draws it resampled to that size).
constexpr float kStarfieldRepeat = 10.f;
constexpr int kStarfieldDrawnTile = static_cast<int>(kStarfieldRepeat * kScreenPixelsPerUnit);
// The starfields' sprite sets, by name (opaque, at kPixelsPerUnit).
struct StarfieldSet {
    const char* name;
    Backdrop kind;
};
inline constexpr StarfieldSet kStarfields[] = {{"starfieldMenu", Backdrop::Menu},
                                               {"starfieldGame", Backdrop::Game}};

// ---- Interface -----------------------------------------------------------------------------------

platform::Image barFrame();            // hit-point and charge bar frame, 4.0 x 0.45 units
platform::Image barFill();             // red hit-point fill, 3.88 x 0.33 units: sits inside the frame
platform::Image chargeFill();          // blue-violet charge fill, same size as barFill
platform::Image specialButton();       // round laser button, 1.4 units
platform::Image pauseButtonPlaying();  // shows the pause bars, 0.9 units
platform::Image pauseButtonPaused();   // shows the play triangle, 0.9 units
platform::Image soundOn();             // music switch, 0.9 units
platform::Image soundOff();
platform::Image fxOn();  // effects switch, 0.9 units
platform::Image fxOff();
platform::Image shakeOn();  // screen-shake switch, 0.9 units
platform::Image shakeOff();
platform::Image buttonBackground();   // generic rounded button, 3.6 x 0.9 units
platform::Image achievementPlate();   // a row of the achievements list, 4.3 x 0.84 units
platform::Image achievementNotice();  // the notice of a level reached, 4.0 x 1.0 units
platform::Image iconLock();           // achievement icons, 1.0 units
platform::Image iconBronze();
platform::Image iconPrata();
platform::Image iconOuro();
platform::Image iconPlatina();
platform::Image shopCircle();      // turning decoration, 1.6 units
platform::Image dialogPanel();     // dialog background, 7.0 x 4.5 units
platform::Image upgradeHp();       // shop: the hit-point upgrade, a heart with a plus, 1.0 units
platform::Image upgradeDano();     // shop: the damage upgrade, a bolt in a crosshair, 1.0 units
platform::Image buyButton();       // shop: gold buy button, 2.4 x 1.0 units
platform::Image watchAdButton();   // shop: violet advert button with a play mark, 5.0 x 1.0 units
platform::Image keyCap();          // controls card: a key cap for one letter, 1.0 units
platform::Image keyCapWide();      // ... for a word (SPACE, ENTER), 2.4 x 1.0 units
platform::Image gamepadOutline();  // ... a pad, its left stick, d-pad, A and Start lit, 3.4 x 2.2 units
platform::Image fingerDrag();      // ... a finger dragging the floating joystick's knob, 2.6 x 2.2 units
platform::Image controlsButton();  // menu: the switch that opens the controls card, 0.9 units

// ---- The game's icon -----------------------------------------------------------------------------

// The app icon: the player's ship, lit from behind, on the menu's starfield, `size` pixels square,
// the ship taking `shipShare` of the side (about .78 for a launcher; .5 keeps it inside the circle a
// launcher may cut from a maskable icon). Used for the desktop's icons and the phone page's.
platform::Image appIcon(int size, float shipShare = .78f);

// The picture turned a quarter (clockwise or not), for objects that are spawned turned by 90
// degrees: a shot spawned at +90 degrees is drawn from a picture whose nose points right.
platform::Image quarterTurn(const platform::Image& img, bool clockwise);

// Every sprite under a readable name, in one list, for loaders and for looking at them all. The
// sprites of the world are painted at `worldPixelsPerUnit`; the interface's, which the interface
// lays out at sizes of its own, at kPixelsPerUnit; the backgrounds at their fixed size.
struct SpriteSet {
    const char* name;
    std::vector<platform::Image> frames;
    bool opaque = false;  // backgrounds: every pixel opaque
    float pixelsPerUnit = kPixelsPerUnit;
};
// With `wanted`, only the sets whose names it accepts are painted (and returned).
std::vector<SpriteSet> catalogue(float worldPixelsPerUnit = kPixelsPerUnit,
                                 const std::function<bool(const char*)>& wanted = {});

}  // namespace aw::art
