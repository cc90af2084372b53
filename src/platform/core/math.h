/*
 * Small value types for 2D and 3D vectors, rectangles, boxes and colours, with angle helpers that
 * take degrees and convert to radians only for the trigonometry. Operations return new values,
 * except the compound assignments, which change their left operand.
 */
#pragma once
#include <algorithm>
#include <cmath>

namespace platform {

constexpr float kDegToRad = 0.017453292519943295f;
constexpr float kRadToDeg = 57.29577951308232f;

struct Vec2 {
    float x = 0.f, y = 0.f;
    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}
    constexpr Vec2 operator+(Vec2 o) const { return {x + o.x, y + o.y}; }
    constexpr Vec2 operator-(Vec2 o) const { return {x - o.x, y - o.y}; }
    constexpr Vec2 operator-() const { return {-x, -y}; }
    constexpr Vec2 operator*(float s) const { return {x * s, y * s}; }
    constexpr Vec2 operator/(float s) const { return {x / s, y / s}; }
    Vec2& operator+=(Vec2 o) {
        x += o.x;
        y += o.y;
        return *this;
    }
    Vec2& operator-=(Vec2 o) {
        x -= o.x;
        y -= o.y;
        return *this;
    }
    constexpr bool operator==(const Vec2&) const = default;
    float length() const { return std::sqrt(x * x + y * y); }
    constexpr float sqrLength() const { return x * x + y * y; }
    // Scaled down to `maxLength` when longer; shorter vectors are left unchanged.
    Vec2 clampedLength(float maxLength) const {
        float sq = sqrLength();
        // Comparing squares spares the square root for vectors already short enough. With a limit
        // of 5, (6, 8) has square 100 > 25 and becomes (3, 4).
        if (sq > maxLength * maxLength) {
            float l = std::sqrt(sq);
            return {x / l * maxLength, y / l * maxLength};
        }
        return *this;
    }
    Vec2 normalized() const {
        float l = length();
        // At or below this length the result is the zero vector, which avoids dividing by zero;
        // callers can't assume a unit length.
        return l > 1e-5f ? Vec2{x / l, y / l} : Vec2{};
    }
};

inline float distance(Vec2 a, Vec2 b) {
    return (a - b).length();
}

struct Vec3 {
    float x = 0.f, y = 0.f, z = 0.f;
    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_ = 0.f) : x(x_), y(y_), z(z_) {}
    // Not explicit, so a Vec2 converts silently where a Vec3 is expected, with z = 0.
    constexpr Vec3(Vec2 v, float z_ = 0.f) : x(v.x), y(v.y), z(z_) {}
    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    Vec3& operator+=(Vec3 o) {
        x += o.x;
        y += o.y;
        z += o.z;
        return *this;
    }
    constexpr bool operator==(const Vec3&) const = default;
    constexpr Vec2 xy() const { return {x, y}; }
    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float sqrLength() const { return x * x + y * y + z * z; }
    Vec3 normalized() const {
        float l = length();
        return l > 1e-5f ? Vec3{x / l, y / l, z / l} : Vec3{};
    }
};

// Rotates v counter-clockwise by `degrees` about the view axis.
inline Vec2 rotate(Vec2 v, float degrees) {
    // Skips the trigonometry and returns v bit for bit.
    if (degrees == 0.f) return v;
    float r = degrees * kDegToRad, c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c};
}

// Wraps an angle into (-180, 180].
inline float wrapDegrees(float a) {
    // fmod keeps the sign of its input and leaves a value within (-360, 360), so one correction is
    // enough: 550 becomes 190, then -170. The second test includes -180 itself, which maps to 180,
    // giving each direction a single value.
    a = std::fmod(a, 360.f);
    if (a > 180.f) a -= 360.f;
    if (a <= -180.f) a += 360.f;
    return a;
}

struct Rect {
    float x = 0.f, y = 0.f, w = 0.f, h = 0.f;  // x, y = lower-left corner
    // All four edges count as inside, so a point on the shared edge of two adjacent rectangles is
    // in both.
    bool contains(Vec2 p) const { return p.x >= x && p.x <= x + w && p.y >= y && p.y <= y + h; }
};

// World-space axis-aligned box: centre and half extents.
struct Bounds {
    // Extents reach from the centre to each side: centre (1, 2) with extents (3, 1) spans (-2, 1)
    // to (4, 3), size (6, 2).
    Vec2 center{}, extents{};
    Vec2 size() const { return extents * 2.f; }
    Vec2 min() const { return center - extents; }
    Vec2 max() const { return center + extents; }
};

struct Color {
    float r = 1.f, g = 1.f, b = 1.f, a = 1.f;
    // Exact float comparison, so colours differing only by rounding are unequal.
    constexpr bool operator==(const Color&) const = default;
};

}  // namespace platform
