#pragma once
// The interface toolkit: screen-space canvases of rectangles, images, texts, buttons and
// sliders, laid out from anchors, drawn over the game and fed by the primary pointer.
//
// Interface objects are ordinary scene objects under an object that carries a Canvas. Each
// carries a UiRect that places it inside its parent's rectangle (the canvas's rectangle is the
// whole screen). Laying out writes every UiRect's pivot point into its object's transform
// position, in screen pixels with the origin at the bottom-left corner and y up, so game code
// that reads the position of a button gets its screen point. The layout owns those positions:
// move an interface object through its UiRect (anchoredPosition), not its transform.
//
// Units: anchoredPosition, sizeDelta, font sizes, paddings and spacings are interface units,
// the pixels of a 450 x 800 reference screen. One unit is uiScale() screen pixels, where
// uiScale() = min(width / 450, height / 800): the whole reference screen always fits, and on a
// screen of another shape the anchors decide where the extra room goes.
//
// Layout runs at each frame's input step of UiSystem, before drawInterface and
// interfaceCentreOf, and when a rectangle is read while a UiRect has been enabled since the
// last layout. Enabling a UiRect only marks the interface for layout, so building a scene of
// many elements lays it out once rather than once per element.
//
// Draw and pointer order: canvases by sortOrder (then creation order); inside a canvas, a
// parent before its children and siblings in order, so later siblings and deeper children are
// on top. Objects that are inactive in the hierarchy (an inactive canvas included) and
// disabled components are neither drawn nor hit.
#include <SDL_render.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/render/text.h"

namespace platform {

constexpr float kUiReferenceWidth = 450.f;
constexpr float kUiReferenceHeight = 800.f;

// Screen pixels per interface unit for the current screen size.
float uiScale();

// Marks the root of an interface tree, drawn over the game and laid out on the whole screen.
class Canvas : public Component {
  public:
    Canvas();
    ~Canvas() override;
    int sortOrder = 0;  // a higher order draws on top and is hit first
    // Its buttons and sliders are reached by the keys' focus (off for a display over play, whose
    // keys steer; a modal panel inside it is reached all the same).
    bool keyNavigation = true;
};

// While its object is active, the keys' focus stays among the buttons and sliders under it (a
// dialog, a pause panel, a card over the screen). The topmost open one counts.
class UiModal : public Component {};

// Placement of an interface object inside its parent's rectangle.
// The anchor rectangle is anchorMin..anchorMax as fractions of the parent's rectangle (equal
// anchors: a point). The object's size is the anchor rectangle's size plus sizeDelta; its
// pivot (fractions of its own rectangle) sits at the anchors' pivot-weighted reference point
// plus anchoredPosition.
class UiRect : public Component {
  public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{};
    Vec2 sizeDelta{100.f, 100.f};

    // Chainable setters for scene recipes.
    UiRect& anchors(Vec2 min, Vec2 max) {
        anchorMin = min, anchorMax = max;
        return *this;
    }
    UiRect& anchor(Vec2 point) { return anchors(point, point); }
    UiRect& at(Vec2 p) {
        anchoredPosition = p;
        return *this;
    }
    UiRect& size(Vec2 s) {
        sizeDelta = s;
        return *this;
    }
    UiRect& pivotAt(Vec2 p) {
        pivot = p;
        return *this;
    }
    // Fills the parent's rectangle, inset by `margin` units on every side.
    UiRect& stretch(float margin = 0.f) {
        anchors({0.f, 0.f}, {1.f, 1.f});
        anchoredPosition = {};
        sizeDelta = {-2.f * margin, -2.f * margin};
        return *this;
    }

    // The rectangle of the last layout, in screen pixels (origin bottom-left, y up).
    Rect screenRect() const;
    Vec2 screenCentre() const;

    void onEnable() override;

  private:
    friend struct UiLayout;
    Rect rect_{};
};

// Stacks the children that are active and carry a UiRect top-down inside this object's
// rectangle (their own anchors and positions are then ignored), each child keeping its own
// height (sizeDelta.y). Used for lists of rows.
class UiVerticalList : public Component {
  public:
    float paddingLeft = 0.f, paddingRight = 0.f, paddingTop = 0.f;
    float spacing = 0.f;
    // Children fill the width between the paddings; otherwise they keep their own width
    // (sizeDelta.x) and are centred.
    bool stretchWidth = true;
};

// A picture: a sprite of the texture registry (or a plain rectangle with no sprite) drawn in
// the object's rectangle, multiplied by `color`. The fill amount shows the left fraction
// only (a horizontal bar). Switched off and on through the Component enabled flag.
class UiImage : public Component {
  public:
    std::string sprite;           // key in the texture registry; empty = plain rectangle
    Color color{};                // tint, white = the sprite as painted
    bool preserveAspect = false;  // fit the sprite inside the rectangle, keeping its shape
    bool raycastTarget = true;    // takes the pointer (and blocks what lies below)

    float fillAmount() const { return fill_; }
    // Clamped to 0..1.
    void setFillAmount(float f) { fill_ = f < 0.f ? 0.f : (f > 1.f ? 1.f : f); }

  private:
    float fill_ = 1.f;
};

enum class UiTextAlign { Left, Center, Right };
enum class UiTextVAlign { Top, Middle, Bottom };

// A line (or wrapped lines) of DejaVu Sans placed in the object's rectangle. Texts let the
// pointer through unless raycastTarget is set (a label on a button does not hide it; a hit on
// a label with raycastTarget still goes to the button it belongs to).
class UiText : public Component {
  public:
    std::string text;
    Color color{};
    float fontSize = 24.f;  // interface units
    UiTextAlign align = UiTextAlign::Center;
    UiTextVAlign verticalAlign = UiTextVAlign::Middle;
    bool bold = false;
    bool wrap = false;  // break lines to the rectangle's width
    bool raycastTarget = false;
};

// A button: a press and a release on it make a click, which calls the click handlers in the
// order they were added, each inside the engine's error guard ("onClick"). It looks pressed
// while held down with the pointer on it, a tint of the UiImage of the same object. While it
// takes no clicks (not interactable, or the button component disabled) the whole button is
// greyed: its image, its texts and everything drawn under it in the hierarchy.
class UiButton : public Component {
  public:
    bool interactable = true;
    Color pressedTint{0.78f, 0.78f, 0.78f, 1.f};
    Color disabledTint{0.6f, 0.6f, 0.6f, 0.55f};

    // The back key (Escape, the pad's B, Android's back) presses it while it is in the keys' reach:
    // a screen's BACK. With `backWhileActive` set, only while that object is active (the button
    // that opened a bar closes it).
    bool backButton = false;
    Ref<GameObject> backWhileActive;

    void addClickListener(std::function<void()> handler) { handlers_.push_back(std::move(handler)); }
    void removeAllClickListeners() { handlers_.clear(); }
    size_t clickListenerCount() const { return handlers_.size(); }
    // Runs the click handlers now, as a click does (checks nothing).
    void click();

    // Held down with the pointer over it.
    bool pressed() const { return pressedLook_; }
    // Interactable with the button component enabled.
    bool takesClicks() const { return enabled() && interactable; }
    // The multiplier its state applies to its image's colour.
    Color stateTint() const;

  private:
    friend class UiSystem;
    std::vector<std::function<void()>> handlers_;
    bool pressedLook_ = false;
};

// A horizontal slider with a value from 0 to 1: a track, a fill from the left end up to the
// handle, and a square handle (as tall as the rectangle unless handleSize is set). Pressing
// on it moves the handle under the pointer and dragging keeps moving it; every change of the
// value, by the pointer or by setValue, calls the value-changed handlers in order, each
// inside the engine's error guard ("onValueChanged").
class UiSlider : public Component {
  public:
    bool interactable = true;
    Color trackColor{0.25f, 0.25f, 0.3f, 1.f};
    Color fillColor{0.35f, 0.7f, 1.f, 1.f};
    Color handleColor{1.f, 1.f, 1.f, 1.f};
    std::string trackSprite, fillSprite, handleSprite;  // empty = plain rectangles
    float trackThickness = 0.35f;                       // fraction of the rectangle's height
    float handleSize = 0.f;                             // interface units; 0 = the rectangle's height

    float value() const { return value_; }
    // Clamps to 0..1; calls the handlers only when the value changes.
    void setValue(float v);
    void setValueWithoutNotify(float v);
    void addValueChangedListener(std::function<void(float)> handler) {
        handlers_.push_back(std::move(handler));
    }
    void removeAllValueChangedListeners() { handlers_.clear(); }
    bool dragging() const { return dragging_; }

    // The value that a pointer at screen x selects.
    float valueAt(float screenX) const;
    // Where the handle is drawn, in screen pixels.
    Rect handleRect() const;

  private:
    friend class UiSystem;
    float value_ = 0.f;
    bool dragging_ = false;
    std::vector<std::function<void(float)>> handlers_;
};

// Keys and pads (Input) work the interface without a pointer: the arrows and the d-pad move a focus
// to the nearest button or slider that way, Tab (Shift-Tab back; the pad's right and left
// shoulders) through them in order, Enter, Space or the pad's A press the focused button, left
// and right change a focused slider by kSliderStep (at its end they move on that way), and the
// back key presses the back button (taking the press: nothing else sees it). The focus goes over the active,
// interactable buttons and sliders on screen of the topmost open UiModal, else of the topmost canvas that has
// any and takes keys. A ring shows it from the first key press until the pointer is next used;
// the first press only shows it.
//
// Pointer handling (and the per-frame layout) for the interface. Its input() must run after
// the primary pointer's state for the frame is applied (Input::beginFrame): register it after
// the input subsystem, or call Input::beginFrame before Engine::runFrame. The pointer stays
// visible to gameplay: nothing here consumes it.
// It adds itself to `engine` and removes itself when destroyed (destroy it before the engine).
class UiSystem : public Subsystem {
  public:
    explicit UiSystem(Engine& engine);
    ~UiSystem() override;
    UiSystem(const UiSystem&) = delete;
    UiSystem& operator=(const UiSystem&) = delete;

    void input() override;

    static constexpr float kSliderStep = 0.05f;

  private:
    void keys();
    Engine& engine_;
    Ref<UiButton> pressed_;
    Ref<UiSlider> dragging_;
};

// The keys' focus: the focused button or slider (nullptr when none is in reach), whether its
// ring shows, and whether the interface takes the keys now (anything in reach inside a modal or
// a canvas that takes keys: then they are not the game's).
Component* focusedInterfaceElement();
bool interfaceFocusShown();
bool interfaceTakesKeys();
// The keys were used last (rather than the pointer): the ring shows wherever there is a focus.
bool interfaceKeysInUse();
// The ring drawn round a focused element's rectangle, in screen pixels, kept on the screen.
Rect focusRingRect(Rect element);

// Lays out every canvas of the current engine now.
void layoutInterface();

// Starts rendering ahead the texts the next drawInterface draws, when a screen's worth of them is
// new (text::renderAhead), so that they are rendered while the world is drawn.
void prepareInterfaceText(SDL_Renderer* renderer);

// Draws every active canvas over what is drawn so far. The renderer's drawing area must be the
// game's logical screen (Screen::width() x Screen::height() pixels).
void drawInterface(SDL_Renderer* renderer);

// The centre, in screen pixels (origin bottom-left, y up), of the first active interface
// object with that name under an active canvas; nothing when there is none.
std::optional<Vec2> interfaceCentreOf(const std::string& objectName);

// The topmost interface object under a screen point that takes the pointer, or nullptr.
GameObject* interfaceObjectAt(Vec2 screenPoint);

// How sprites are drawn: `dst` is the image's rectangle in SDL pixels (origin top-left), `tint`
// multiplies the sprite's colours and alpha, and only the left `fillAmount` (0..1) of the
// sprite is drawn, into the left `fillAmount` of dst. Without a drawer (or with an empty
// sprite key) a rectangle of the tint colour is drawn instead.
using UiSpriteDrawer = std::function<void(SDL_Renderer*, const std::string& spriteKey, SDL_Rect dst,
                                          Color tint, float fillAmount)>;
void setSpriteDrawer(UiSpriteDrawer drawer);
// The same with the object's world rotation (degrees, counter-clockwise on screen) about the
// centre of dst, for turning decorations; when set it is used instead of the plain drawer.
using UiRotatedSpriteDrawer = std::function<void(SDL_Renderer*, const std::string& spriteKey, SDL_Rect dst,
                                                 Color tint, float fillAmount, float rotationDegrees)>;
void setRotatedSpriteDrawer(UiRotatedSpriteDrawer drawer);
// A drawer's usual body: copies the left `fillAmount` of `texture` into the left `fillAmount` of
// dst, tinted, turned by `rotationDegrees` (counter-clockwise on screen) about dst's centre.
// Draws nothing for a null texture. The texture's colour and alpha modulation are restored.
void drawTextureSprite(SDL_Renderer* renderer, SDL_Texture* texture, SDL_Rect dst, Color tint,
                       float fillAmount, float rotationDegrees = 0.f);
// The size in pixels of a sprite, for preserveAspect; without it preserveAspect does nothing.
void setSpriteSizeQuery(std::function<std::optional<Vec2>(const std::string& spriteKey)> query);

}  // namespace platform
