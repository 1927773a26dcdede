#pragma once

#include <cstdint>
#include <vector>

#include "engine/render/Damage.h"
#include "engine/ui/Picture.h"

namespace engine {

// A view of 32-bit XRGB pixels (0x00RRGGBB), the target's layout.
struct PixelView {
    std::uint32_t* pixels = nullptr;
    int pitch = 0;  // pixels per row
    int width = 0;
    int height = 0;
};

struct Rgba8 {
    std::uint8_t r = 0, g = 0, b = 0, a = 255;
};

// Straight alpha "over": dst = src * a + dst * (1 - a), rounded exactly per channel.
// SDL's own fill and blit paths cost several microseconds per small rectangle here (streaming
// stores, per-call blit set-up), which is most of a frame of small cells; these loops are
// plain and vectorisable.
void FillRect(PixelView target, PixelRect rect, Rgba8 color);
// Coverage mask `mask` (row stride `maskWidth`) whose top-left lands at (`x`, `y`), drawn only
// inside `clip`, its coverage scaling the colour's alpha.
void BlendMask(PixelView target, const std::uint8_t* mask, int maskWidth, int maskHeight, int x,
               int y, PixelRect clip, Rgba8 color);

// `picture` resampled to `width` × `height` (a tent filter, as wide as the scale when
// shrinking, so a large picture drawn small does not shimmer), premultiplied R G B A.
std::vector<std::uint8_t> ResamplePicture(const RgbaImage& picture, int width, int height);
// A premultiplied picture of `width` × `height` whose top-left lands at (`x`, `y`), each pixel
// scaled by the optional coverage `mask` of the same size and by `tint` (multiplied, its alpha
// too), drawn only inside `clip`.
void BlendPicture(PixelView target, const std::uint8_t* premultiplied, int width, int height, int x,
                  int y, const std::uint8_t* mask, PixelRect clip, Rgba8 tint);

}  // namespace engine
