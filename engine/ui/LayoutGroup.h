#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"

namespace engine {

class ContentSizeFitter;
class RectTransform;

// Positions the active children of its object inside the object's rect (less padding).
// Layout is lazy: a change to the group's settings, its rect, its set of active children
// or a child's size marks it dirty, and the next geometry query of a child lays out again.
// A disabled group leaves its children where they are; enabling it lays them out again.
// Children are pinned to the group's upper-left corner on each axis they are placed on.
// A ContentSizeFitter on the same object sizes the object to what the group needs first.
class LayoutGroup : public Behaviour {
  public:
    LayoutGroup();
    ~LayoutGroup() override;

    Padding padding() const { return padding_; }
    void SetPadding(Padding padding);
    TextAnchor childAlignment() const { return childAlignment_; }
    void SetChildAlignment(TextAnchor alignment);

    void SetDirty();
    // Lays the children out now if anything they depend on changed.
    void EnsureLayout();

    // The children it places: active, with a rect transform, not ignoring layout, in order.
    std::vector<RectTransform*> LayoutChildren() const;

    // Whether the sizes its children report change where it puts them (so a child whose
    // content changes size must tell it).
    virtual bool UsesChildSizes() const { return false; }

  protected:
    void OnEnable() override;

    // Places `children` inside `rect` (the group's own rect, in its own space).
    virtual void Arrange(const Rect& rect, const std::vector<RectTransform*>& children) = 0;

    // Where content `required` long along `axis` starts, measured from the left or the top
    // edge, for the group's padding and child alignment.
    float StartOffset(const Rect& rect, int axis, float required) const;
    // Pins the child to the left (axis 0) or top (axis 1) edge `pos` in, `size` long.
    static void Place(RectTransform& child, int axis, float pos, float size);
    // The child's current size along the axis inside a parent of `parentSize`.
    static float CurrentSize(const RectTransform& child, int axis, Vec2 parentSize);

    template <class T>
    void SetField(T& field, const T& value) {
        if (field == value) return;
        field = value;
        SetDirty();
    }

  private:
    Padding padding_{};
    TextAnchor childAlignment_ = TextAnchor::UpperLeft;

    mutable Ref<RectTransform> self_;
    mutable Ref<ContentSizeFitter> fitter_;
    mutable std::uint64_t linkedEpoch_ = 0;
    bool dirty_ = true;
    bool arranging_ = false;
    bool reportedMissingRect_ = false;
    std::uint64_t seenStamp_ = 0;
    std::size_t seenChildCount_ = 0;
};

}  // namespace engine
