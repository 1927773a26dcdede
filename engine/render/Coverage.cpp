/*
 * Draws shapes and icons as masks by computing, for each pixel centre, the signed distance to the
 * outline (negative inside) and turning it into a coverage byte. Icons are built in a unit square
 * from a few primitives joined with Union and cut with Subtract, then scaled to pixels by
 * IconDistancePixels. ShapeCoverage and IconCoverage sample an upright box, while RotatedCoverage
 * turns each output pixel back into that box and uses the same distances. No state is kept between
 * calls.
 */
#include "engine/render/Coverage.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <numbers>

namespace engine {
namespace {

struct P {
    float x, y;
};
P operator-(P a, P b) {
    return {a.x - b.x, a.y - b.y};
}
P operator*(P a, float s) {
    return {a.x * s, a.y * s};
}
float Dot(P a, P b) {
    return a.x * b.x + a.y * b.y;
}
float Len(P a) {
    return std::sqrt(Dot(a, a));
}

// A box centred at c with half extents h and corner radius r.
float Box(P p, P c, P h, float r = 0.0f) {
    // The box is first shrunk by r, and taking r off the distance at the end grows it back with
    // round corners. At the centre of a box with half extents 10 and 5 and r = 2, q is (-8, -3),
    // so the result is 0 - 3 - 2 = -5, the distance to the nearest edge.
    const P q{std::fabs(p.x - c.x) - (h.x - r), std::fabs(p.y - c.y) - (h.y - r)};
    const P outside{std::max(q.x, 0.0f), std::max(q.y, 0.0f)};
    return Len(outside) + std::min(std::max(q.x, q.y), 0.0f) - r;
}
// A box given by its edges, for readability of the icon tables.
float BoxEdges(P p, float x0, float y0, float x1, float y1, float r = 0.0f) {
    return Box(p, {(x0 + x1) * 0.5f, (y0 + y1) * 0.5f}, {(x1 - x0) * 0.5f, (y1 - y0) * 0.5f}, r);
}
float Circle(P p, P c, float r) {
    return Len(p - c) - r;
}
// Distance to the segment from a to b, thickened by r. Clamping t keeps the nearest point between
// the ends, which makes the ends round; a and b must differ, as their squared distance is a
// divisor.
float Capsule(P p, P a, P b, float r) {
    const P pa = p - a, ba = b - a;
    const float t = std::clamp(Dot(pa, ba) / Dot(ba, ba), 0.0f, 1.0f);
    return Len(pa - ba * t) - r;
}
// Keeps the smallest squared distance to an edge and takes the root only once at the end. The sign
// starts as outside and flips at each edge crossed by a horizontal ray from p, so an odd number of
// crossings means inside.
template <std::size_t N>
float Polygon(P p, const std::array<P, N>& v) {
    float d = Dot(p - v[0], p - v[0]);
    float s = 1.0f;
    for (std::size_t i = 0, j = N - 1; i < N; j = i, ++i) {
        const P e = v[j] - v[i];
        const P w = p - v[i];
        const P b = w - e * std::clamp(Dot(w, e) / Dot(e, e), 0.0f, 1.0f);
        d = std::min(d, Dot(b, b));
        // One comparison includes equality and the other does not, so a vertex exactly at p's
        // height is not counted for both edges that meet there.
        const bool c0 = p.y >= v[i].y, c1 = p.y<v[j].y, c2 = e.x * w.y> e.y * w.x;
        if ((c0 && c1 && c2) || (!c0 && !c1 && !c2)) s = -s;
    }
    return s * std::sqrt(d);
}
float Union(float a, float b) {
    return std::min(a, b);
}
// Negating b swaps its inside and outside, so the maximum is negative only inside a and outside b.
float Subtract(float a, float b) {
    return std::max(a, -b);
}

// Coordinates along the diagonal from bottom-left to top-right (u) and across it (v).
P Diagonal(P p, P centre) {
    constexpr float k = std::numbers::sqrt2_v<float> * 0.5f;
    const P d = p - centre;
    // y grows downwards, so moving up and to the right raises u. The factor k keeps lengths
    // unchanged, so distances measured in (u, v) also hold in the icon's square.
    return {(d.x - d.y) * k, (d.x + d.y) * k};
}

float Pencil(P p) {
    const P q = Diagonal(p, {0.5f, 0.5f});
    const float half = 0.125f;
    const float cap = BoxEdges(q, 0.27f, -half, 0.52f, half, 0.05f);
    const float body = BoxEdges(q, -0.22f, -half, 0.21f, half);
    // Taking a small amount off a distance grows the shape by that much and rounds its corners;
    // the other icons with polygons do the same.
    const float tip = Polygon<3>(q, {P{-0.27f, -half}, P{-0.27f, half}, P{-0.53f, 0.0f}}) - 0.005f;
    return Union(Union(cap, body), tip);
}

float Eraser(P p) {
    const P q = Diagonal(p, {0.5f, 0.47f});
    const float half = 0.17f;
    const float rubber = BoxEdges(q, -0.42f, -half, -0.06f, half, 0.06f);
    const float sleeve = BoxEdges(q, 0.0f, -half, 0.42f, half, 0.06f);
    // Turns the solid sleeve into an outline 0.05 thick that lies inside its edge: the result is
    // zero both at the edge and at a depth of 0.05, and negative between them.
    const float sleeveOutline = std::fabs(sleeve + 0.025f) - 0.025f;
    // Uses p rather than the turned q, so this line stays horizontal.
    const float floor = Capsule(p, {0.28f, 0.9f}, {0.88f, 0.9f}, 0.035f);
    return Union(Union(rubber, sleeveOutline), floor);
}

float Undo(P p) {
    const float t = 0.06f;
    const P c{0.6f, 0.57f};
    const float r = 0.21f;
    const float ring = std::fabs(Len(p - c) - r) - t;
    // c.x - p.x is positive left of the centre, so only the right half of the ring remains. The
    // two capsules carry its ends on to the left.
    const float arc = std::max(ring, c.x - p.x);
    const float top = Capsule(p, {0.34f, c.y - r}, {c.x, c.y - r}, t);
    const float bottom = Capsule(p, {0.3f, c.y + r}, {c.x, c.y + r}, t);
    const float head =
        Polygon<3>(p, {P{0.08f, c.y - r}, P{0.38f, c.y - r - 0.23f}, P{0.38f, c.y - r + 0.23f}}) -
        0.01f;
    return Union(Union(arc, Union(top, bottom)), head);
}

// Undo's mirror image: the arrow points right.
float Redo(P p) {
    return Undo({1.0f - p.x, p.y});
}

float Pause(P p) {
    return Union(BoxEdges(p, 0.22f, 0.14f, 0.41f, 0.86f, 0.06f),
                 BoxEdges(p, 0.59f, 0.14f, 0.78f, 0.86f, 0.06f));
}

float Bulb(P p) {
    const float glass = Circle(p, {0.5f, 0.37f}, 0.29f);
    const float neck = BoxEdges(p, 0.36f, 0.5f, 0.64f, 0.72f, 0.04f);
    const float thread1 = BoxEdges(p, 0.35f, 0.76f, 0.65f, 0.83f, 0.035f);
    const float thread2 = BoxEdges(p, 0.4f, 0.87f, 0.6f, 0.94f, 0.035f);
    // A highlight cut into the glass keeps the shape from reading as a plain disc.
    const float shine = std::max(std::fabs(Len(p - P{0.5f, 0.37f}) - 0.18f) - 0.035f,
                                 std::max(p.x - 0.44f, p.y - 0.36f));
    return Subtract(Union(Union(glass, neck), Union(thread1, thread2)), shine);
}

float Video(P p) {
    const float body = BoxEdges(p, 0.06f, 0.26f, 0.68f, 0.74f, 0.08f);
    const float lens =
        Polygon<4>(p, {P{0.72f, 0.41f}, P{0.94f, 0.27f}, P{0.94f, 0.73f}, P{0.72f, 0.59f}}) -
        0.015f;
    return Union(body, lens);
}

float Gear(P p) {
    const P c{0.5f, 0.5f};
    const P d = p - c;
    constexpr int kTeeth = 8;
    constexpr float sector = 2.0f * std::numbers::pi_v<float> / kTeeth;
    const float angle = std::atan2(d.y, d.x);
    // Folds the angle to the nearest tooth's own axis, so testing one tooth covers all eight. At
    // 100 degrees, with 45 per sector, the nearest tooth is number 2 and the folded angle is 10
    // degrees.
    const float a = angle - sector * std::round(angle / sector);
    const float len = Len(d);
    const P local{len * std::cos(a), len * std::sin(a)};
    const float tooth = Box(local, {0.385f, 0.0f}, {0.09f, 0.075f}, 0.025f);
    const float body = Len(d) - 0.32f;
    const float hole = Len(d) - 0.13f;
    return Subtract(Union(body, tooth), hole);
}

// An edge through the pixel centre gives 0.5, stored as 128. From half a pixel outside the result
// is 0, and from half a pixel inside it is 255.
std::uint8_t ToCoverage(float distancePixels) {
    const float c = std::clamp(0.5f - distancePixels, 0.0f, 1.0f);
    return static_cast<std::uint8_t>(std::lround(c * 255.0f));
}

}  // namespace

float IconDistance(IconKind icon, float x, float y) {
    const P p{x, y};
    switch (icon) {
        case IconKind::Pencil:
            return Pencil(p);
        case IconKind::Eraser:
            return Eraser(p);
        case IconKind::Undo:
            return Undo(p);
        case IconKind::Pause:
            return Pause(p);
        case IconKind::Bulb:
            return Bulb(p);
        case IconKind::Video:
            return Video(p);
        case IconKind::Gear:
            return Gear(p);
        case IconKind::Redo:
            return Redo(p);
        case IconKind::None:
            break;
    }
    // A full side length outside, so an icon of None leaves its mask empty.
    return 1.0f;
}

namespace {

// A circle ignores the radius it is given. A radius that is not finite becomes 0, since clamping
// would let NaN through into each distance.
float ClampRadius(ShapeKind shape, float w, float h, float radius) {
    const float half = std::min(w, h) * 0.5f;
    if (shape == ShapeKind::Circle) return half;
    if (shape == ShapeKind::Rectangle || !std::isfinite(radius)) return 0.0f;
    return std::clamp(radius, 0.0f, half);
}

// Signed distance in pixels from a point of the box (top-left origin) to the shape's edge.
float ShapeDistance(ShapeKind shape, float x, float y, float w, float h, float r) {
    const P half{w * 0.5f, h * 0.5f};
    const P p{x, y};
    // A circle in a square box skips this branch: its radius equals the half extents, so Box
    // shrinks to a point and gives the exact distance.
    if (shape == ShapeKind::Circle && w != h) {
        // Ellipse: distance estimate from the gradient of the implicit function.
        const P q{(p.x - half.x) / half.x, (p.y - half.y) / half.y};
        const float k0 = Len(q);
        const float k1 = Len(P{q.x / half.x, q.y / half.y});
        // k1 is zero at the centre, where the division would fail; the depth there is half the
        // shorter side.
        return k1 > 0.0f ? k0 * (k0 - 1.0f) / k1 : -std::min(half.x, half.y);
    }
    return Box(p, half, half, r);
}

float IconDistancePixels(IconKind icon, float x, float y, float w, float h) {
    const float side = std::min(w, h);
    if (side <= 0.0f) return 1.0f;
    // Shifts the point into the centred square, scales it to the unit square, and scales the
    // distance back to pixels. In a 40 × 20 box the side is 20, so x = 20 becomes (20 - 10) / 20 =
    // 0.5.
    return IconDistance(icon, (x - (w - side) * 0.5f) / side, (y - (h - side) * 0.5f) / side) *
           side;
}

}  // namespace

std::vector<std::uint8_t> ShapeCoverage(ShapeKind shape, int width, int height, float radius) {
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, 255);
    if (shape == ShapeKind::Rectangle) return mask;
    const float r = ClampRadius(shape, width, height, radius);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            mask[static_cast<std::size_t>(y) * width + x] =
                ToCoverage(ShapeDistance(shape, x + 0.5f, y + 0.5f, width, height, r));
        }
    }
    return mask;
}

std::vector<std::uint8_t> IconCoverage(IconKind icon, int width, int height) {
    if (width <= 0 || height <= 0) return {};
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(width) * height, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            mask[static_cast<std::size_t>(y) * width + x] =
                ToCoverage(IconDistancePixels(icon, x + 0.5f, y + 0.5f, width, height));
        }
    }
    return mask;
}

std::vector<std::uint8_t> RotatedCoverage(ShapeKind shape, IconKind icon, int width, int height,
                                          float radius, float degrees, int outWidth, int outHeight,
                                          float centreX, float centreY) {
    if (width <= 0 || height <= 0 || outWidth <= 0 || outHeight <= 0) return {};
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(outWidth) * outHeight, 0);
    const double a = degrees * std::numbers::pi / 180.0;
    const float cs = static_cast<float>(std::cos(a)), sn = static_cast<float>(std::sin(a));
    const float w = static_cast<float>(width), h = static_cast<float>(height);
    const float r = ClampRadius(shape, w, h, radius);
    for (int y = 0; y < outHeight; ++y) {
        for (int x = 0; x < outWidth; ++x) {
            // Back into the upright box: rotate by the opposite angle about the centre.
            const float dx = x + 0.5f - centreX, dy = y + 0.5f - centreY;
            // At 90 degrees this gives u = dy + w / 2, so a pixel below the centre reads the right
            // half of the upright box, which is a clockwise turn.
            const float u = cs * dx + sn * dy + w * 0.5f;
            const float v = -sn * dx + cs * dy + h * 0.5f;
            float d;
            // An icon takes precedence, and `shape` then has no effect on the mask.
            if (icon != IconKind::None) {
                d = IconDistancePixels(icon, u, v, w, h);
            } else if (shape == ShapeKind::Rectangle) {
                // Unlike in ShapeCoverage, a rectangle needs real distances here, as its turned
                // edges can cut through pixels.
                d = Box(P{u, v}, P{w * 0.5f, h * 0.5f}, P{w * 0.5f, h * 0.5f});
            } else {
                d = ShapeDistance(shape, u, v, w, h, r);
            }
            mask[static_cast<std::size_t>(y) * outWidth + x] = ToCoverage(d);
        }
    }
    return mask;
}

}  // namespace engine
