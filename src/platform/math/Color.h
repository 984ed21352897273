// RGBA colour with float channels in 0..1.
#pragma once

#include "platform/math/Mathf.h"

#include <ostream>

namespace brix {

struct Color {
    // A default colour is opaque black, not transparent.
    float r = 0, g = 0, b = 0, a = 1;

    constexpr Color() = default;
    // Channels are stored as given, with no clamping to 0..1.
    constexpr Color(float r_, float g_, float b_, float a_ = 1.0f) : r(r_), g(g_), b(b_), a(a_) {}

    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    static constexpr Color green() { return {0, 1, 0, 1}; }
    static constexpr Color blue() { return {0, 0, 1, 1}; }
    // Slightly warmer than pure (1, 1, 0): green is 235/255 and blue is 4/255.
    static constexpr Color yellow() { return {1, 0.92156863f, 0.015686275f, 1}; }
    static constexpr Color cyan() { return {0, 1, 1, 1}; }
    static constexpr Color magenta() { return {1, 0, 1, 1}; }
    static constexpr Color gray() { return {0.5f, 0.5f, 0.5f, 1}; }
    // Black with zero alpha, so halfway from clear() to white() is a half-transparent grey, (0.5,
    // 0.5, 0.5, 0.5).
    static constexpr Color clear() { return {0, 0, 0, 0}; }

    // Alpha is blended like the other channels, without weighting them by it; t outside 0..1 gives
    // an end colour.
    static Color lerp(Color a, Color b, float t) {
        t = mathf::clamp01(t);
        return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, a.a + (b.a - a.a) * t};
    }
    constexpr Color withAlpha(float alpha) const { return {r, g, b, alpha}; }
    constexpr bool operator==(const Color&) const = default;
};

std::ostream& operator<<(std::ostream& os, Color c);

} // namespace brix
