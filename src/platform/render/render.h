#pragma once
// The world's camera and its drawing: an orthographic camera, sprite renderers and a scrolling
// background quad, the texture registry, and the drawing step of the frame (visibility hooks,
// world, interface overlays, the F3 statistics).
//
// Coordinates:
//   - world: units with y up; the camera is centred on its object and shows `orthographicSize`
//     units from its centre to the top edge of the screen.
//   - screen points (input, Camera::screenToWorld): pixels of the logical screen
//     (Screen::width() x Screen::height(), 450 x 800), origin at the bottom-left corner, y up.
//   - drawing (overlay drawers): the SDL_Renderer's logical pixels, origin at the TOP-left corner,
//     y down, the same size as the logical screen, in both the window and the headless frame.
//     A screen point (x, y) is drawn at (x, Screen::height() - y).
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/engine.h"
#include "platform/core/math.h"
#include "platform/render/paint.h"

struct SDL_Renderer;
struct SDL_Texture;
struct SDL_Surface;

namespace platform {

// Logs "<what>: <SDL_GetError()>" (each distinct line once, so a failure repeated every frame does
// not flood the log). Returns false, for `if (SDL_Call() != 0) return sdlFailed("SDL_Call");`.
bool sdlFailed(const std::string& what);

// A picture registered with Textures, and its size in the world.
struct Sprite {
    std::string key;  // the texture's key; empty = no sprite
    Vec2 size{};      // world units: pixel size / pixelsPerUnit
    int pixelWidth = 0, pixelHeight = 0;
    float pixelsPerUnit = 100.f;
    explicit operator bool() const { return !key.empty(); }
};

// What is known of borrowed pixels since they were made, so that the start does not work it out.
struct MadeAhead {
    bool edgesBled = false;  // their clear edges are bled (see bleedEdges): the upload does not bleed
    bool opaque = false;     // every pixel has full alpha: not looked through to find out
};

// The game's pictures, by key. Images are kept on the CPU side and uploaded to an SDL_Renderer
// the first time that renderer draws them.
class Textures {
  public:
    // Registers (or replaces) the picture under `key`. pixelsPerUnit > 0.
    static Sprite add(const std::string& key, Image image, float pixelsPerUnit = 100.f);
    // Registers (or replaces) a picture whose pixels stay where they are: they must outlive the
    // registry, as a program's read-only data does. They are copied in the first time the
    // picture is used, so registering many costs nothing until they are drawn.
    static Sprite addBorrowed(const std::string& key, int width, int height, const Rgba* pixels,
                              float pixelsPerUnit = 100.f, MadeAhead made = {});
    // A copy of the borrowed picture `key` already resampled to width x height (made when the game
    // was built, where the same pixels lie): a software renderer drawing the picture at that size
    // uploads it in place of resampling the picture. Replacing the picture drops its copies.
    static void addSizedCopy(const std::string& key, int width, int height, const Rgba* pixels);
    // Registers (or replaces) a picture painted the first time it is used, for pictures a scene
    // may never draw (a start then paints nothing for them). `paint` must give width x height
    // pixels (else the picture stays empty and an error is logged).
    static Sprite addPainted(const std::string& key, int width, int height, std::function<Image()> paint,
                             float pixelsPerUnit = 100.f);
    static bool has(const std::string& key);
    // The sprite registered under `key`; a missing key raises MissingReferenceError.
    static Sprite sprite(const std::string& key);
    static const Image* image(const std::string& key);
    // Whether every pixel of the picture under `key` has full alpha (false for an unknown key).
    static bool opaque(const std::string& key);
    // The texture of `key` on `renderer`, uploaded on first use; nullptr (and an error logged once)
    // when the key is unknown or the upload failed.
    static SDL_Texture* texture(SDL_Renderer* renderer, const std::string& key);
    // Frees the textures uploaded to `renderer`: call before destroying it.
    static void releaseUploads(SDL_Renderer* renderer);
    // Forgets every picture (the uploads of every renderer are freed).
    static void clear();

    // Pictures painted by code for a density in pixels per world unit. `paint(density)` returns
    // them by key; they are painted again, on a worker thread, when the window's pixel scale
    // changes (at `baseDensity` times the scale), and take the place of the old ones at the first
    // frame after they are ready; the old ones are drawn until then. Replaces an earlier painter.
    using Painting = std::vector<std::pair<std::string, Image>>;
    static void setPainter(float baseDensity, std::function<Painting(float density)> paint);
    // The same in `pieces` parts: `paint(density, piece)` paints part `piece` (0 to pieces - 1).
    // Where there is no worker thread (the page), a part is painted a frame, each taking its old
    // pictures' place as it comes, so that no frame holds the whole painting.
    static void setPainter(float baseDensity, size_t pieces,
                           std::function<Painting(float density, size_t piece)> paint);
    // Paints on the frames' thread, a part a frame, as where there are no threads (tests).
    static void paintWithoutThreads(bool without);
    // The drawing target's pixels per logical pixel (the Renderer tells it every frame). Starts
    // (and stays, headless) at 1.
    static void setPixelScale(float scale);
    static float pixelScale();
    // Waits for a painting under way and takes it in (tests, and before leaving).
    static void finishPainting();
};

// The orthographic camera of the world.
class Camera : public Component {
  public:
    Camera();
    ~Camera() override;

    float orthographicSize = 10.f;  // world units from the view's centre to its top edge
    Color backgroundColor{0.f, 0.f, 0.f, 1.f};
    // Shifts what this camera draws by this many world units (a screen shake). Only the drawing
    // moves: the camera's position, its view, what counts as visible and the conversions below
    // stay where the camera is.
    Vec2 drawOffset{};

    // The first enabled camera on an active object tagged "MainCamera"; else the first enabled
    // camera on an active object; else nullptr.
    static Camera* main();

    // Screen point (pixels, origin bottom-left) plus a depth in z to a world point. The returned z
    // is the camera's z + depth, as an orthographic camera gives.
    Vec3 screenToWorld(Vec3 screenPointAndDepth) const;
    // World point to screen point; z = the world point's depth in front of the camera.
    Vec3 worldToScreen(Vec3 world) const;
    // What the camera sees, in world units (x, y = lower-left corner).
    Rect viewRect() const;
    // Screen pixels per world unit.
    float pixelsPerUnit() const;
};

// Something the camera draws. Drawn in order of sortingOrder, then of creation; visible while
// enabled on an active object, with something to draw, overlapping the main camera's view.
class Drawable : public Component {
  public:
    Drawable();
    ~Drawable() override;

    int sortingOrder = 0;
    // Drawn where the camera is, not moved by its drawOffset (a backdrop that fills the view).
    bool steady = false;

    // World-space axis-aligned box around what is drawn.
    virtual Bounds bounds() const = 0;
    // Whether the main camera saw it at the last drawing step.
    bool isVisible() const { return visible_; }
    uint64_t creationOrder() const { return serial_; }

    // For the Renderer: true when there is something to draw.
    virtual bool hasContent() const = 0;
    // For the Renderer: draws onto `target` as seen by `camera`.
    virtual void render(SDL_Renderer* target, const Camera& camera) const = 0;
    // For the Renderer: whether it paints every pixel of `view` opaquely (what is under it
    // need not be drawn).
    virtual bool covers(const Rect& /*view*/) const { return false; }

  private:
    friend class Renderer;
    uint64_t serial_ = 0;
    bool visible_ = false;
};

// A sprite drawn at its object's position (the sprite's centre), with the object's rotation and
// scale. Hide it with setEnabled(false).
class SpriteRenderer : public Drawable {
  public:
    SpriteRenderer() = default;
    explicit SpriteRenderer(Sprite s) : sprite(std::move(s)) {}

    Sprite sprite;
    Color color{};  // tint, multiplied with the texture
    bool flipX = false, flipY = false;

    // The box around the rotated, scaled quad of the sprite (a point at the object's position when
    // there is no sprite).
    Bounds bounds() const override;
    bool hasContent() const override { return static_cast<bool>(sprite); }
    void render(SDL_Renderer* target, const Camera& camera) const override;
};

// A rectangle covered with a texture that repeats: the texture coordinates across the rectangle run
// from textureOffset to textureOffset + tiling and wrap, so a growing offset scrolls the picture.
// The texture's v axis points up (v = 0 at the picture's bottom row), so a growing y offset moves
// the picture down the screen. The rectangle is centred on the object, `size` world units times
// the object's scale, and is not rotated.
class BackgroundQuad : public Drawable {
  public:
    std::string texture;  // a Textures key
    Vec2 size{1.f, 1.f};
    Vec2 tiling{1.f, 1.f};
    Vec2 textureOffset{};
    Color color{};

    Bounds bounds() const override;
    bool hasContent() const override { return !texture.empty(); }
    void render(SDL_Renderer* target, const Camera& camera) const override;
    bool covers(const Rect& view) const override;
};

// Fills the whole drawing target with `color`, in the target's blend mode: in a window of another
// shape than the logical screen, the bars round the letterboxed screen too, so that what dims or
// covers the whole screen (a paused game's shade, an advert's backdrop) dims them as well.
void fillWholeTarget(SDL_Renderer* target, Color color);

// The frame's drawing step. Every frame it works out which drawables the main camera sees; a
// drawable that was seen and is no longer (moved out of view, disabled, its object deactivated)
// calls onBecameInvisible() once on every enabled behaviour of its object, inside the engine's
// error guard; one that was never seen calls nothing. When the frame is to be drawn (every frame in
// a window, or when asked for, headless), it then clears to the camera's background colour, draws
// the drawables, then the overlay drawers in the order they were added, then the F3 statistics.
// Drawing only reads the game's state.
class Renderer : public Subsystem {
  public:
    explicit Renderer(Engine& engine);  // registers itself with the engine
    ~Renderer() override;
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // The renderer of the running engine, or nullptr.
    static Renderer* current();

    // Where frames are drawn; nullptr = nowhere (visibility is still computed). `frame` is the
    // surface a software renderer draws onto (headless), or nullptr for a window.
    void setTarget(SDL_Renderer* target, SDL_Surface* frame = nullptr);
    SDL_Renderer* target() const { return target_; }

    // Draw every frame (a window) or only the frames asked for (headless).
    void setDrawEveryFrame(bool on) { everyFrame_ = on; }
    // Draws the next frame even when not drawing every frame.
    void requestFrame() { requested_ = true; }
    // Writes the next drawn frame (which is then drawn in any case) as a PNG.
    void captureNextFrame(const std::string& pngPath);
    // Draws the current state now and writes it as a PNG. False (and an error logged) on failure.
    bool captureNow(const std::string& pngPath);
    // Drawn pixels per logical pixel of the target (1 headless; 2 on a high-density screen;
    // more on a window larger than the logical screen).
    float pixelScale() const;
    // Whether the last drawing step drew a frame.
    bool drewLastFrame() const { return drew_; }
    uint64_t framesDrawn() const { return framesDrawn_; }
    // Screenshots that could not be written.
    uint64_t failedCaptures() const { return failedCaptures_; }

    // Drawn above the world, in the order added. Returns an id for removeOverlayDrawer. `prepare`,
    // when given, is called in each frame drawn before the world is: work started there runs
    // beside the world's drawing (the interface's new lines of text rendered ahead).
    int addOverlayDrawer(std::function<void(SDL_Renderer*)> draw,
                         std::function<void(SDL_Renderer*)> prepare = {});
    void removeOverlayDrawer(int id);

    // The F3 overlay: frames per second, frame time and object count, and (in a window) the
    // frames that came later than 1.5 display periods.
    void toggleStats() { stats_ = !stats_; }
    void setStatsVisible(bool on) { stats_ = on; }
    bool statsVisible() const { return stats_; }
    void setMissedFrames(std::optional<uint64_t> missed) { missedFrames_ = missed; }

    // Subsystem: the visibility hooks, then the frame when one is due.
    void draw() override;

    // Draws the whole frame onto the current render target now (no visibility pass).
    void renderFrame();

  private:
    void updateVisibility();
    void drawStats();
    bool renderAndCapture(const std::vector<std::string>& paths);

    Engine& engine_;
    SDL_Renderer* target_ = nullptr;
    SDL_Surface* frame_ = nullptr;
    bool everyFrame_ = false;
    bool requested_ = false;
    bool drew_ = false;
    bool stats_ = false;
    std::optional<uint64_t> missedFrames_;
    uint64_t framesDrawn_ = 0;
    uint64_t failedCaptures_ = 0;
    std::vector<std::string> captures_;
    struct Overlay {
        int id;
        std::function<void(SDL_Renderer*)> draw, prepare;
    };
    std::vector<Overlay> overlays_;
    std::vector<Overlay> drawingOverlays_;  // the drawers of the frame being drawn
    std::vector<const Drawable*> shown_;    // the drawables of the frame being drawn
    int nextOverlayId_ = 1;
    std::vector<double> frameTimes_;  // recent unscaled frame times, for the statistics
    size_t frameTimeCursor_ = 0;
};

}  // namespace platform
