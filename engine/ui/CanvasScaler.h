#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/ui/Geometry.h"

namespace engine {

// How many pixels one canvas unit covers on a screen of `screenPixels`.
// MatchWidthOrHeight blends the width and height ratios in log space, so match 0.5 on a
// screen twice as wide and half as high as the reference keeps a scale of 1:
//   scale = 2 ^ lerp(log2(screen.x / reference.x), log2(screen.y / reference.y), match)
// Expand fits the whole reference inside the screen (the smaller ratio); Shrink fills the
// screen with it (the larger ratio).
enum class ScreenMatchMode { MatchWidthOrHeight, Expand, Shrink };
float ScaleForScreenSize(Vec2 screenPixels, Vec2 referenceResolution, ScreenMatchMode mode,
                         float match);

// Sets the scale factor of the canvas on the same object.
class CanvasScaler : public Behaviour {
  public:
    enum class ScaleMode { ConstantPixelSize, ScaleWithScreenSize };

    ScaleMode uiScaleMode() const { return mode_; }
    void SetUiScaleMode(ScaleMode mode);

    // ConstantPixelSize: pixels per canvas unit. Non-positive values are refused.
    float scaleFactor() const { return scaleFactor_; }
    void SetScaleFactor(float factor);

    // ScaleWithScreenSize. A reference with a non-positive side is refused; match is
    // clamped to 0..1 (0: match width, 1: match height).
    Vec2 referenceResolution() const { return reference_; }
    void SetReferenceResolution(Vec2 reference);
    ScreenMatchMode screenMatchMode() const { return matchMode_; }
    void SetScreenMatchMode(ScreenMatchMode mode);
    float matchWidthOrHeight() const { return match_; }
    void SetMatchWidthOrHeight(float match);

    // The scale this scaler gives on a screen of that many pixels.
    float ScaleFor(Vec2 screenPixels) const;

    std::uint64_t version() const { return version_; }

    CanvasScaler();
    ~CanvasScaler() override;

  protected:
    void OnEnable() override { Changed(); }
    void OnDisable() override { Changed(); }

  private:
    void Changed();

    ScaleMode mode_ = ScaleMode::ScaleWithScreenSize;
    float scaleFactor_ = 1.0f;
    Vec2 reference_{1080.0f, 1920.0f};
    ScreenMatchMode matchMode_ = ScreenMatchMode::MatchWidthOrHeight;
    float match_ = 0.0f;
    std::uint64_t version_ = 1;
};

}  // namespace engine
