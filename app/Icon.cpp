#include "app/Icon.h"

#include <algorithm>
#include <cmath>

namespace app {
namespace {

struct Rgb {
    float r, g, b;
};

constexpr Rgb kBackground{0x1A / 255.0f, 0x44 / 255.0f, 0xB8 / 255.0f};  // Light's accent
constexpr Rgb kTile{0xF7 / 255.0f, 0xF8 / 255.0f, 0xFB / 255.0f};
constexpr Rgb kSelected{0xF2 / 255.0f, 0xB3 / 255.0f, 0x3D / 255.0f};

// In units of the icon's side. The square leaves a margin, as desktop icon sets expect;
// the tiles sit on an even grid inside it.
constexpr float kMargin = 1.0f / 16.0f;
constexpr float kCorner = 0.19f;
constexpr float kPadding = 0.12f;
constexpr float kGap = 0.045f;
constexpr float kTileCorner = 0.04f;

// Signed distance from (x, y) to a rounded rectangle centred at (cx, cy) with half sizes
// (hx, hy) and corner radius r: negative inside.
float RoundedBoxDistance(float x, float y, float cx, float cy, float hx, float hy, float r) {
    const float qx = std::abs(x - cx) - (hx - r);
    const float qy = std::abs(y - cy) - (hy - r);
    const float outside = std::hypot(std::max(qx, 0.0f), std::max(qy, 0.0f));
    return outside + std::min(std::max(qx, qy), 0.0f) - r;
}

// Pixel coverage of a shape from its distance in pixels: a one-pixel ramp across the edge
// keeps small sizes smooth without supersampling.
float Coverage(float distancePixels) {
    return std::clamp(0.5f - distancePixels, 0.0f, 1.0f);
}

std::uint8_t Byte(float channel) {
    return static_cast<std::uint8_t>(std::lround(std::clamp(channel, 0.0f, 1.0f) * 255.0f));
}

}  // namespace

engine::RgbaImage DrawIcon(int size) {
    engine::RgbaImage image;
    if (size < 1 || size > kLargestIcon) return image;
    image.width = size;
    image.height = size;
    image.pixels.assign(static_cast<std::size_t>(size) * size * 4, 0);

    const float side = static_cast<float>(size);
    const float half = 0.5f - kMargin;
    const float tile = (1.0f - 2.0f * (kMargin + kPadding) - 2.0f * kGap) / 3.0f;
    const float firstCentre = kMargin + kPadding + tile / 2.0f;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            const float x = (px + 0.5f) / side;
            const float y = (py + 0.5f) / side;
            const float square =
                Coverage(RoundedBoxDistance(x, y, 0.5f, 0.5f, half, half, kCorner) * side);
            if (square <= 0.0f) continue;
            Rgb colour = kBackground;
            // The tiles lie inside the square, so only their own edge blends.
            for (int k = 0; k < 9; ++k) {
                const float cx = firstCentre + (k % 3) * (tile + kGap);
                const float cy = firstCentre + (k / 3) * (tile + kGap);
                const float covered = Coverage(
                    RoundedBoxDistance(x, y, cx, cy, tile / 2.0f, tile / 2.0f, kTileCorner) * side);
                if (covered <= 0.0f) continue;
                const Rgb& fill = k == 4 ? kSelected : kTile;
                colour = {colour.r + (fill.r - colour.r) * covered,
                          colour.g + (fill.g - colour.g) * covered,
                          colour.b + (fill.b - colour.b) * covered};
                break;
            }
            std::uint8_t* pixel = &image.pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            pixel[0] = Byte(colour.r);
            pixel[1] = Byte(colour.g);
            pixel[2] = Byte(colour.b);
            pixel[3] = Byte(square);
        }
    }
    return image;
}

}  // namespace app
