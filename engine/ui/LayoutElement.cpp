/*
 * Works out the sizes a layout group uses for a child, from what its components report and what a
 * LayoutElement overrides. Changing an override marks the parent's group dirty, so the new value
 * takes part in its next layout.
 */
#include "engine/ui/LayoutElement.h"

#include <algorithm>

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LayoutElement::LayoutElement() {
    ui_detail::BumpStructure();
}
LayoutElement::~LayoutElement() {
    ui_detail::BumpStructure();
}

void LayoutElement::SetIgnoreLayout(bool ignore) {
    if (ignoreLayout_ == ignore) return;
    ignoreLayout_ = ignore;
    NotifyParent();
}

void LayoutElement::Set(float& field, float value) {
    if (field == value) return;
    field = value;
    NotifyParent();
}

// Only a group on the direct parent is told; an object without a parent, or whose parent has no
// group, needs no notice.
void LayoutElement::NotifyParent() {
    if (const GameObject* parent = gameObject().parent()) {
        if (LayoutGroup* group = parent->GetComponent<LayoutGroup>()) group->SetDirty();
    }
}

LayoutSizes LayoutSizesOf(const RectTransform& child, int axis) {
    LayoutSizes sizes;
    const LayoutElement* element = nullptr;
    for (const auto& component : child.gameObject().components()) {
        if (!component->enabled()) continue;
        if (const auto* e = dynamic_cast<const LayoutElement*>(component.get())) {
            // The first enabled element in component order wins; further ones are ignored.
            if (element == nullptr) element = e;
            continue;
        }
        if (const auto* source = dynamic_cast<const LayoutSource*>(component.get())) {
            const LayoutSizes s = source->LayoutSizesAlong(axis);
            // Each size is maximised separately, so the minimum may come from one source and the
            // preferred size from another.
            sizes.min = std::max(sizes.min, s.min);
            sizes.preferred = std::max(sizes.preferred, s.preferred);
            sizes.flexible = std::max(sizes.flexible, s.flexible);
        }
    }
    if (element != nullptr) {
        // Zero is a real override; only negative values leave the content's size in place.
        if (element->min(axis) >= 0.0f) sizes.min = element->min(axis);
        if (element->preferred(axis) >= 0.0f) sizes.preferred = element->preferred(axis);
        if (element->flexible(axis) >= 0.0f) sizes.flexible = element->flexible(axis);
    }
    // Done after the overrides, as they can break the order: min 50 with preferred 30 gives
    // preferred 50.
    sizes.preferred = std::max(sizes.preferred, sizes.min);
    return sizes;
}

bool IgnoresLayout(const RectTransform& child) {
    const auto* element = child.GetComponent<LayoutElement>();
    return element != nullptr && element->enabled() && element->ignoreLayout();
}

}  // namespace engine
