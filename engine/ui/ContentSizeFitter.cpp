/*
 * Resizes a rect transform to the minimum or preferred size its layout reports. Changing a mode or
 * switching the fitter only marks the layout group on the same object dirty; the resizing happens
 * when Fit() is called.
 */
#include "engine/ui/ContentSizeFitter.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectTransform.h"

namespace engine {

// The group on its object looks it up again.
ContentSizeFitter::ContentSizeFitter() {
    ui_detail::BumpStructure();
}
ContentSizeFitter::~ContentSizeFitter() {
    ui_detail::BumpStructure();
}

void ContentSizeFitter::Set(int axis, FitMode mode) {
    if (fit_[axis] == mode) return;
    fit_[axis] = mode;
    Changed();
}

void ContentSizeFitter::Changed() {
    if (LayoutGroup* group = GetComponent<LayoutGroup>()) group->SetDirty();
}

bool ContentSizeFitter::Fit(RectTransform& rect) const {
    const Vec2 before = rect.rect().size();
    for (int axis = 0; axis < 2; ++axis) {
        if (fit_[axis] == FitMode::Unconstrained) continue;
        // Queried inside the loop, so the vertical sizes are read after the new width has been
        // set.
        const LayoutSizes sizes = LayoutSizesOf(rect, axis);
        rect.SetSizeWithCurrentAnchors(
            axis, fit_[axis] == FitMode::MinSize ? sizes.min : sizes.preferred);
    }
    // Compares the resulting size, so setting an axis to the size it already had does not count as
    // a change.
    return rect.rect().size() != before;
}

}  // namespace engine
