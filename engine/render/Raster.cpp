/*
 * Paints rectangles, masks and pictures in software onto a 32-bit target with red, green and blue
 * in the low 24 bits. Each painter first cuts its area to the target and any clip, so the inner
 * loops can write without checking bounds. Pictures pass through ResamplePicture, which returns
 * the premultiplied RGBA bytes that BlendPicture expects, while FillRect and BlendMask take
 * colours that are not premultiplied.
 */
#include "engine/render/Raster.h"

#include <algorithm>
#include <cmath>

namespace engine {
namespace {

// Exact round(v / 255) for v in [0, 255 * 255].
inline std::uint32_t Div255(std::uint32_t v) {
    // Adding 128 rounds to nearest, and the second shift corrects for dividing by 256 instead of
    // 255: 127 gives 0 and 128 gives 1.
    v += 128;
    return (v + (v >> 8)) >> 8;
}

inline std::uint32_t Over(std::uint32_t dst, std::uint32_t r, std::uint32_t g, std::uint32_t b,
                          std::uint32_t a) {
    // The weights a and ia add up to 255, so each sum stays within the range Div255 accepts. The
    // top byte of the result is zero.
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
        // An opaque colour does not depend on what lies below, so the row is filled without
        // reading it.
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
        // Shifted back by x so that the target column px indexes the mask directly: m[px] is mask
        // column px - x.
        const std::uint8_t* m = mask + static_cast<std::ptrdiff_t>(py - y) * maskWidth - x;
        for (int px = area.x; px < area.right(); ++px) {
            const std::uint32_t coverage = m[px];
            if (coverage == 0) continue;
            // Coverage and the colour's alpha multiply: 128 with 128 gives 64.
            const std::uint32_t a = color.a == 255 ? coverage : Div255(coverage * color.a);
            row[px] = a == 255 ? solid : Over(row[px], color.r, color.g, color.b, a);
        }
    }
}

namespace {

// For each target position along one axis: the source positions it reads and their weights,
// which add up to 1.
struct Taps {
    std::vector<int> first;      // per target position
    std::vector<int> count;      // per target position
    std::vector<float> weights;  // count[i] of them for position i, one after another
};

// Builds a triangle filter around each target pixel's centre in source coordinates. Enlarging uses
// a radius of 1, which is linear interpolation; shrinking widens the radius to the scale so that
// no source pixel is skipped. For 4 pixels into 2, the first target pixel has centre 1 and radius
// 2, and raw weights 0.75, 0.75, 0.25 and 0, which are then divided by their total, 1.75.
Taps AxisTaps(int source, int target) {
    Taps taps;
    const double scale = static_cast<double>(source) / target;
    const double radius = std::max(1.0, scale);
    taps.first.resize(target);
    taps.count.resize(target);
    for (int d = 0; d < target; ++d) {
        const double centre = (d + 0.5) * scale;
        const int lo = std::max(0, static_cast<int>(std::floor(centre - radius)));
        const int hi = std::min(source - 1, static_cast<int>(std::ceil(centre + radius)));
        double total = 0.0;
        const std::size_t start = taps.weights.size();
        for (int i = lo; i <= hi; ++i) {
            const double w = std::max(0.0, 1.0 - std::fabs(i + 0.5 - centre) / radius);
            taps.weights.push_back(static_cast<float>(w));
            total += w;
        }
        if (total <= 0.0) {  // a target pixel between two source centres far apart
            taps.weights.resize(start);
            const int nearest = std::clamp(static_cast<int>(centre), 0, source - 1);
            taps.first[d] = nearest;
            taps.count[d] = 1;
            taps.weights.push_back(1.0f);
            continue;
        }
        // Near the picture's ends part of the triangle is cut off; dividing by what remains keeps
        // the edges from darkening.
        for (std::size_t k = start; k < taps.weights.size(); ++k)
            taps.weights[k] = static_cast<float>(taps.weights[k] / total);
        taps.first[d] = lo;
        taps.count[d] = hi - lo + 1;
    }
    return taps;
}

}  // namespace

std::vector<std::uint8_t> ResamplePicture(const RgbaImage& picture, int width, int height) {
    if (!picture.valid() || width <= 0 || height <= 0) return {};
    const int sw = picture.width, sh = picture.height;
    // Premultiplied first, so a transparent pixel's colour never bleeds into its neighbours.
    std::vector<float> source(static_cast<std::size_t>(sw) * sh * 4);
    for (std::size_t p = 0; p < static_cast<std::size_t>(sw) * sh; ++p) {
        const float a = picture.pixels[p * 4 + 3] / 255.0f;
        for (int c = 0; c < 3; ++c) source[p * 4 + c] = picture.pixels[p * 4 + c] * a;
        source[p * 4 + 3] = a * 255.0f;
    }
    const Taps across = AxisTaps(sw, width);
    const Taps down = AxisTaps(sh, height);
    // The filter is separable: this pass changes only the width and keeps the source height, and
    // the next one works down the columns.
    std::vector<float> rows(static_cast<std::size_t>(width) * sh * 4, 0.0f);
    for (int y = 0; y < sh; ++y) {
        // Each row uses the same horizontal weights, so the index starts again.
        std::size_t k = 0;
        for (int x = 0; x < width; ++x) {
            float* out = &rows[(static_cast<std::size_t>(y) * width + x) * 4];
            for (int t = 0; t < across.count[x]; ++t, ++k) {
                const float* in =
                    &source[(static_cast<std::size_t>(y) * sw + across.first[x] + t) * 4];
                const float w = across.weights[k];
                for (int c = 0; c < 4; ++c) out[c] += in[c] * w;
            }
        }
    }
    std::vector<std::uint8_t> result(static_cast<std::size_t>(width) * height * 4);
    std::size_t k = 0;
    for (int y = 0; y < height; ++y) {
        const std::size_t weightsAt = k;
        for (int x = 0; x < width; ++x) {
            float sum[4] = {0, 0, 0, 0};
            // Each pixel of a row reuses that row's weights, so the index is rewound. After the
            // last pixel it is left at the first weight of the next row.
            k = weightsAt;
            for (int t = 0; t < down.count[y]; ++t, ++k) {
                const float* in =
                    &rows[(static_cast<std::size_t>(down.first[y] + t) * width + x) * 4];
                const float w = down.weights[k];
                for (int c = 0; c < 4; ++c) sum[c] += in[c] * w;
            }
            std::uint8_t* out = &result[(static_cast<std::size_t>(y) * width + x) * 4];
            // Colours are limited to the alpha before rounding, which keeps the premultiplied rule
            // that no colour exceeds its alpha.
            const float alpha = std::clamp(sum[3], 0.0f, 255.0f);
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<std::uint8_t>(std::lround(std::clamp(sum[c], 0.0f, alpha)));
            out[3] = static_cast<std::uint8_t>(std::lround(alpha));
        }
    }
    return result;
}

void BlendPicture(PixelView target, const std::uint8_t* premultiplied, int width, int height, int x,
                  int y, const std::uint8_t* mask, PixelRect clip, Rgba8 tint) {
    if (premultiplied == nullptr || tint.a == 0) return;
    const PixelRect area = Clamp(target, Intersect(clip, PixelRect{x, y, width, height}));
    if (area.empty()) return;
    for (int py = area.y; py < area.bottom(); ++py) {
        std::uint32_t* row = target.pixels + static_cast<std::ptrdiff_t>(py) * target.pitch;
        const std::ptrdiff_t line = static_cast<std::ptrdiff_t>(py - y) * width;
        for (int px = area.x; px < area.right(); ++px) {
            // One index serves both picture and mask, so a mask must have the picture's width and
            // height.
            const std::ptrdiff_t at = line + (px - x);
            const std::uint8_t* p = premultiplied + at * 4;
            // How much of the picture shows here: its alpha, the shape's edge, the tint.
            std::uint32_t scale = tint.a;
            if (mask != nullptr) scale = Div255(scale * mask[at]);
            const std::uint32_t a = Div255(p[3] * scale);
            if (a == 0) continue;
            // The picture's colour already contains its alpha, so it is scaled only by the tint's
            // alpha and the mask, and then by the tint's colour.
            const std::uint32_t r = Div255(Div255(p[0] * scale) * tint.r);
            const std::uint32_t g = Div255(Div255(p[1] * scale) * tint.g);
            const std::uint32_t b = Div255(Div255(p[2] * scale) * tint.b);
            const std::uint32_t dst = row[px];
            const std::uint32_t ia = 255 - a;
            const std::uint32_t dr = (dst >> 16) & 0xff, dg = (dst >> 8) & 0xff, db = dst & 0xff;
            // The sum fits in 255 as long as no colour exceeds its alpha; the limit keeps other
            // data from spilling into the neighbouring channel.
            row[px] = (std::min<std::uint32_t>(255, r + Div255(dr * ia)) << 16) |
                      (std::min<std::uint32_t>(255, g + Div255(dg * ia)) << 8) |
                      std::min<std::uint32_t>(255, b + Div255(db * ia));
        }
    }
}

}  // namespace engine
