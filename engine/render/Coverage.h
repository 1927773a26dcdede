#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/DrawList.h"

namespace engine {

// Anti-aliased coverage masks, 0..255 per pixel, row-major, `width` × `height`. Edges come
// from signed distances at pixel centres with a one-pixel linear ramp, so every edge has the
// same softness whatever its angle or the shape's size.

// Rectangle: full coverage. RoundedRectangle: `radius` clamped to half the shorter side.
// Circle: the ellipse inscribed in the box (a circle when it is square).
std::vector<std::uint8_t> ShapeCoverage(ShapeKind shape, int width, int height, float radius);

// A flat pictogram centred in the largest square that fits the box.
std::vector<std::uint8_t> IconCoverage(IconKind icon, int width, int height);

// A rotated shape or icon: the `width` × `height` box turned clockwise by `degrees` about its
// centre, which sits at (`centreX`, `centreY`) in a mask of `outWidth` × `outHeight`.
std::vector<std::uint8_t> RotatedCoverage(ShapeKind shape, IconKind icon, int width, int height,
                                          float radius, float degrees, int outWidth, int outHeight,
                                          float centreX, float centreY);

// The icon's signed distance at `x`, `y` in its unit square (y down): negative inside.
// Exposed so tests can probe the shapes without rasterising them.
float IconDistance(IconKind icon, float x, float y);

}  // namespace engine
