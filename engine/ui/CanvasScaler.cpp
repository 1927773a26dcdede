/*
 * Computes pixels per canvas unit, either as a fixed factor or from the ratio of the screen to a
 * reference resolution. Accepted settings pass through Changed(), which raises this scaler's
 * version and the shared structure epoch; the canvas watches both and calls ScaleFor() again when
 * they move.
 */
#include "engine/ui/CanvasScaler.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/platform/Log.h"
#include "engine/ui/LayoutStamps.h"

namespace engine {

float ScaleForScreenSize(Vec2 screenPixels, Vec2 referenceResolution, ScreenMatchMode mode,
                         float match) {
    // The negated test also catches NaN; a scale of 1 keeps later divisions by the scale harmless.
    if (!(screenPixels.x > 0 && screenPixels.y > 0 && referenceResolution.x > 0 &&
          referenceResolution.y > 0))
        return 1.0f;
    // For a 1080 x 2400 screen and a 1080 x 1920 reference, rx is 1 and ry 1.25: Expand gives 1,
    // Shrink 1.25, and a match of 0.5 gives 2 ^ (0.322 / 2), about 1.118.
    const double rx = double(screenPixels.x) / referenceResolution.x;
    const double ry = double(screenPixels.y) / referenceResolution.y;
    switch (mode) {
        case ScreenMatchMode::Expand:
            return static_cast<float>(std::min(rx, ry));
        case ScreenMatchMode::Shrink:
            return static_cast<float>(std::max(rx, ry));
        case ScreenMatchMode::MatchWidthOrHeight:
            break;
    }
    // The setter clamps its own value, but this free function can be called directly with any
    // match.
    const double t = std::clamp(double(match), 0.0, 1.0);
    const double lx = std::log2(rx), ly = std::log2(ry);
    return static_cast<float>(std::exp2(lx + (ly - lx) * t));
}

// The canvas's scale changes every rect transform below it: the shared epoch moves, so each
// one checks its geometry again once.
void CanvasScaler::Changed() {
    ++version_;
    ui_detail::BumpStructure();
}

CanvasScaler::CanvasScaler() {
    ui_detail::BumpStructure();
}
CanvasScaler::~CanvasScaler() {
    ui_detail::BumpStructure();
}

void CanvasScaler::SetUiScaleMode(ScaleMode mode) {
    if (mode_ == mode) return;
    mode_ = mode;
    Changed();
}

void CanvasScaler::SetScaleFactor(float factor) {
    // Infinity passes the first test, so it needs the second. The canvas divides the screen size
    // by this factor, and infinity would shrink it to zero.
    if (!(factor > 0.0f) || !std::isfinite(factor)) {
        LogError("CanvasScaler: refused scale factor " + std::to_string(factor) + "; keeping " +
                 std::to_string(scaleFactor_));
        return;
    }
    scaleFactor_ = factor;
    Changed();
}

void CanvasScaler::SetReferenceResolution(Vec2 reference) {
    if (!(reference.x > 0.0f && reference.y > 0.0f) || !std::isfinite(reference.x) ||
        !std::isfinite(reference.y)) {
        LogError("CanvasScaler: refused reference resolution " + std::to_string(reference.x) +
                 " x " + std::to_string(reference.y) + "; keeping " + std::to_string(reference_.x) +
                 " x " + std::to_string(reference_.y));
        return;
    }
    reference_ = reference;
    Changed();
}

void CanvasScaler::SetScreenMatchMode(ScreenMatchMode mode) {
    // No equality test here: setting the same mode again still raises the version, and the canvas
    // recomputes but keeps its stamp because the scale comes out equal.
    matchMode_ = mode;
    Changed();
}

void CanvasScaler::SetMatchWidthOrHeight(float match) {
    // NaN falls back to 0, matching the width.
    match_ = std::isnan(match) ? 0.0f : std::clamp(match, 0.0f, 1.0f);
    Changed();
}

float CanvasScaler::ScaleFor(Vec2 screenPixels) const {
    // The fixed factor ignores the screen size.
    if (mode_ == ScaleMode::ConstantPixelSize) return scaleFactor_;
    return ScaleForScreenSize(screenPixels, reference_, matchMode_, match_);
}

}  // namespace engine
