/*
 * Builds, applies, joins and inverts affine transforms, each a 3x3 matrix m with a translation t.
 * trs scales first, then rotates, then moves. In a product a * b, b acts first, so an outer
 * transform stands on the left.
 */
#include "engine/math.h"

#include <cmath>
#include <numbers>

namespace engine {

namespace {

constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;

using Mat3 = float[3][3];

// out must be neither a nor b, as it is written while both are still being read.
void multiply(const Mat3& a, const Mat3& b, Mat3& out) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) out[r][c] = a[r][0] * b[0][c] + a[r][1] * b[1][c] + a[r][2] * b[2][c];
}

}  // namespace

Affine Affine::trs(Vec3 position, Vec3 eulerDegrees, Vec3 scale) {
    const float x = eulerDegrees.x * kDegToRad;
    const float y = eulerDegrees.y * kDegToRad;
    const float z = eulerDegrees.z * kDegToRad;
    const float cx = std::cos(x), sx = std::sin(x);
    const float cy = std::cos(y), sy = std::sin(y);
    const float cz = std::cos(z), sz = std::sin(z);
    // R = Ry * Rx * Rz: z is applied first, then x, then y.
    const float r[3][3] = {
        {cy * cz + sy * sx * sz, -cy * sz + sy * sx * cz, sy * cx},
        {cx * sz, cx * cz, -sx},
        {-sy * cz + cy * sx * sz, sy * sz + cy * sx * cz, cy * cx},
    };
    Affine a;
    for (int row = 0; row < 3; ++row) {
        // Scaling the columns puts the scale before the rotation: scale (2, 1, 1) with a z turn of
        // 90 degrees sends (1, 0, 0) to (0, 2, 0).
        a.m[row][0] = r[row][0] * scale.x;
        a.m[row][1] = r[row][1] * scale.y;
        a.m[row][2] = r[row][2] * scale.z;
    }
    a.t = position;
    return a;
}

Vec3 Affine::apply(Vec3 p) const {
    Vec3 v = applyVector(p);
    return {v.x + t.x, v.y + t.y, v.z + t.z};
}

// Leaves the translation out, as directions and offsets need.
Vec3 Affine::applyVector(Vec3 v) const {
    return {m[0][0] * v.x + m[0][1] * v.y + m[0][2] * v.z, m[1][0] * v.x + m[1][1] * v.y + m[1][2] * v.z,
            m[2][0] * v.x + m[2][1] * v.y + m[2][2] * v.z};
}

Affine Affine::inverse() const {
    // Work in double so that deep chains of small scales keep their precision.
    const double a = m[0][0], b = m[0][1], c = m[0][2];
    const double d = m[1][0], e = m[1][1], f = m[1][2];
    const double g = m[2][0], h = m[2][1], i = m[2][2];
    // Cofactors of the first row, used twice: for the determinant and as the first column of the
    // inverse.
    const double c00 = e * i - f * h, c01 = -(d * i - f * g), c02 = d * h - e * g;
    const double det = a * c00 + b * c01 + c * c02;
    Affine inv;
    // A zero scale on one axis ends here. The result sends every finite point to the origin
    // instead of spreading infinities.
    if (det == 0.0 || !std::isfinite(det)) {
        for (auto& row : inv.m)
            for (float& v : row) v = 0.0f;
        inv.t = {};
        return inv;
    }
    const double k = 1.0 / det;
    inv.m[0][0] = static_cast<float>(c00 * k);
    inv.m[0][1] = static_cast<float>(-(b * i - c * h) * k);
    inv.m[0][2] = static_cast<float>((b * f - c * e) * k);
    inv.m[1][0] = static_cast<float>(c01 * k);
    inv.m[1][1] = static_cast<float>((a * i - c * g) * k);
    inv.m[1][2] = static_cast<float>(-(a * f - c * d) * k);
    inv.m[2][0] = static_cast<float>(c02 * k);
    inv.m[2][1] = static_cast<float>(-(a * h - b * g) * k);
    inv.m[2][2] = static_cast<float>((a * e - b * d) * k);
    // Undoing p -> M p + t gives M^-1 p - M^-1 t, so the translation goes through the inverted
    // matrix, which must be filled by now.
    const Vec3 tt = inv.applyVector(t);
    inv.t = {-tt.x, -tt.y, -tt.z};
    return inv;
}

Affine operator*(const Affine& a, const Affine& b) {
    Affine r;
    multiply(a.m, b.m, r.m);
    // a(b(p)) moves b's translation through the whole of a, its own translation included.
    r.t = a.apply(b.t);
    return r;
}

}  // namespace engine
