#pragma once
// A small software painter on straight (non-premultiplied) RGBA8 pixels, used to make every sprite
// of the game at start-up. Shapes are turned into coverage masks with anti-aliased edges (analytic
// distance for round shapes, exact horizontal coverage on 16 sub-scanlines for polygons), then filled
// with a solid colour or a gradient. Pure C++: no windowing or graphics library is involved, and the
// same calls give the same pixels on every run.
//
// Coordinates are in pixels with the origin at the top-left corner of the image and y growing
// downwards; pixel (i, j) covers the square [i, i + 1) x [j, j + 1), so its centre is (i + .5, j + .5).
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

#include "platform/core/math.h"

namespace platform {

struct Rgba {
    uint8_t r = 0, g = 0, b = 0, a = 0;
    constexpr bool operator==(const Rgba&) const = default;
};

// 0xRRGGBB with an alpha byte.
constexpr Rgba hexRgb(uint32_t rgb, uint8_t a = 255) {
    return {uint8_t(rgb >> 16), uint8_t(rgb >> 8), uint8_t(rgb), a};
}
// The colour with its alpha multiplied by `f` (0..1).
Rgba withAlpha(Rgba c, float f);
// Straight interpolation of every channel, t in [0, 1].
Rgba mix(Rgba a, Rgba b, float t);
// Towards white (amount > 0) or towards black (amount < 0), alpha kept.
Rgba shade(Rgba c, float amount);

// Axis-aligned box in pixel coordinates.
struct Box {
    float x0 = 0.f, y0 = 0.f, x1 = 0.f, y1 = 0.f;
    float width() const { return x1 - x0; }
    float height() const { return y1 - y0; }
};

struct ColorStop {
    float offset;  // 0..1 along the gradient
    Rgba color;
};

// What a shape is filled with: one colour, or a linear or radial gradient given by its colour stops
// (sorted by offset). Gradients are padded: beyond the ends they keep the end colours.
class Paint {
  public:
    Paint(Rgba solid);  // NOLINT(google-explicit-constructor): a colour is a paint
    static Paint linear(Vec2 from, Vec2 to, std::initializer_list<ColorStop> stops);
    static Paint linear(Vec2 from, Vec2 to, Rgba a, Rgba b) { return linear(from, to, {{0.f, a}, {1.f, b}}); }
    static Paint radial(Vec2 centre, float radius, std::initializer_list<ColorStop> stops);
    static Paint radial(Vec2 centre, float radius, Rgba inner, Rgba outer) {
        return radial(centre, radius, {{0.f, inner}, {1.f, outer}});
    }
    // The colour at a point in pixel coordinates.
    Rgba at(Vec2 p) const;
    bool isSolid() const { return kind_ == Kind::Solid; }

  private:
    enum class Kind { Solid, Linear, Radial };
    Paint() = default;
    Rgba sample(float t) const;
    void buildTable(float extent);
    Rgba lookup(float t) const;
    Kind kind_ = Kind::Solid;
    Rgba solid_{};
    Vec2 p0_{}, p1_{};
    float radius_ = 1.f;
    std::vector<ColorStop> stops_;
    std::vector<Rgba> table_;  // the gradient sampled eight times per pixel of its length
};

// Coverage (0..1) over a box of whole pixels, in the pixel coordinates of the image it will be drawn
// on. Outside its box a mask covers nothing.
class Mask {
  public:
    Mask() = default;
    Mask(int x0, int y0, int width, int height);

    int x0() const { return x0_; }
    int y0() const { return y0_; }
    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }
    float at(int x, int y) const;
    float& ref(int x, int y) { return cov_[size_t(y - y0_) * size_t(w_) + size_t(x - x0_)]; }

    // Shapes. All are anti-aliased.
    static Mask circle(Vec2 centre, float radius);
    // `angle` in radians turns the ellipse clockwise on screen.
    static Mask ellipse(Vec2 centre, Vec2 radii, float angle = 0.f);
    // A circle outline centred on `radius`, `width` thick.
    static Mask ring(Vec2 centre, float radius, float width);
    static Mask roundRect(Box box, float cornerRadius);
    // Outline of a rounded rectangle, drawn inside the box, `width` thick.
    static Mask roundRectOutline(Box box, float cornerRadius, float width);
    // Filled polygon by the non-zero winding rule; concave and self-crossing outlines are fine.
    static Mask polygon(std::span<const Vec2> points);
    // Several outlines filled together by non-zero winding: an outline wound the other way cuts a hole.
    static Mask polygons(std::initializer_list<std::span<const Vec2>> contours);
    // Thick line with round caps.
    static Mask line(Vec2 a, Vec2 b, float width);
    // Thick polyline with round caps and joins.
    static Mask polyline(std::span<const Vec2> points, float width, bool closed = false);

    // Set operations, in place; the box grows to hold the result.
    Mask& unite(const Mask& o);      // max
    Mask& subtract(const Mask& o);   // this * (1 - o)
    Mask& intersect(const Mask& o);  // this * o (the box shrinks to this mask's)
    Mask& scale(float f);            // coverage times f, clamped to 1
    // A gaussian-like blur (three box passes) with about `radius` pixels of spread; the box grows.
    Mask blurred(float radius) const;

  private:
    friend class Image;
    Mask grownTo(int x0, int y0, int x1, int y1) const;
    int x0_ = 0, y0_ = 0, w_ = 0, h_ = 0;
    std::vector<float> cov_;
};

enum class Blend {
    Over,   // source over destination
    Under,  // destination over source: paints behind what is already there
    Add,    // premultiplied colours added, for light
    Erase,  // removes destination alpha where the source covers
};

class Image {
  public:
    Image() = default;
    Image(int width, int height, Rgba fill = {});

    int width() const { return w_; }
    int height() const { return h_; }
    bool empty() const { return w_ <= 0 || h_ <= 0; }
    // Row-major pixels, row 0 at the top, 4 bytes per pixel (r, g, b, a).
    const Rgba* data() const { return px_.data(); }
    Rgba* data() { return px_.data(); }
    Rgba pixel(int x, int y) const { return px_[size_t(y) * size_t(w_) + size_t(x)]; }
    void setPixel(int x, int y, Rgba c) { px_[size_t(y) * size_t(w_) + size_t(x)] = c; }
    Vec2 centre() const { return {w_ * .5f, h_ * .5f}; }

    // Paints `paint` through `mask` (clipped to the image).
    void fill(const Mask& mask, const Paint& paint, Blend blend = Blend::Over);
    // The shape's blurred coverage tinted with `glowColor` first, then the shape itself on top.
    void fillGlowing(const Mask& mask, const Paint& paint, float glowRadius, Rgba glowColor);

    void fillCircle(Vec2 c, float r, const Paint& p) { fill(Mask::circle(c, r), p); }
    void fillEllipse(Vec2 c, Vec2 radii, const Paint& p) { fill(Mask::ellipse(c, radii), p); }
    void ring(Vec2 c, float r, float width, const Paint& p) { fill(Mask::ring(c, r, width), p); }
    void fillRoundRect(Box b, float radius, const Paint& p) { fill(Mask::roundRect(b, radius), p); }
    void strokeRoundRect(Box b, float radius, float width, const Paint& p) {
        fill(Mask::roundRectOutline(b, radius, width), p);
    }
    void fillPolygon(std::span<const Vec2> pts, const Paint& p) { fill(Mask::polygon(pts), p); }
    void line(Vec2 a, Vec2 b, float width, const Paint& p) { fill(Mask::line(a, b, width), p); }
    void polyline(std::span<const Vec2> pts, float width, const Paint& p, bool closed = false) {
        fill(Mask::polyline(pts, width, closed), p);
    }

    // Composites `src` with its top-left corner at (x, y).
    void draw(const Image& src, int x, int y, float opacity = 1.f, Blend blend = Blend::Over);
    // Blurs the alpha of the whole image, tints it and composites it under the current pixels: a halo.
    // `strength` above 1 makes the halo denser.
    void glow(float radius, Rgba tint, float strength = 1.f);
    // The alpha of the whole image as a mask.
    Mask alphaMask() const;

    // Resampled copy (bilinear, with area averaging when shrinking), in premultiplied colour.
    Image scaled(int width, int height) const;
    Image flippedVertically() const;
    // Copy of a sub-rectangle (clipped).
    Image cropped(int x, int y, int width, int height) const;
    // FNV-1a over the size and every byte: equal for equal images.
    uint64_t checksum() const;

  private:
    int w_ = 0, h_ = 0;
    std::vector<Rgba> px_;
};

// Smooth value noise in [0, 1] on an integer lattice. With `period` > 0 the lattice wraps every
// `period` cells in x and y, so the noise tiles.
float valueNoise(float x, float y, uint32_t seed, int period = 0);
// Sum of `octaves` layers of value noise, each at twice the frequency and half the weight, in [0, 1].
// With `period` > 0 the result tiles every `period` units.
float fractalNoise(float x, float y, uint32_t seed, int octaves, int period = 0);
// A well-mixed 32-bit hash.
uint32_t hash32(uint32_t x);

}  // namespace platform
