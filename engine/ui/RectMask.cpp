/*
 * Ties clipping to the masks above each object. Creating or destroying a mask moves the structure
 * epoch, while enabling or disabling one marks the drawing below it dirty. MaskedScreenRect finds
 * the clip directly by walking up the parents.
 */
#include "engine/ui/RectMask.h"

#include "engine/core/GameObject.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

// Everything below the mask draws again, clipped or no longer clipped.
void RedrawBelow(const GameObject& object) {
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const GameObject& child = object.GetChild(i);
        // A child without a RectTransform is still descended into, since objects below it may
        // draw.
        if (const RectTransform* rect = child.GetComponent<RectTransform>()) rect->MarkDrawDirty();
        RedrawBelow(child);
    }
}

}  // namespace

// The draw items note which masks lie above them.
RectMask::RectMask() {
    ui_detail::BumpStructure();
}
RectMask::~RectMask() {
    ui_detail::BumpStructure();
}

void RectMask::OnEnable() {
    RedrawBelow(gameObject());
}
void RectMask::OnDisable() {
    RedrawBelow(gameObject());
}

bool MaskedScreenRect(const RectTransform& rect, Rect& visible) {
    bool masked = false;
    for (const GameObject* o = rect.gameObject().parent(); o != nullptr; o = o->parent()) {
        const RectMask* mask = o->GetComponent<RectMask>();
        const RectTransform* maskRect = o->GetComponent<RectTransform>();
        if (mask == nullptr || maskRect == nullptr || !mask->isActiveAndEnabled()) continue;
        const Rect r = maskRect->screenRect();
        // The first mask found sets `visible` outright, so the caller need not initialise it; it
        // stays untouched when the result is false.
        visible = masked ? Intersection(visible, r) : r;
        masked = true;
    }
    return masked;
}

}  // namespace engine
