#pragma once

#include "engine/ui/Color.h"
#include "engine/ui/Geometry.h"

namespace engine {

// The value a fraction `t` of the way from `a` to `b`, for every kind tweens and animator
// tracks drive. Another kind joins by declaring an Interpolate overload next to its type.
inline float Interpolate(float a, float b, float t) {
    return a + (b - a) * t;
}

inline Vec2 Interpolate(Vec2 a, Vec2 b, float t) {
    return {a.x + (b.x - a.x) * t, a.y + (b.y - a.y) * t};
}

inline Color Interpolate(const Color& a, const Color& b, float t) {
    return Lerp(a, b, t);
}

}  // namespace engine
