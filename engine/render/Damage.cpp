/*
 * Finds the areas to repaint when one draw list replaces another, and reduces them to a short list
 * of rectangles. DiffDrawLists gathers the bounds of commands that differ, and MergeDamage joins
 * rectangles that meet and enforces the limit on their number. Both drop empty rectangles and rest
 * on the small rectangle helpers, which work on half-open integer areas.
 */
#include "engine/render/Damage.h"

#include <algorithm>
#include <cmath>

namespace engine {

PixelRect SnapRect(const Rect& rect) {
    const auto snap = [](float v) {
        if (!std::isfinite(v)) return 0;
        // The limit keeps the rounded edges, and the differences between them, within the range of
        // int.
        return static_cast<int>(std::lround(std::clamp(v, -1.0e8f, 1.0e8f)));
    };
    const int x0 = snap(rect.x);
    const int y0 = snap(rect.y);
    // Rounds the far edge itself, not the width. With x = 0.4 and width 1.2 the edges snap to 0
    // and 2, giving width 2, although 1.2 alone would round to 1.
    const int x1 = snap(rect.x + rect.width);
    const int y1 = snap(rect.y + rect.height);
    return {x0, y0, std::max(0, x1 - x0), std::max(0, y1 - y0)};
}

PixelRect Intersect(const PixelRect& a, const PixelRect& b) {
    const int x0 = std::max(a.x, b.x);
    const int y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right());
    const int y1 = std::min(a.bottom(), b.bottom());
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

bool Intersects(const PixelRect& a, const PixelRect& b) {
    return !Intersect(a, b).empty();
}

PixelRect BoundingUnion(const PixelRect& a, const PixelRect& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x);
    const int y0 = std::min(a.y, b.y);
    return {x0, y0, std::max(a.right(), b.right()) - x0, std::max(a.bottom(), b.bottom()) - y0};
}

namespace {
bool TouchOrOverlap(const PixelRect& a, const PixelRect& b) {
    // Equality counts as touching, so [0, 10) and [10, 20) join, and so do rects that meet only at
    // a corner.
    return a.x <= b.right() && b.x <= a.right() && a.y <= b.bottom() && b.y <= a.bottom();
}
}  // namespace

std::vector<PixelRect> MergeDamage(std::vector<PixelRect> rects, std::size_t maxRects) {
    std::erase_if(rects, [](const PixelRect& r) { return r.empty(); });
    // A limit of 0 is treated as 1, since damage cannot be reduced to no rects without losing it.
    maxRects = std::max<std::size_t>(maxRects, 1);
    const auto collapse = [&rects] {
        PixelRect all;
        for (const PixelRect& r : rects) all = BoundingUnion(all, r);
        rects.assign(1, all);
    };
    // Far more rects than allowed are collapsed at once.
    if (rects.size() > 4 * maxRects) {
        collapse();
        return rects;
    }
    // Each rect absorbs every later one it touches, growing as it does; passes repeat only
    // while a grown rect reached one it had already passed. The order of the rest is kept.
    bool merged = true;
    while (merged) {
        merged = false;
        for (std::size_t i = 0; i < rects.size(); ++i) {
            for (std::size_t j = i + 1; j < rects.size();) {
                if (TouchOrOverlap(rects[i], rects[j])) {
                    rects[i] = BoundingUnion(rects[i], rects[j]);
                    // j stays where it is, because the next rect has moved into its place.
                    rects.erase(rects.begin() + static_cast<std::ptrdiff_t>(j));
                    merged = true;
                } else {
                    ++j;
                }
            }
        }
    }
    if (rects.size() > maxRects) collapse();
    return rects;
}

std::vector<PixelRect> DiffDrawLists(const std::vector<DrawCommand>& before,
                                     const std::vector<PixelRect>& beforeBounds,
                                     const std::vector<DrawCommand>& after,
                                     const std::vector<PixelRect>& afterBounds) {
    std::size_t prefix = 0;
    const std::size_t common = std::min(before.size(), after.size());
    while (prefix < common && before[prefix] == after[prefix]) ++prefix;
    std::size_t suffix = 0;
    // Stopping at common - prefix keeps a command from being counted at both ends. For [A] against
    // [A, A] the prefix is 1 and the suffix 0, so the second A is damaged.
    while (suffix < common - prefix &&
           before[before.size() - 1 - suffix] == after[after.size() - 1 - suffix]) {
        ++suffix;
    }
    const std::size_t beforeEnd = before.size() - suffix;
    const std::size_t afterEnd = after.size() - suffix;

    std::vector<PixelRect> damage;
    if (beforeEnd - prefix == afterEnd - prefix) {
        for (std::size_t i = prefix; i < beforeEnd; ++i) {
            // Bounds are looked up by the command's index, so each bounds vector must run parallel
            // to its list.
            if (before[i] == after[i]) continue;
            damage.push_back(beforeBounds[i]);
            damage.push_back(afterBounds[i]);
        }
    } else {
        for (std::size_t i = prefix; i < beforeEnd; ++i) damage.push_back(beforeBounds[i]);
        for (std::size_t i = prefix; i < afterEnd; ++i) damage.push_back(afterBounds[i]);
    }
    std::erase_if(damage, [](const PixelRect& r) { return r.empty(); });
    return damage;
}

}  // namespace engine
