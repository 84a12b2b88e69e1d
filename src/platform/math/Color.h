/*
 * A plain colour value whose arithmetic works on all four channels, alpha included. Sums and
 * products are not clamped, so results can leave the [0, 1] range.
 */
#pragma once
#include "platform/math/MathUtil.h"

namespace kestrel {

/// Linear RGBA in [0, 1].
struct Color {
    // Alpha starts at 1, so a default colour is opaque black, unlike Clear().
    float r = 0.0f, g = 0.0f, b = 0.0f, a = 1.0f;

    constexpr Color() = default;
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}
    constexpr bool operator==(const Color&) const = default;
    constexpr Color operator*(float s) const { return {r * s, g * s, b * s, a * s}; }
    constexpr Color operator+(const Color& o) const { return {r + o.r, g + o.g, b + o.b, a + o.a}; }

    static Color Lerp(const Color& x, const Color& y, float t) {
        // Clamping t keeps the blend between x and y; t = 1.5 gives y.
        t = Clamp01(t);
        return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t, x.a + (y.a - x.a) * t};
    }
    static constexpr Color White() { return {1, 1, 1, 1}; }
    static constexpr Color Black() { return {0, 0, 0, 1}; }
    static constexpr Color Red() { return {1, 0, 0, 1}; }
    static constexpr Color Green() { return {0, 1, 0, 1}; }
    static constexpr Color Blue() { return {0, 0, 1, 1}; }
    static constexpr Color Clear() { return {0, 0, 0, 0}; }
};

} // namespace kestrel
