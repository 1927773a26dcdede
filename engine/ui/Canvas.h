#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"

namespace engine {

class CanvasScaler;
class UiBatch;
class World;

// The root of a UI tree drawn over the screen (screen-space overlay). Canvas units have the
// origin at the screen's bottom-left and y up; one unit is scaleFactor() pixels. A canvas
// below another canvas is nested: it is laid out by its rect transform like any object
// and, with overrideSorting, drawn at its own sorting order instead of its parent's.
class Canvas : public Behaviour {
  public:
    enum class RenderMode { ScreenSpaceOverlay };

    Canvas();
    ~Canvas() override;

    RenderMode renderMode() const { return RenderMode::ScreenSpaceOverlay; }

    // Higher orders are drawn later (on top) and hit first.
    int sortingOrder() const { return sortingOrder_; }
    void SetSortingOrder(int order) { sortingOrder_ = order; }
    bool overrideSorting() const { return overrideSorting_; }
    void SetOverrideSorting(bool on);
    // The order this canvas's content is drawn at: its own on a root or overriding canvas,
    // else its parent canvas's.
    int effectiveSortingOrder() const;
    // The canvas that decides effectiveSortingOrder(): this one or an enclosing one.
    const Canvas* sortingCanvas() const;

    bool isRootCanvas() const;
    Canvas* rootCanvas();
    const Canvas* rootCanvas() const;

    // Pixels per canvas unit: from the canvas scaler on this object, else 1. Nested
    // canvases use their root's.
    float scaleFactor() const;
    // The canvas in canvas units: the screen's size divided by the scale factor.
    Vec2 size() const;
    Rect rect() const { return {0.0f, 0.0f, size().x, size().y}; }

    // Canvas units (y up, origin bottom-left) to screen pixels (y down, origin top-left).
    Vec2 CanvasToScreen(Vec2 point) const;
    Vec2 ScreenToCanvas(Vec2 pixel) const;
    Rect CanvasRectToScreen(const Rect& r) const;

    // Changes whenever size() or scaleFactor() may have changed.
    std::uint64_t layoutStamp() const;

    // The active, enabled canvases of `world`, in creation order (they register themselves).
    static std::vector<Canvas*> ActiveCanvases(const World& world);
    // The retained drawing of this root canvas's tree, made on first use.
    UiBatch& batch() const;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

  private:
    friend class RectTransform;
    void Ensure() const;
    void CheckLinks() const;
    // The enclosing root canvas's batch must walk its tree again.
    void InvalidateRootBatch() const;

    int sortingOrder_ = 0;
    bool overrideSorting_ = false;

    mutable std::uint64_t linkedEpoch_ = 0;
    mutable Ref<CanvasScaler> scaler_;
    mutable std::uint64_t seenScreen_ = 0;
    mutable std::uint64_t seenScaler_ = 0;
    mutable bool seenScalerOn_ = false;
    mutable std::uint64_t stamp_ = 0;
    mutable float scale_ = 1.0f;
    mutable Vec2 size_{};
    mutable int screenHeight_ = 0;

    // Its place among the canvases above it, looked up again when the structure changes.
    mutable std::uint64_t rootEpoch_ = 0;
    mutable const Canvas* root_ = this;
    mutable const Canvas* above_ = nullptr;  // the nearest enclosing canvas
    mutable std::unique_ptr<UiBatch> batch_;
    bool registered_ = false;
};

}  // namespace engine
