#pragma once

#include <cstdint>

#include "engine/ui/Geometry.h"

namespace engine {

// The facts of the display the canvases lay out for. The window sets it when it opens or
// resizes; tests and the headless driver set it directly.
struct Screen {
    int width = 1080;    // pixels
    int height = 1920;   // pixels
    float dpi = 160.0f;  // 0 when unknown
    // The part not covered by notches or rounded corners, in pixels with the origin at the
    // bottom-left (as canvas units are). An empty rectangle means the whole screen.
    Rect safeArea{};

    // The safe area clipped to the screen, or the whole screen when none is set.
    Rect SafeArea() const;
    // The safe area as anchors (0..1) of a full-screen rect transform.
    Vec2 SafeAreaAnchorMin() const;
    Vec2 SafeAreaAnchorMax() const;

    static const Screen& Current();
    // Replaces the current screen. A non-positive size is refused with a log line and the
    // previous screen kept; a negative dpi becomes 0 (unknown).
    static void SetCurrent(const Screen& screen);
    // Bumped on every change, so canvases recompute only when the screen really changed.
    static std::uint64_t generation();
};

}  // namespace engine
