#pragma once

#include "engine/core/Behaviour.h"

namespace engine {

class RectTransform;

// The sizes a layout group asks of a child along one axis (0: width, 1: height).
struct LayoutSizes {
    float min = 0.0f;
    float preferred = 0.0f;
    float flexible = 0.0f;
};

// Implemented by components that know how big their content wants to be (labels, images).
class LayoutSource {
  public:
    virtual ~LayoutSource() = default;
    virtual LayoutSizes LayoutSizesAlong(int axis) const = 0;
};

// Overrides what a child's content reports; a negative value leaves that size to the
// content. With ignoreLayout the child is not placed by its parent's layout group at all.
class LayoutElement : public Behaviour {
  public:
    LayoutElement();
    ~LayoutElement() override;

    bool ignoreLayout() const { return ignoreLayout_; }
    void SetIgnoreLayout(bool ignore);
    float minWidth() const { return min_[0]; }
    void SetMinWidth(float v) { Set(min_[0], v); }
    float minHeight() const { return min_[1]; }
    void SetMinHeight(float v) { Set(min_[1], v); }
    float preferredWidth() const { return preferred_[0]; }
    void SetPreferredWidth(float v) { Set(preferred_[0], v); }
    float preferredHeight() const { return preferred_[1]; }
    void SetPreferredHeight(float v) { Set(preferred_[1], v); }
    float flexibleWidth() const { return flexible_[0]; }
    void SetFlexibleWidth(float v) { Set(flexible_[0], v); }
    float flexibleHeight() const { return flexible_[1]; }
    void SetFlexibleHeight(float v) { Set(flexible_[1], v); }

    float min(int axis) const { return min_[axis]; }
    float preferred(int axis) const { return preferred_[axis]; }
    float flexible(int axis) const { return flexible_[axis]; }

  protected:
    void OnEnable() override { NotifyParent(); }
    void OnDisable() override { NotifyParent(); }

  private:
    void Set(float& field, float value);
    void NotifyParent();

    bool ignoreLayout_ = false;
    float min_[2] = {-1.0f, -1.0f};
    float preferred_[2] = {-1.0f, -1.0f};
    float flexible_[2] = {-1.0f, -1.0f};
};

// What the layout groups use: the largest sizes the child's sources report, then the
// child's enabled LayoutElement values where set; preferred is at least min.
LayoutSizes LayoutSizesOf(const RectTransform& child, int axis);
// Whether a group skips this child (an enabled LayoutElement with ignoreLayout).
bool IgnoresLayout(const RectTransform& child);

}  // namespace engine
