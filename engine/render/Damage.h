#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/DrawList.h"
#include "engine/ui/Geometry.h"

namespace engine {

// An integer rectangle on the target, half-open: [x, x + w) × [y, y + h).
struct PixelRect {
    int x = 0;
    int y = 0;
    int w = 0;
    int h = 0;

    bool empty() const { return w <= 0 || h <= 0; }
    std::int64_t area() const { return empty() ? 0 : std::int64_t{w} * h; }
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    friend bool operator==(const PixelRect&, const PixelRect&) = default;
};

// Snaps edges to the nearest pixel boundary, so neighbouring rects share an edge exactly.
PixelRect SnapRect(const Rect& rect);
PixelRect Intersect(const PixelRect& a, const PixelRect& b);
bool Intersects(const PixelRect& a, const PixelRect& b);
// The bounding box of both; an empty operand is ignored.
PixelRect BoundingUnion(const PixelRect& a, const PixelRect& b);

// Merges overlapping or touching rects until none overlap; when more than `maxRects` remain,
// they collapse into their bounding box (many small scattered repaints cost more in per-rect
// overhead than one larger one).
std::vector<PixelRect> MergeDamage(std::vector<PixelRect> rects, std::size_t maxRects);

// The pixels that can differ between drawing `before` and `after` back to front, given each
// command's drawn bounds. The common prefix and suffix are skipped; what remains is compared
// position by position when both middles have the same length (a command that changed damages
// its old and new bounds), otherwise every command of both middles is damaged. Either way a
// pixel outside the result is covered by the same commands in the same order in both lists.
std::vector<PixelRect> DiffDrawLists(const std::vector<DrawCommand>& before,
                                     const std::vector<PixelRect>& beforeBounds,
                                     const std::vector<DrawCommand>& after,
                                     const std::vector<PixelRect>& afterBounds);

}  // namespace engine
