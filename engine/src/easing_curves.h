/*
 * Computes the easing curves: easeCurve takes progress t and returns the eased value, 0 at the
 * start and 1 at the end. It settles both ends before its switch, so a case sees only 0 < t < 1
 * and rounding in a formula cannot spoil the end values. The exponential and elastic curves get
 * their powers of two from fastExp2, and the bounce curves share outBounce. An out curve is its in
 * curve mirrored, 1 - in(1 - t). Back and elastic curves leave the range 0 to 1 on their way.
 */
#pragma once

// The Penner curves, inline for the tween pass (tween.cpp) and applyEase.
// Private to the engine's sources.

#include <cmath>
#include <cstdint>
#include <numbers>

#include "engine/bit_cast.h"
#include "engine/easing.h"

namespace engine::detail {

// 2^x for x in [-100, 0] (all the curves need), inline and without a libm
// call: x = n/32 + r with |r| <= 1/64; 2^x = 2^(n div 32) * 2^((n mod 32)/32)
// (table) * 2^r (cubic). Relative error below 1e-9 plus float rounding.
inline constexpr float kExp2Table[32] = {
    // 2^(j/32)
    1.0f,        1.02189715f, 1.04427378f, 1.0671404f,  1.09050773f, 1.11438674f, 1.13878863f, 1.16372486f,
    1.18920712f, 1.21524736f, 1.24185781f, 1.26905096f, 1.29683955f, 1.32523664f, 1.35425555f, 1.38390988f,
    1.41421356f, 1.44518081f, 1.47682615f, 1.50916443f, 1.54221083f, 1.57598085f, 1.61049033f, 1.64575548f,
    1.68179283f, 1.7186193f,  1.75625216f, 1.79470908f, 1.83400809f, 1.87416763f, 1.91520656f, 1.95714412f,
};

inline float fastExp2(float x) {
    // The negated test catches NaN too. The bound also keeps the exponent built below positive: n
    // is at least -3200, and -100 + 127 = 27.
    if (!(x > -100.0f)) return 0.0f;
    if (x > 0.0f) return std::exp2(x);                           // not used by the curves
    // The added 4096.5 makes the number positive, where the cast rounds down, so negative x is
    // rounded to nearest as well. For x = -1.3, -41.6 becomes 4054.9, then 4054, and n = -42.
    const int n = static_cast<int>(x * 32.0f + 4096.5f) - 4096;  // round to nearest
    const float r = x - static_cast<float>(n) * (1.0f / 32.0f);
    // The series of 2^r: ln 2, (ln 2)^2 / 2 and (ln 2)^3 / 6.
    constexpr float c1 = 0.693147181f, c2 = 0.240226507f, c3 = 0.0555041087f;
    const float r2 = r * r;
    const float p = (1.0f + r * c1) + r2 * (c2 + r * c3);
    // Writes the power of two straight into the exponent bits of a float. The shift rounds down
    // and the mask gives the matching remainder: n = -42 splits into -2 and 22, as -64 + 22 = -42,
    // so the result is 2^-2 * 2^(22/32) * 2^r.
    const float scale = bitCast<float>(static_cast<std::uint32_t>((n >> 5) + 127) << 23);
    return kExp2Table[n & 31] * scale * p;
}

inline constexpr float kPi = std::numbers::pi_v<float>;
inline constexpr float kBack = 1.70158f;  // Penner's overshoot
inline constexpr float kBackInOut = kBack * 1.525f;

// Four arcs of one parabola. As n = d * d, the first reaches 1 at t = 1/d; the others dip to 0.75,
// 0.9375 and 0.984375 and meet at 1 again, at 2/d, 2.5/d and t = 1. A change to one constant
// breaks these joints.
inline float outBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

inline float pow5(float t) { return t * t * t * t * t; }

// Always inlined: with a constant curve (the tween pass's common ones) the
// switch folds away.
[[gnu::always_inline]] inline float easeCurve(Ease ease, float t) {
    if (!(t > 0.0f)) return 0.0f;  // also NaN
    if (t >= 1.0f) return 1.0f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::EaseInQuad:
            return t * t;
        case Ease::EaseOutQuad:
            return t * (2.0f - t);
        case Ease::EaseInOutQuad:
            // The in curve at double speed and half height, then its mirror image: 0.25 gives
            // 0.125 and 0.75 gives 0.875.
            return t < 0.5f ? 2.0f * t * t : 1.0f - 2.0f * (1.0f - t) * (1.0f - t);
        case Ease::EaseInCubic:
            return t * t * t;
        case Ease::EaseOutCubic: {
            float u = 1.0f - t;
            return 1.0f - u * u * u;
        }
        case Ease::EaseInOutCubic: {
            // The factor is 0.5 * 2^3, which makes the halves meet at 0.5; by the same rule the
            // quartic has 8 and the quintic 16.
            if (t < 0.5f) return 4.0f * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 4.0f * u * u * u;
        }
        case Ease::EaseInQuart:
            return t * t * t * t;
        case Ease::EaseOutQuart: {
            float u = 1.0f - t;
            return 1.0f - u * u * u * u;
        }
        case Ease::EaseInOutQuart: {
            if (t < 0.5f) return 8.0f * t * t * t * t;
            float u = 1.0f - t;
            return 1.0f - 8.0f * u * u * u * u;
        }
        case Ease::EaseInQuint:
            return pow5(t);
        case Ease::EaseOutQuint:
            return 1.0f - pow5(1.0f - t);
        case Ease::EaseInOutQuint:
            return t < 0.5f ? 16.0f * pow5(t) : 1.0f - 16.0f * pow5(1.0f - t);
        case Ease::EaseInSine:
            return 1.0f - std::cos(t * kPi * 0.5f);
        case Ease::EaseOutSine:
            return std::sin(t * kPi * 0.5f);
        case Ease::EaseInOutSine:
            return 0.5f * (1.0f - std::cos(kPi * t));
        case Ease::EaseInExpo:
            return fastExp2(10.0f * (t - 1.0f));
        case Ease::EaseOutExpo:
            return 1.0f - fastExp2(-10.0f * t);
        case Ease::EaseInOutExpo:
            // Both arguments stay within [-10, 0], the range fastExp2 handles without std::exp2.
            return t < 0.5f ? 0.5f * fastExp2(20.0f * t - 10.0f) : 1.0f - 0.5f * fastExp2(-20.0f * t + 10.0f);
        case Ease::EaseInCirc:
            return 1.0f - std::sqrt(1.0f - t * t);
        case Ease::EaseOutCirc: {
            float u = t - 1.0f;
            return std::sqrt(1.0f - u * u);
        }
        case Ease::EaseInOutCirc: {
            if (t < 0.5f) return 0.5f * (1.0f - std::sqrt(1.0f - 4.0f * t * t));
            float u = 2.0f * t - 2.0f;
            return 0.5f * (std::sqrt(1.0f - u * u) + 1.0f);
        }
        case Ease::EaseInBack:
            // Negative until t reaches kBack / (kBack + 1), about 0.63, with its lowest point near
            // -0.1.
            return t * t * ((kBack + 1.0f) * t - kBack);
        case Ease::EaseOutBack: {
            float u = t - 1.0f;
            return u * u * ((kBack + 1.0f) * u + kBack) + 1.0f;
        }
        case Ease::EaseInOutBack: {
            float u = 2.0f * t;
            if (u < 1.0f) return 0.5f * (u * u * ((kBackInOut + 1.0f) * u - kBackInOut));
            // Shifts the second half to run from -1 to 0, as in the out curve.
            u -= 2.0f;
            return 0.5f * (u * u * ((kBackInOut + 1.0f) * u + kBackInOut) + 2.0f);
        }
        case Ease::EaseInElastic: {
            // Penner's: period 0.3, amplitude 1.
            constexpr float p = 0.3f;
            // A quarter period, so that the sine is -1 at u = 0 and the curve arrives at 1.
            constexpr float s = p / 4.0f;
            float u = t - 1.0f;
            return -(fastExp2(10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p));
        }
        case Ease::EaseOutElastic: {
            constexpr float p = 0.3f;
            constexpr float s = p / 4.0f;
            return fastExp2(-10.0f * t) * std::sin((t - s) * (2.0f * kPi) / p) + 1.0f;
        }
        case Ease::EaseInOutElastic: {
            constexpr float p = 0.3f * 1.5f;
            constexpr float s = p / 4.0f;
            // Runs from -1 to 1 over the whole curve; at u = 0 both formulas give 0.5.
            float u = 2.0f * t - 1.0f;
            if (u < 0.0f) return -0.5f * (fastExp2(10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p));
            return fastExp2(-10.0f * u) * std::sin((u - s) * (2.0f * kPi) / p) * 0.5f + 1.0f;
        }
        case Ease::EaseInBounce:
            // The bounce is defined from its out form, so here the in curve is the mirrored one.
            return 1.0f - outBounce(1.0f - t);
        case Ease::EaseOutBounce:
            return outBounce(t);
        case Ease::EaseInOutBounce:
            return t < 0.5f ? 0.5f * (1.0f - outBounce(1.0f - 2.0f * t)) : 0.5f * outBounce(2.0f * t - 1.0f) + 0.5f;
    }
    return t;
}

}  // namespace engine::detail
