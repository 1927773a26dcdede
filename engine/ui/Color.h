/*
 * A small colour value type with hex construction and linear blending, usable in constant
 * expressions.
 */
#pragma once

#include <cstdint>

namespace engine {

// A colour with straight (not premultiplied) alpha, each channel 0..1.
struct Color {
    float r = 1.0f;
    float g = 1.0f;
    float b = 1.0f;
    float a = 1.0f;

    // 0xRRGGBB, opaque.
    static constexpr Color Hex(std::uint32_t rgb, float alpha = 1.0f) {
        // 0xFF8000 gives r 1, g 128 / 255 (about 0.502) and b 0. Bits above the lowest 24 are
        // masked off, so alpha comes only from the second argument.
        return {((rgb >> 16) & 0xff) / 255.0f, ((rgb >> 8) & 0xff) / 255.0f, (rgb & 0xff) / 255.0f,
                alpha};
    }
    constexpr Color WithAlpha(float alpha) const { return {r, g, b, alpha}; }
    friend constexpr bool operator==(const Color&, const Color&) = default;
};

// t is not clamped, so values outside 0..1 extrapolate past the end colours.
constexpr Color Lerp(const Color& from, const Color& to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t,
            from.b + (to.b - from.b) * t, from.a + (to.a - from.a) * t};
}

namespace colors {
inline constexpr Color kWhite{1, 1, 1, 1};
inline constexpr Color kBlack{0, 0, 0, 1};
inline constexpr Color kClear{0, 0, 0, 0};
}  // namespace colors

}  // namespace engine
