/*
 * Lays children out in a row or a column and reports what they need to whatever sizes this object.
 * Arrange handles the horizontal axis and then the vertical one, sending each to ArrangeAlong or
 * ArrangeAcross according to the stacking direction. Both reduce a child to minimum, preferred and
 * flexible sizes with ChildSizes and write the outcome through Place. LayoutSizesAlong totals
 * those same sizes after bringing this group's layout up to date.
 */
#include "engine/ui/LinearLayoutGroup.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Clamp that tolerates lo > hi by preferring lo, so a minimum size always wins.
float ClampPreferLow(float v, float lo, float hi) {
    // The low bound is tested first: 50 between 80 and 60 gives 80. std::clamp is undefined for
    // such bounds.
    return v < lo ? lo : (v > hi ? hi : v);
}

}  // namespace

LayoutSizes LinearLayoutGroup::ChildSizes(const RectTransform& child, int axis,
                                          Vec2 parentSize) const {
    LayoutSizes s;
    if (control_[axis]) {
        s = LayoutSizesOf(child, axis);
    } else {
        // With minimum and preferred equal, interpolation can neither shrink nor grow a child the
        // group does not control.
        s.min = s.preferred = CurrentSize(child, axis, parentSize);
        s.flexible = 0.0f;
    }
    if (expand_[axis]) s.flexible = std::max(s.flexible, 1.0f);
    return s;
}

void LinearLayoutGroup::Arrange(const Rect& rect, const std::vector<RectTransform*>& children) {
    for (int axis = 0; axis < 2; ++axis) {
        if (axis == (vertical_ ? 1 : 0)) {
            ArrangeAlong(rect, axis, children);
        } else {
            ArrangeAcross(rect, axis, children);
        }
    }
}

// Its children are laid out first, so that what they report (a wrapping label's height at
// its width) is current.
LayoutSizes LinearLayoutGroup::LayoutSizesAlong(int axis) const {
    // EnsureLayout is not const. Called while this group is arranging, it returns at once and the
    // children are measured as they stand.
    const_cast<LinearLayoutGroup*>(this)->EnsureLayout();
    const RectTransform* self = GetComponent<RectTransform>();
    const Vec2 size = self != nullptr ? self->rect().size() : Vec2{};
    const std::vector<RectTransform*> children = LayoutChildren();
    const float pad = axis == 0 ? padding().horizontal() : padding().vertical();
    LayoutSizes total{pad, pad, 0.0f};
    const bool along = axis == (vertical_ ? 1 : 0);
    // The emptiness test also keeps size() - 1 from wrapping round. Three children with spacing 5
    // and padding 20 start both totals at 30.
    if (along && !children.empty()) {
        total.min += spacing_ * float(children.size() - 1);
        total.preferred = total.min;
    }
    for (const RectTransform* child : children) {
        const LayoutSizes s = ChildSizes(*child, axis, size);
        if (along) {
            total.min += s.min;
            total.preferred += s.preferred;
            total.flexible += s.flexible;
        } else {
            total.min = std::max(total.min, pad + s.min);
            total.preferred = std::max(total.preferred, pad + s.preferred);
            total.flexible = std::max(total.flexible, s.flexible);
        }
    }
    // A child may have a minimum above its preferred size, so the total is raised to keep
    // preferred at or above min.
    total.preferred = std::max(total.preferred, total.min);
    return total;
}

// Across the stack every child gets the inner size, within its own min and preferred size
// (or up to the whole size when flexible), aligned by the child alignment.
void LinearLayoutGroup::ArrangeAcross(const Rect& rect, int axis,
                                      const std::vector<RectTransform*>& children) {
    const float size = rect.size()[axis];
    const float inner = size - (axis == 0 ? padding().horizontal() : padding().vertical());
    const float fraction = AlignmentFraction(childAlignment())[axis];
    for (RectTransform* child : children) {
        const LayoutSizes s = ChildSizes(*child, axis, rect.size());
        // With inner 100, min 20 and preferred 60 the child gets 60, or 100 if flexible; with
        // inner 10 it gets 20 and overflows.
        const float required = ClampPreferLow(inner, s.min, s.flexible > 0.0f ? size : s.preferred);
        const float start = StartOffset(rect, axis, required);
        if (control_[axis]) {
            Place(*child, axis, start, required);
        } else {
            const float current = CurrentSize(*child, axis, rect.size());
            // The child keeps its size and is aligned within its slot: 40 in a slot of 100 at
            // fraction 0.5 moves in by 30.
            Place(*child, axis, start + (required - current) * fraction, current);
        }
    }
}

void LinearLayoutGroup::ArrangeAlong(const Rect& rect, int axis,
                                     const std::vector<RectTransform*>& children) {
    const float size = rect.size()[axis];
    const float pad = axis == 0 ? padding().horizontal() : padding().vertical();
    const float gaps = children.empty() ? 0.0f : spacing_ * float(children.size() - 1);

    std::vector<LayoutSizes> sizes;
    sizes.reserve(children.size());
    float totalMin = pad + gaps, totalPreferred = pad + gaps, totalFlexible = 0.0f;
    // Sizes are collected before the first Place, so the totals and the slots rest on the same
    // numbers.
    for (RectTransform* child : children) {
        sizes.push_back(ChildSizes(*child, axis, rect.size()));
        totalMin += sizes.back().min;
        totalPreferred += sizes.back().preferred;
        totalFlexible += sizes.back().flexible;
    }
    totalPreferred = std::max(totalPreferred, totalMin);

    float pos = axis == 0 ? padding().left : padding().top;
    float perFlexible = 0.0f;
    const float surplus = size - totalPreferred;
    if (surplus > 0.0f) {
        if (totalFlexible == 0.0f) {
            // StartOffset adds the padding itself, so it is taken out here. When the content does
            // not fit, pos stays at the leading padding.
            pos = StartOffset(rect, axis, totalPreferred - pad);
        } else {
            // A surplus of 60 over a total flexible of 3 gives 20 to each unit.
            perFlexible = surplus / totalFlexible;
        }
    }
    // Between the total minimum and preferred sizes every child grows proportionally.
    const float t = totalPreferred != totalMin
                        ? std::clamp((size - totalMin) / (totalPreferred - totalMin), 0.0f, 1.0f)
                        : 0.0f;
    const float fraction = AlignmentFraction(childAlignment())[axis];
    for (std::size_t i = 0; i < children.size(); ++i) {
        const LayoutSizes& s = sizes[i];
        // With total minimum 100, total preferred 200 and size 150, t is 0.5, so a child with min
        // 20 and preferred 60 gets 40. Below the total minimum t is 0 and the stack overflows its
        // end.
        const float slot = s.min + (s.preferred - s.min) * t + s.flexible * perFlexible;
        if (control_[axis]) {
            Place(*children[i], axis, pos, slot);
        } else {
            const float current = CurrentSize(*children[i], axis, rect.size());
            Place(*children[i], axis, pos + (slot - current) * fraction, current);
        }
        // Advances by the slot, not by the child's size, so a child narrower than its slot leaves
        // the rest of it empty.
        pos += slot + spacing_;
    }
}

}  // namespace engine
