/*
 * Places a group's children on demand rather than at each change. Setters and structural changes
 * raise dirty_; EnsureLayout, reached from a child's geometry query, checks that flag together
 * with the rect's stamp and the child count it last saw, and calls the subclass's Arrange only
 * when one of them differs. Arrange gets its arithmetic from StartOffset and CurrentSize and
 * writes results through Place. arranging_ is held for the whole pass, so queries and changes
 * caused by the pass cannot start another one.
 */
#include "engine/ui/LayoutGroup.h"

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectTransform.h"

namespace engine {

LayoutGroup::LayoutGroup() {
    ui_detail::BumpStructure();
}
LayoutGroup::~LayoutGroup() {
    ui_detail::BumpStructure();
}

void LayoutGroup::SetPadding(Padding padding) {
    const Padding& p = padding_;
    if (p.left == padding.left && p.right == padding.right && p.top == padding.top &&
        p.bottom == padding.bottom)
        return;
    padding_ = padding;
    SetDirty();
}

void LayoutGroup::SetChildAlignment(TextAnchor alignment) {
    SetField(childAlignment_, alignment);
}

// The children's geometry is pushed dirty too: their next query lays the group out again.
// What this group needs may have changed with them, which matters to a group above that
// sizes its children.
void LayoutGroup::SetDirty() {
    // Changes reported during this group's own pass are dropped, since that pass ends by clearing
    // dirty_ itself.
    if (arranging_) return;
    dirty_ = true;
    const GameObject& object = gameObject();
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        if (RectTransform* child = object.GetChild(i).GetComponent<RectTransform>())
            child->MarkGeometryDirty();
    }
    if (const GameObject* parent = object.parent()) {
        LayoutGroup* above = parent->GetComponent<LayoutGroup>();
        // The climb ends at the first parent that has no group or whose group ignores child sizes.
        if (above != nullptr && above->UsesChildSizes()) above->SetDirty();
    }
}

void LayoutGroup::OnEnable() {
    SetDirty();
}

std::vector<RectTransform*> LayoutGroup::LayoutChildren() const {
    std::vector<RectTransform*> children;
    const GameObject& object = gameObject();
    children.reserve(object.childCount());
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        const GameObject& child = object.GetChild(i);
        if (!child.activeSelf() || child.isPendingDestroy()) continue;
        RectTransform* rt = child.GetComponent<RectTransform>();
        if (rt == nullptr || IgnoresLayout(*rt)) continue;
        children.push_back(rt);
    }
    return children;
}

void LayoutGroup::EnsureLayout() {
    // Reading a child's geometry inside Arrange leads back here through RectTransform::Ensure;
    // returning at once lets that query use the fields set so far.
    if (arranging_ || !isActiveAndEnabled()) return;
    if (linkedEpoch_ != ui_detail::StructureEpoch()) {
        self_ = MakeRef(gameObject().GetComponent<RectTransform>());
        fitter_ = MakeRef(gameObject().GetComponent<ContentSizeFitter>());
        linkedEpoch_ = ui_detail::StructureEpoch();
    }
    // Without a rect the group stays dirty, so a later call tries again; a new RectTransform moves
    // the epoch and is then found.
    RectTransform* self = self_.get();
    if (self == nullptr) {
        if (!reportedMissingRect_) {
            LogError("LayoutGroup on '" + gameObject().name() +
                     "' has no RectTransform to lay out in; its children stay where they are");
            reportedMissingRect_ = true;
        }
        return;
    }
    // Asking for the stamp brings the group's own rect up to date first, including any layout
    // above it.
    const std::uint64_t stamp = self->layoutStamp();
    const std::size_t childCount = gameObject().childCount();
    if (!dirty_ && stamp == seenStamp_ && childCount == seenChildCount_) return;
    arranging_ = true;
    const std::vector<RectTransform*> children = LayoutChildren();
    Arrange(self->rect(), children);
    // Fitted to what the arranged children need (a wrapping label's lines depend on the
    // width it was just given), then arranged again in the new size.
    if (ContentSizeFitter* fitter = fitter_.get(); fitter != nullptr && fitter->enabled()) {
        if (fitter->Fit(*self)) Arrange(self->rect(), children);
    }
    arranging_ = false;
    dirty_ = false;
    // Read again because Fit may have resized the object. Keeping the earlier stamp would make the
    // next query arrange everything once more.
    seenStamp_ = self->layoutStamp();
    seenChildCount_ = childCount;
}

// A 200 wide rect with padding 10 on both sides and 80 required has a surplus of 100; at fraction
// 0.5 the content starts at 10 + 50 = 60. A negative surplus moves the start before the padding
// unless the fraction is 0.
float LayoutGroup::StartOffset(const Rect& rect, int axis, float required) const {
    const float padded = required + (axis == 0 ? padding_.horizontal() : padding_.vertical());
    const float surplus = rect.size()[axis] - padded;
    const float fraction = AlignmentFraction(childAlignment_)[axis];
    return (axis == 0 ? padding_.left : padding_.top) + surplus * fraction;
}

// Positions count down from the top while y grows upward, hence the negated vertical form. With
// pos 10, size 40 and pivot 0.5 the anchored position is 30 on axis 0 and -30 on axis 1.
void LayoutGroup::Place(RectTransform& child, int axis, float pos, float size) {
    const float pivot = child.pivot()[axis];
    if (axis == 0) {
        child.SetDriven(0, 0.0f, size, pos + size * pivot);
    } else {
        child.SetDriven(1, 1.0f, size, -pos - size * (1.0f - pivot));
    }
}

float LayoutGroup::CurrentSize(const RectTransform& child, int axis, Vec2 parentSize) {
    return (child.anchorMax()[axis] - child.anchorMin()[axis]) * parentSize[axis] +
           child.sizeDelta()[axis];
}

}  // namespace engine
