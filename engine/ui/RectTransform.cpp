#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/Screen.h"

namespace engine {

RectTransform::RectTransform() {
    ui_detail::BumpStructure();
}
RectTransform::~RectTransform() {
    ui_detail::BumpStructure();
}

// --- properties --------------------------------------------------------------------------

#define NINEFOLD_SET(field, value)      \
    do {                                \
        if ((field) == (value)) return; \
        (field) = (value);              \
        Changed();                      \
    } while (false)

void RectTransform::SetAnchorMin(Vec2 v) {
    NINEFOLD_SET(anchorMin_, v);
}
void RectTransform::SetAnchorMax(Vec2 v) {
    NINEFOLD_SET(anchorMax_, v);
}
void RectTransform::SetPivot(Vec2 v) {
    NINEFOLD_SET(pivot_, v);
}
void RectTransform::SetAnchoredPosition(Vec2 v) {
    NINEFOLD_SET(anchoredPosition_, v);
}
void RectTransform::SetSizeDelta(Vec2 v) {
    NINEFOLD_SET(sizeDelta_, v);
}
void RectTransform::SetLocalScale(Vec2 v) {
    NINEFOLD_SET(localScale_, v);
}
void RectTransform::SetLocalRotation(float degrees) {
    NINEFOLD_SET(localRotation_, degrees);
}

#undef NINEFOLD_SET

void RectTransform::SetAnchors(Vec2 min, Vec2 max) {
    if (anchorMin_ == min && anchorMax_ == max) return;
    anchorMin_ = min;
    anchorMax_ = max;
    Changed();
}

Vec2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Scale(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Scale(sizeDelta_, Vec2{1.0f, 1.0f} - pivot_);
}

// With the edges lo = offsetMin and hi = offsetMax: sizeDelta = hi - lo and
// anchoredPosition = lo + sizeDelta * pivot. Moving one edge keeps the other.
void RectTransform::SetOffsetMin(Vec2 v) {
    const Vec2 hi = offsetMax();
    const Vec2 size = hi - v;
    const Vec2 pos = v + Scale(size, pivot_);
    if (size == sizeDelta_ && pos == anchoredPosition_) return;
    sizeDelta_ = size;
    anchoredPosition_ = pos;
    Changed();
}

void RectTransform::SetOffsetMax(Vec2 v) {
    const Vec2 lo = offsetMin();
    const Vec2 size = v - lo;
    const Vec2 pos = lo + Scale(size, pivot_);
    if (size == sizeDelta_ && pos == anchoredPosition_) return;
    sizeDelta_ = size;
    anchoredPosition_ = pos;
    Changed();
}

Vec2 RectTransform::localPosition() const {
    Ensure();
    return localPosition_;
}

void RectTransform::SetLocalPosition(Vec2 v) {
    Ensure();
    // The anchor reference point does not depend on anchoredPosition, so shift by the
    // difference.
    SetAnchoredPosition(anchoredPosition_ + (v - localPosition_));
}

void RectTransform::SetSizeWithCurrentAnchors(int axis, float size) {
    Ensure();
    const RectTransform* parent = parentRect_.get();
    const Canvas* canvas = parentCanvas_.get();
    const float parentSize = parent   ? parent->rect_.size()[axis]
                             : canvas ? canvas->size()[axis]
                                      : 0.0f;
    Vec2 delta = sizeDelta_;
    delta[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Left || edge == Edge::Right) ? 0 : 1;
    const bool far = edge == Edge::Right || edge == Edge::Top;
    const float anchor = far ? 1.0f : 0.0f;
    const float position =
        far ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    Vec2 aMin = anchorMin_, aMax = anchorMax_, delta = sizeDelta_, pos = anchoredPosition_;
    aMin[axis] = aMax[axis] = anchor;
    delta[axis] = size;
    pos[axis] = position;
    if (aMin == anchorMin_ && aMax == anchorMax_ && delta == sizeDelta_ && pos == anchoredPosition_)
        return;
    anchorMin_ = aMin;
    anchorMax_ = aMax;
    sizeDelta_ = delta;
    anchoredPosition_ = pos;
    Changed();
}

void RectTransform::StretchToParent() {
    if (anchorMin_ == Vec2{0, 0} && anchorMax_ == Vec2{1, 1} && sizeDelta_ == Vec2{} &&
        anchoredPosition_ == Vec2{})
        return;
    anchorMin_ = {0.0f, 0.0f};
    anchorMax_ = {1.0f, 1.0f};
    sizeDelta_ = {};
    anchoredPosition_ = {};
    Changed();
}

void RectTransform::SetDriven(int axis, float anchor, float size, float position) {
    if (anchorMin_[axis] == anchor && anchorMax_[axis] == anchor && sizeDelta_[axis] == size &&
        anchoredPosition_[axis] == position)
        return;
    anchorMin_[axis] = anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    anchoredPosition_[axis] = position;
    dirty_ = true;  // the group that drives this already knows
}

// --- change tracking -------------------------------------------------------------------

void RectTransform::Changed() {
    dirty_ = true;
    NotifyParentLayout();
}

void RectTransform::NotifyParentLayout() {
    if (gameObject().parent() != linkedParent_ || linkedEpoch_ != ui_detail::StructureEpoch())
        Relink();
    if (LayoutGroup* group = parentGroup_.get()) group->SetDirty();
}

// Joining or leaving the set of a layout group's active children changes its layout.
void RectTransform::OnEnable() {
    NotifyParentLayout();
}
void RectTransform::OnDisable() {
    NotifyParentLayout();
}

void RectTransform::Relink() const {
    const GameObject* parent = gameObject().parent();
    RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    Canvas* parentCanvas = parent && !parentRect ? parent->GetComponent<Canvas>() : nullptr;
    Canvas* ownCanvas = gameObject().GetComponent<Canvas>();
    LayoutGroup* group = parent ? parent->GetComponent<LayoutGroup>() : nullptr;
    if (parentRect != parentRect_.get() || parentCanvas != parentCanvas_.get() ||
        ownCanvas != ownCanvas_.get() || parent != linkedParent_)
        dirty_ = true;
    parentRect_ = MakeRef(parentRect);
    parentCanvas_ = MakeRef(parentCanvas);
    ownCanvas_ = MakeRef(ownCanvas);
    parentGroup_ = MakeRef(group);
    linkedParent_ = parent;
    linkedEpoch_ = ui_detail::StructureEpoch();
}

void RectTransform::Ensure() const {
    if (gameObject().parent() != linkedParent_ || linkedEpoch_ != ui_detail::StructureEpoch())
        Relink();

    Canvas* own = ownCanvas_.get();
    const bool driven = own != nullptr && own->isRootCanvas();
    std::uint64_t parentStamp = 0;
    Rect parentRect{};
    Affine2 parentWorld{};
    if (driven) {
        own->Ensure();
        parentStamp = own->stamp_;
    } else if (RectTransform* parent = parentRect_.get()) {
        // The parent's group may move this object; it only sets fields and marks us dirty.
        if (LayoutGroup* group = parentGroup_.get(); group && group->isActiveAndEnabled())
            group->EnsureLayout();
        parent->Ensure();
        parentStamp = parent->stamp_;
        parentRect = parent->rect_;
        parentWorld = parent->world_;
    } else if (Canvas* canvas = parentCanvas_.get()) {
        const Canvas* root = canvas->rootCanvas();
        root->Ensure();
        parentStamp = root->stamp_;
        parentRect = root->rect();
    }
    if (!dirty_ && parentStamp == parentStamp_ && driven == driven_) return;

    if (driven) {
        rootCanvas_ = MakeRef(own);
    } else if (RectTransform* parent = parentRect_.get()) {
        rootCanvas_ = parent->rootCanvas_;
    } else if (Canvas* canvas = parentCanvas_.get()) {
        rootCanvas_ = MakeRef(canvas->rootCanvas());
    } else {
        rootCanvas_ = {};
    }
    Recompute(driven ? own->rect() : parentRect, parentWorld, driven);
    driven_ = driven;
    parentStamp_ = parentStamp;
    stamp_ = ui_detail::NextStamp();
    dirty_ = false;
}

void RectTransform::Recompute(const Rect& parentRect, const Affine2& parentWorld,
                              bool driven) const {
    if (driven) {
        // A root canvas's object covers the canvas exactly, whatever its own settings.
        const Vec2 size = parentRect.size();
        localPosition_ = Scale(size, pivot_);
        rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
        world_ = Affine2::Translation(localPosition_);
        return;
    }
    const Vec2 parentSize = parentRect.size();
    const Vec2 size = Scale(anchorMax_ - anchorMin_, parentSize) + sizeDelta_;
    const Vec2 reference =
        parentRect.min() + Scale(parentSize, Lerp(anchorMin_, anchorMax_, pivot_));
    localPosition_ = reference + anchoredPosition_;
    rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
    world_ = parentWorld * Affine2::Trs(localPosition_, localRotation_, localScale_);
}

// --- queries ---------------------------------------------------------------------------

Rect RectTransform::rect() const {
    Ensure();
    return rect_;
}

const Affine2& RectTransform::localToWorld() const {
    Ensure();
    return world_;
}

Vec2 RectTransform::TransformPoint(Vec2 local) const {
    return localToWorld().Apply(local);
}

bool RectTransform::InverseTransformPoint(Vec2 world, Vec2& local) const {
    Affine2 inverse;
    if (!localToWorld().Invert(inverse)) return false;
    local = inverse.Apply(world);
    return true;
}

Corners RectTransform::worldCorners() const {
    Ensure();
    return {world_.Apply(rect_.min()), world_.Apply({rect_.x, rect_.yMax()}),
            world_.Apply(rect_.max()), world_.Apply({rect_.xMax(), rect_.y})};
}

Rect RectTransform::worldRect() const {
    return BoundsOf(worldCorners());
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    Vec2 local;
    return InverseTransformPoint(world, local) && rect_.Contains(local);
}

Canvas* RectTransform::canvas() const {
    Ensure();
    return rootCanvas_.get();
}

RectTransform* RectTransform::parentRect() const {
    if (gameObject().parent() != linkedParent_ || linkedEpoch_ != ui_detail::StructureEpoch())
        Relink();
    return parentRect_.get();
}

Corners RectTransform::screenCorners() const {
    Corners corners = worldCorners();
    if (const Canvas* c = rootCanvas_.get()) {
        for (Vec2& p : corners) p = c->CanvasToScreen(p);
    } else {
        const float h = static_cast<float>(Screen::Current().height);
        for (Vec2& p : corners) p = {p.x, h - p.y};
    }
    return corners;
}

Rect RectTransform::screenRect() const {
    return BoundsOf(screenCorners());
}

std::uint64_t RectTransform::layoutStamp() const {
    Ensure();
    return stamp_;
}

}  // namespace engine
