#pragma once

#include <cmath>

namespace engine {

// Three floats, used for positions, Euler angles (degrees) and scales.
struct Vec3 {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    friend constexpr Vec3 operator+(Vec3 a, Vec3 b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
    friend constexpr Vec3 operator-(Vec3 a, Vec3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
    friend constexpr Vec3 operator*(Vec3 a, float s) { return {a.x * s, a.y * s, a.z * s}; }
    friend constexpr bool operator==(Vec3 a, Vec3 b) = default;
    float length() const { return std::sqrt(x * x + y * y + z * z); }
};

struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

// RGBA, each channel nominally in [0, 1]. Alpha is deliberately not clamped
// anywhere: scripts step it up and down past the ends.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;
    friend constexpr bool operator==(Color a, Color b) = default;
};

// An axis-aligned rectangle in screen pixels (x, y is the top-left corner).
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float w = 0.0f;
    float h = 0.0f;
};

}  // namespace engine

namespace engine {

// An affine transform: a 3x3 linear part (rotation and scale, column vectors)
// and a translation. Used for the transform hierarchy.
struct Affine {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};  // m[row][column]
    Vec3 t{};

    static Affine identity() { return {}; }
    // Translation * rotation (Euler degrees, applied z first, then x, then y) * scale.
    static Affine trs(Vec3 position, Vec3 eulerDegrees, Vec3 scale);
    Vec3 apply(Vec3 p) const;        // point
    Vec3 applyVector(Vec3 v) const;  // direction, no translation
    Affine inverse() const;          // identity-safe; a singular matrix yields zeros
    friend Affine operator*(const Affine& a, const Affine& b);
};

}  // namespace engine
