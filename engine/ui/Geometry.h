#pragma once

#include <array>
#include <cmath>

namespace engine {

// A 2D vector in canvas units (y up) unless a name says pixels.
struct Vec2 {
    float x = 0.0f;
    float y = 0.0f;

    constexpr Vec2() = default;
    constexpr Vec2(float x_, float y_) : x(x_), y(y_) {}

    constexpr float operator[](int axis) const { return axis == 0 ? x : y; }
    constexpr float& operator[](int axis) { return axis == 0 ? x : y; }

    friend constexpr Vec2 operator+(Vec2 a, Vec2 b) { return {a.x + b.x, a.y + b.y}; }
    friend constexpr Vec2 operator-(Vec2 a, Vec2 b) { return {a.x - b.x, a.y - b.y}; }
    friend constexpr Vec2 operator*(Vec2 a, float s) { return {a.x * s, a.y * s}; }
    friend constexpr Vec2 operator/(Vec2 a, float s) { return {a.x / s, a.y / s}; }
    friend constexpr bool operator==(Vec2 a, Vec2 b) = default;
};

// Component-wise product and interpolation, the two operations anchor maths is made of.
constexpr Vec2 Scale(Vec2 a, Vec2 b) {
    return {a.x * b.x, a.y * b.y};
}
constexpr Vec2 Lerp(Vec2 a, Vec2 b, Vec2 t) {
    return {a.x + (b.x - a.x) * t.x, a.y + (b.y - a.y) * t.y};
}

// An axis-aligned rectangle: position of its minimum corner and its size. In canvas units
// the minimum corner is the bottom-left; in screen pixels it is the top-left.
struct Rect {
    float x = 0.0f;
    float y = 0.0f;
    float width = 0.0f;
    float height = 0.0f;

    constexpr Vec2 min() const { return {x, y}; }
    constexpr Vec2 max() const { return {x + width, y + height}; }
    constexpr Vec2 size() const { return {width, height}; }
    constexpr Vec2 center() const { return {x + width * 0.5f, y + height * 0.5f}; }
    constexpr float xMax() const { return x + width; }
    constexpr float yMax() const { return y + height; }
    // Half-open on the maximum edges, so neighbouring cells never both contain a point.
    constexpr bool Contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }
    static constexpr Rect MinMax(Vec2 lo, Vec2 hi) {
        return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
    }
    friend constexpr bool operator==(const Rect& a, const Rect& b) = default;
};

// The overlap of two rectangles; an empty rectangle (zero size) when they do not overlap.
constexpr Rect Intersection(const Rect& a, const Rect& b) {
    const float x0 = a.x > b.x ? a.x : b.x;
    const float y0 = a.y > b.y ? a.y : b.y;
    const float x1 = a.xMax() < b.xMax() ? a.xMax() : b.xMax();
    const float y1 = a.yMax() < b.yMax() ? a.yMax() : b.yMax();
    if (!(x1 > x0) || !(y1 > y0)) return {};
    return Rect::MinMax({x0, y0}, {x1, y1});
}

// Inner margins of a layout group, as the usual toolkit names them (top is the upper edge).
struct Padding {
    float left = 0.0f;
    float right = 0.0f;
    float top = 0.0f;
    float bottom = 0.0f;

    constexpr float horizontal() const { return left + right; }
    constexpr float vertical() const { return top + bottom; }
};

// Where content sits inside a larger box.
enum class TextAnchor {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight,
};

// The fraction of the free space placed before the content: x from the left, y from the top.
constexpr Vec2 AlignmentFraction(TextAnchor anchor) {
    const int i = static_cast<int>(anchor);
    return {static_cast<float>(i % 3) * 0.5f, static_cast<float>(i / 3) * 0.5f};
}

// A 2D affine map: p' = (a*x + c*y + tx, b*x + d*y + ty).
struct Affine2 {
    float a = 1.0f, b = 0.0f, c = 0.0f, d = 1.0f, tx = 0.0f, ty = 0.0f;

    static Affine2 Translation(Vec2 t) { return {1.0f, 0.0f, 0.0f, 1.0f, t.x, t.y}; }
    // Translate * Rotate(degrees, counter-clockwise with y up) * Scale.
    static Affine2 Trs(Vec2 t, float degrees, Vec2 s) {
        if (degrees == 0.0f) return {s.x, 0.0f, 0.0f, s.y, t.x, t.y};
        const double r = degrees * 3.14159265358979323846 / 180.0;
        const float cs = static_cast<float>(std::cos(r));
        const float sn = static_cast<float>(std::sin(r));
        return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
    }

    constexpr Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }

    friend constexpr Affine2 operator*(const Affine2& m, const Affine2& n) {
        return {m.a * n.a + m.c * n.b,          m.b * n.a + m.d * n.b,
                m.a * n.c + m.c * n.d,          m.b * n.c + m.d * n.d,
                m.a * n.tx + m.c * n.ty + m.tx, m.b * n.tx + m.d * n.ty + m.ty};
    }

    // False for a degenerate map (a zero scale): nothing maps back onto it.
    bool Invert(Affine2& out) const {
        const float det = a * d - b * c;
        if (det == 0.0f || !std::isfinite(det)) return false;
        const float inv = 1.0f / det;
        out.a = d * inv;
        out.b = -b * inv;
        out.c = -c * inv;
        out.d = a * inv;
        out.tx = -(out.a * tx + out.c * ty);
        out.ty = -(out.b * tx + out.d * ty);
        return true;
    }
};

// Corners in the usual order: bottom-left, top-left, top-right, bottom-right.
using Corners = std::array<Vec2, 4>;

inline Rect BoundsOf(const Corners& corners) {
    Vec2 lo = corners[0], hi = corners[0];
    for (const Vec2& p : corners) {
        lo = {std::fmin(lo.x, p.x), std::fmin(lo.y, p.y)};
        hi = {std::fmax(hi.x, p.x), std::fmax(hi.y, p.y)};
    }
    return Rect::MinMax(lo, hi);
}

}  // namespace engine
