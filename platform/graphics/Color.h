#pragma once
// cg::Color: an RGBA colour with float components in 0..1 (device RGB), as views and images use it.
// A value type; == is exact, isApproximatelyEqual allows for rounding (e.g. 8-bit pixels).
#include <algorithm>
#include <cmath>

#include "platform/graphics/Geometry.h"

namespace cg {

struct Color {
    Float red = 0, green = 0, blue = 0, alpha = 1;

    constexpr Color() = default;
    constexpr Color(Float r, Float g, Float b, Float a = 1) : red(r), green(g), blue(b), alpha(a) {}

    // Components outside 0..1 are clamped.
    static constexpr Color rgba(Float r, Float g, Float b, Float a = 1) {
        return Color(clamp(r), clamp(g), clamp(b), clamp(a));
    }
    // A grey of the given white level (the platform's colorWithWhite:alpha:).
    static constexpr Color white(Float level, Float a = 1) { return rgba(level, level, level, a); }
    // Components from 0..255 values.
    static constexpr Color fromBytes(int r, int g, int b, int a = 255) {
        return rgba(static_cast<Float>(r) / 255.0f, static_cast<Float>(g) / 255.0f, static_cast<Float>(b) / 255.0f,
                    static_cast<Float>(a) / 255.0f);
    }

    static constexpr Color clear() { return Color(0, 0, 0, 0); }
    static constexpr Color white() { return Color(1, 1, 1, 1); }
    static constexpr Color black() { return Color(0, 0, 0, 1); }

    constexpr Color withAlpha(Float a) const { return Color(red, green, blue, clamp(a)); }
    bool isApproximatelyEqual(const Color& o, Float tolerance = 1.0f / 255.0f) const {
        return std::fabs(red - o.red) <= tolerance && std::fabs(green - o.green) <= tolerance &&
               std::fabs(blue - o.blue) <= tolerance && std::fabs(alpha - o.alpha) <= tolerance;
    }
    constexpr bool operator==(const Color&) const = default;

private:
    static constexpr Float clamp(Float v) { return !(v > 0) ? 0 : (v > 1 ? 1 : v); }  // NaN gives 0
};

}  // namespace cg
