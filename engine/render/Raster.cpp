#include "engine/render/Raster.h"

#include <algorithm>

namespace engine {
namespace {

// Exact round(v / 255) for v in [0, 255 * 255].
inline std::uint32_t Div255(std::uint32_t v) {
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline std::uint32_t Over(std::uint32_t dst, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                          std::uint32_t a) {
    const std::uint32_t ia = 255 - a;
    const std::uint32_t dr = (dst >> 16) & 0xff, dg = (dst >> 8) & 0xff, db = dst & 0xff;
    return (Div255(r * a + dr * ia) << 16) | (Div255(g * a + dg * ia) << 8) |
           Div255(b * a + db * ia);
}

PixelRect Clamp(PixelView target, PixelRect rect) {
    return Intersect(rect, PixelRect{0, 0, target.width, target.height});
}

}  // namespace

void FillRect(PixelView target, PixelRect rect, Rgba8 color) {
    rect = Clamp(target, rect);
    if (rect.empty() || color.a == 0) return;
    const std::uint32_t solid =
        (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    for (int y = rect.y; y < rect.bottom(); ++y) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(y) * target.pitch + rect.x;
        if (color.a == 255) {
            std::fill_n(row, rect.w, solid);
        } else {
            for (int x = 0; x < rect.w; ++x)
                row[x] = Over(row[x], color.r, color.g, color.b, color.a);
        }
    }
}

void BlendMask(PixelView target, const std::uint8_t* mask, int maskWidth, int maskHeight, int x,
               int y, PixelRect clip, Rgba8 color) {
    if (mask == nullptr || color.a == 0) return;
    const PixelRect area = Clamp(target, Intersect(clip, PixelRect{x, y, maskWidth, maskHeight}));
    if (area.empty()) return;
    const std::uint32_t solid =
        (std::uint32_t{color.r} << 16) | (std::uint32_t{color.g} << 8) | color.b;
    for (int py = area.y; py < area.bottom(); ++py) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(py) * target.pitch;
        const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(py - y) * maskWidth - x;
        for (int px = area.x; px < area.right(); ++px) {
            const std::uint32_t coverage = m[px];
            if (coverage == 0) continue;
            const std::uint32_t a = color.a == 255 ? coverage : Div255(coverage * color.a);
            row[px] = a == 255 ? solid : Over(row[px], color.r, color.g, color.b, a);
        }
    }
}

}  // namespace engine
