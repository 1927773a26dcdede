#pragma once

#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"

namespace engine {

// Stacks children along one axis (vertical: top to bottom; horizontal: left to right).
// With child control of a size, a child gets its layout sizes (LayoutSizesOf): the space
// between the total minimum and preferred sizes is shared by interpolation, any surplus
// by flexible size. Force expand makes every child at least flexible 1, so children share
// the surplus; without control, it only widens the slot the child is aligned in. Widths are
// set before heights, so a child's height may depend on the width it gets (wrapped text).
// To a group above it, or a ContentSizeFitter, it reports what its children need: along the
// stack their sizes, spacing and padding added up; across it the largest child and padding.
class LinearLayoutGroup : public LayoutGroup, public LayoutSource {
  public:
    float spacing() const { return spacing_; }
    void SetSpacing(float spacing) { SetField(spacing_, spacing); }
    bool childControlWidth() const { return control_[0]; }
    void SetChildControlWidth(bool on) { SetField(control_[0], on); }
    bool childControlHeight() const { return control_[1]; }
    void SetChildControlHeight(bool on) { SetField(control_[1], on); }
    bool childForceExpandWidth() const { return expand_[0]; }
    void SetChildForceExpandWidth(bool on) { SetField(expand_[0], on); }
    bool childForceExpandHeight() const { return expand_[1]; }
    void SetChildForceExpandHeight(bool on) { SetField(expand_[1], on); }

    bool isVertical() const { return vertical_; }

    bool UsesChildSizes() const override { return control_[0] || control_[1]; }
    LayoutSizes LayoutSizesAlong(int axis) const override;

  protected:
    explicit LinearLayoutGroup(bool vertical) : vertical_(vertical) {}
    void Arrange(const Rect& rect, const std::vector<RectTransform*>& children) override;

  private:
    LayoutSizes ChildSizes(const RectTransform& child, int axis, Vec2 parentSize) const;
    void ArrangeAcross(const Rect& rect, int axis, const std::vector<RectTransform*>& children);
    void ArrangeAlong(const Rect& rect, int axis, const std::vector<RectTransform*>& children);

    bool vertical_;
    float spacing_ = 0.0f;
    bool control_[2] = {false, false};
    bool expand_[2] = {true, true};
};

class VerticalLayoutGroup final : public LinearLayoutGroup {
  public:
    VerticalLayoutGroup() : LinearLayoutGroup(true) {}
};

class HorizontalLayoutGroup final : public LinearLayoutGroup {
  public:
    HorizontalLayoutGroup() : LinearLayoutGroup(false) {}
};

}  // namespace engine
