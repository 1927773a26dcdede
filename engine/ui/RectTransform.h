#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"

namespace engine {

class Canvas;
class CanvasGroup;
class GameObject;
class LayoutGroup;
class UiBatch;

// The placement of a UI object inside its parent's rectangle, with the usual semantics:
//   size            = (anchorMax - anchorMin) * parentSize + sizeDelta
//   pivot position  = lerp(anchorMin, anchorMax, pivot) of the parent rect + anchoredPosition
// Units are canvas units with y up and the origin at the canvas's bottom-left. The rect
// transform on a root canvas's object covers the whole canvas. An object whose parent has
// no rect transform (and no canvas) is laid out against an empty rectangle at the origin.
//
// Geometry is cached and invalidated by pushing: a change marks this object and every rect
// transform below it dirty (and their draw items), so a query of an unchanged object is one
// flag test. A change of structure (a UI component made or destroyed, a reparent, a new
// screen or scaler) moves a shared epoch, after which each object checks its links once.
class RectTransform : public Behaviour {
  public:
    enum class Edge { Left, Right, Top, Bottom };

    RectTransform();
    ~RectTransform() override;

    Vec2 anchorMin() const { return anchorMin_; }
    void SetAnchorMin(Vec2 v);
    Vec2 anchorMax() const { return anchorMax_; }
    void SetAnchorMax(Vec2 v);
    void SetAnchors(Vec2 min, Vec2 max);
    Vec2 pivot() const { return pivot_; }
    void SetPivot(Vec2 v);
    Vec2 anchoredPosition() const { return anchoredPosition_; }
    void SetAnchoredPosition(Vec2 v);
    Vec2 sizeDelta() const { return sizeDelta_; }
    void SetSizeDelta(Vec2 v);

    // Edges relative to the anchors: offsetMin from the lower-left anchor to the lower-left
    // corner, offsetMax from the upper-right anchor to the upper-right corner. Setting one
    // keeps the other edge in place.
    Vec2 offsetMin() const;
    void SetOffsetMin(Vec2 v);
    Vec2 offsetMax() const;
    void SetOffsetMax(Vec2 v);

    Vec2 localScale() const { return localScale_; }
    void SetLocalScale(Vec2 v);
    // Degrees about the screen normal, counter-clockwise (y up), about the pivot.
    float localRotation() const { return localRotation_; }
    void SetLocalRotation(float degrees);

    // The pivot's position in the parent's rect space (whose origin is the parent's pivot).
    Vec2 localPosition() const;
    // Moves the pivot there by changing anchoredPosition.
    void SetLocalPosition(Vec2 v);

    // Conveniences of the usual toolkit, used by layout code.
    void SetSizeWithCurrentAnchors(int axis, float size);
    // Pins one axis to a parent edge: anchors on that edge, `inset` from it, `size` long.
    void SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size);
    // Anchors to the parent's corners with no offsets: the rect equals the parent's.
    void StretchToParent();

    // The rectangle in this object's own space, relative to its pivot (unscaled).
    Rect rect() const;
    // Own space to canvas units.
    const Affine2& localToWorld() const;
    Vec2 TransformPoint(Vec2 local) const;
    // False when the transform cannot be inverted (a zero scale).
    bool InverseTransformPoint(Vec2 world, Vec2& local) const;
    // The pivot in canvas units.
    Vec2 worldPosition() const { return TransformPoint({0.0f, 0.0f}); }
    Corners worldCorners() const;
    // The bounds of the world corners (the rectangle itself unless rotated).
    Rect worldRect() const;
    // Exact for rotated rects: tests the point in this object's own space.
    bool ContainsWorldPoint(Vec2 world) const;

    // The canvas this rect transform lays out in (its root canvas), or nullptr.
    Canvas* canvas() const;
    // The parent's rect transform, or nullptr.
    RectTransform* parentRect() const;
    // Screen pixels, origin top-left, y down: what the renderer and hit tests use. Without a
    // canvas, canvas units are taken as pixels of the current screen.
    Corners screenCorners() const;
    Rect screenRect() const;

    // Changes whenever this object's geometry may have changed; renderers key caches on it.
    std::uint64_t layoutStamp() const;

    // The canvas groups' values for this object (see CanvasGroup), kept until a group on it or
    // above changes.
    float effectiveAlpha() const;
    bool effectiveInteractable() const;
    bool effectiveBlocksRaycasts() const;

    // Its drawing must be redone (a graphic on it changed).
    void MarkDrawDirty() const;
    // Geometry of this object and everything below it must be recomputed.
    void MarkGeometryDirty();
    // Canvas groups' values of this object and everything below it must be recomputed.
    void MarkGroupsDirty();

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void OnTransformParentChanged() override;

  private:
    friend class LayoutGroup;
    friend class Canvas;
    friend class UiBatch;

    // Setters used by layout groups: they change values without telling the group back.
    void SetDriven(int axis, float anchor, float size, float position);

    void Changed();
    void NotifyParentLayout();
    void Relink() const;
    void Ensure() const;
    void Recompute(const Rect& parentRect, const Affine2& parentWorld, bool driven) const;
    void EnsureGroups() const;
    bool LinksCurrent() const;

    Vec2 anchorMin_{0.5f, 0.5f};
    Vec2 anchorMax_{0.5f, 0.5f};
    Vec2 pivot_{0.5f, 0.5f};
    Vec2 anchoredPosition_{};
    Vec2 sizeDelta_{100.0f, 100.0f};
    Vec2 localScale_{1.0f, 1.0f};
    float localRotation_ = 0.0f;

    // Links to neighbours, looked up again when the parent or the structure epoch changes.
    mutable const GameObject* linkedParent_ = nullptr;
    mutable std::uint64_t linkedEpoch_ = 0;
    mutable Ref<RectTransform> parentRect_;
    mutable Ref<Canvas> parentCanvas_;  // a parent with a canvas but no rect transform
    mutable Ref<Canvas> ownCanvas_;
    mutable Ref<LayoutGroup> parentGroup_;
    mutable Ref<CanvasGroup> ownGroup_;

    // Computed geometry.
    mutable bool dirty_ = true;
    mutable bool driven_ = false;  // covers its root canvas
    mutable std::uint64_t parentStamp_ = 0;
    mutable std::uint64_t stamp_ = 0;
    mutable Rect rect_{};
    mutable Vec2 localPosition_{};
    mutable Affine2 world_{};
    mutable Ref<Canvas> rootCanvas_;
    mutable std::uint64_t seenEpoch_ = 0;  // the structure epoch the geometry was checked at

    // Cached canvas groups' values.
    mutable bool groupsDirty_ = true;
    mutable std::uint64_t groupsEpoch_ = 0;
    mutable float alpha_ = 1.0f;
    mutable bool interactable_ = true;
    mutable bool blocksRaycasts_ = true;

    // The draw item this object is in, set by its canvas's batch.
    mutable UiBatch* batch_ = nullptr;
    mutable std::uint32_t item_ = 0;
};

}  // namespace engine
