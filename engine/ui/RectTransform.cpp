/*
 * Turns anchors, pivot, offsets, rotation and scale into a rectangle and a world transform,
 * computed when asked for and then cached. Setters store fields, mark this object and the rects
 * below it dirty, and tell the parent's layout group. Queries go through Ensure, which refreshes
 * links, lets that group place the object, updates the parent and recomputes if something changed.
 * Code reading rect_, world_ or localPosition_ directly needs Ensure to have run first. Canvas
 * group values are cached separately, with their own flag and epoch, by EnsureGroups.
 */
#include "engine/ui/RectTransform.h"

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBatch.h"

namespace engine {

RectTransform::RectTransform() {
    ui_detail::BumpStructure();
}
RectTransform::~RectTransform() {
    ui_detail::BumpStructure();
    if (batch_ != nullptr) batch_->Forget(item_);
}

// --- properties --------------------------------------------------------------------------

#define NINEFOLD_SET(field, value)      \
    do {                                \
        if ((field) == (value)) return; \
        (field) = (value);              \
        Changed();                      \
    } while (false)

// The macro returns from the setter itself when the value is equal, so a repeated write dirties
// nothing and leaves the parent's layout group alone.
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

// With anchoredPosition 30, sizeDelta 40 and pivot 0.5 the offsets are 10 and 50.
Vec2 RectTransform::offsetMin() const {
    return anchoredPosition_ - Scale(sizeDelta_, pivot_);
}

Vec2 RectTransform::offsetMax() const {
    return anchoredPosition_ + Scale(sizeDelta_, Vec2{1.0f, 1.0f} - pivot_);
}

// With the edges lo = offsetMin and hi = offsetMax: sizeDelta = hi - lo and
// anchoredPosition = lo + sizeDelta * pivot. Moving one edge keeps the other.
void RectTransform::SetOffsetMin(Vec2 v) {
    // The far edge is read before the fields change. Moving the low edge from 10 to 20 with the
    // high edge at 50 and pivot 0.5 gives size 30 and position 35.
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
    // Both localPosition_ and an anchoredPosition_ set by a layout group must be current before
    // the difference is taken.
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
    // The anchors already supply part of the size: for 150 in a parent of 200 with anchors 0 to
    // 0.5, the delta is 50. With neither a parent rect nor a parent canvas the delta is the size
    // itself.
    delta[axis] = size - parentSize * (anchorMax_[axis] - anchorMin_[axis]);
    SetSizeDelta(delta);
}

void RectTransform::SetInsetAndSizeFromParentEdge(Edge edge, float inset, float size) {
    const int axis = (edge == Edge::Left || edge == Edge::Right) ? 0 : 1;
    // Right and Top lie at anchor 1, where an inset runs in the negative direction: inset 10, size
    // 40 and pivot 0.5 give position -30.
    const bool far = edge == Edge::Right || edge == Edge::Top;
    const float anchor = far ? 1.0f : 0.0f;
    const float position =
        far ? -inset - size * (1.0f - pivot_[axis]) : inset + size * pivot_[axis];
    // Working on copies leaves the other axis as it was and lets one comparison decide whether
    // anything changes.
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
    // A layout pass that puts the child where it already is dirties nothing, so its cached
    // geometry and that of its descendants stays valid.
    if (anchorMin_[axis] == anchor && anchorMax_[axis] == anchor && sizeDelta_[axis] == size &&
        anchoredPosition_[axis] == position)
        return;
    anchorMin_[axis] = anchorMax_[axis] = anchor;
    sizeDelta_[axis] = size;
    anchoredPosition_[axis] = position;
    MarkGeometryDirty();  // the group that drives this already knows
}

// --- change tracking -------------------------------------------------------------------

void RectTransform::Changed() {
    MarkGeometryDirty();
    NotifyParentLayout();
}

// Pushed down: what is below a dirty object is dirty too, so the walk stops at the first
// object already marked, and a clean object's geometry is valid without looking up.
void RectTransform::MarkGeometryDirty() {
    if (dirty_) return;
    dirty_ = true;
    MarkDrawDirty();
    const GameObject& object = gameObject();
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        // Only direct children with a RectTransform are followed, because Relink takes geometry
        // from the immediate parent alone.
        if (RectTransform* child = object.GetChild(i).GetComponent<RectTransform>())
            child->MarkGeometryDirty();
    }
}

void RectTransform::MarkGroupsDirty() {
    // A flag apart from dirty_ means a change of alpha or interactability does not force geometry
    // to be recomputed.
    if (groupsDirty_) return;
    groupsDirty_ = true;
    MarkDrawDirty();
    const GameObject& object = gameObject();
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        if (RectTransform* child = object.GetChild(i).GetComponent<RectTransform>())
            child->MarkGroupsDirty();
    }
}

void RectTransform::MarkDrawDirty() const {
    if (batch_ != nullptr) batch_->Touch(item_);
}

bool RectTransform::LinksCurrent() const {
    // The parent comparison notices a move even if the epoch has not changed yet; the epoch
    // notices components added to or removed from the same objects.
    return gameObject().parent() == linkedParent_ && linkedEpoch_ == ui_detail::StructureEpoch();
}

void RectTransform::NotifyParentLayout() {
    // Stale links could still name the former parent's group, which would then be dirtied instead
    // of the present one.
    if (!LinksCurrent()) Relink();
    if (LayoutGroup* group = parentGroup_.get()) group->SetDirty();
}

// Joining or leaving the set of a layout group's active children changes its layout; being
// shown or hidden changes what is drawn, and groups may have changed meanwhile.
void RectTransform::OnEnable() {
    NotifyParentLayout();
    MarkGroupsDirty();
    // Needed on its own because MarkGroupsDirty returns early when the groups were already dirty.
    MarkDrawDirty();
}
void RectTransform::OnDisable() {
    NotifyParentLayout();
    MarkDrawDirty();
}

void RectTransform::OnTransformParentChanged() {
    // Descendants cache a root canvas and group values that depend on this chain, so the shared
    // epoch moves and makes them check again too.
    ui_detail::BumpStructure();
}

void RectTransform::Relink() const {
    const GameObject* parent = gameObject().parent();
    RectTransform* parentRect = parent ? parent->GetComponent<RectTransform>() : nullptr;
    // A canvas on the parent matters here only if that parent has no rect; otherwise its effect
    // arrives through the parent's own geometry.
    Canvas* parentCanvas = parent && !parentRect ? parent->GetComponent<Canvas>() : nullptr;
    Canvas* ownCanvas = gameObject().GetComponent<Canvas>();
    LayoutGroup* group = parent ? parent->GetComponent<LayoutGroup>() : nullptr;
    ownGroup_ = MakeRef(gameObject().GetComponent<CanvasGroup>());
    // Compared before the refs are replaced below. A different layout group alone does not dirty
    // the geometry, since a group marks its children when it places them.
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
    const std::uint64_t epoch = ui_detail::StructureEpoch();
    // Dirtiness is pushed down from above, so a clean object that has seen the current epoch can
    // answer without looking at its parents.
    if (!dirty_ && seenEpoch_ == epoch) return;
    if (!LinksCurrent()) Relink();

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
        // Comes after the group's layout, which may have resized the parent through a
        // ContentSizeFitter; a stamp taken earlier would belong to the old size.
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
    // Stored before the early return, so a structure change that does not affect this object costs
    // it a single check.
    seenEpoch_ = epoch;
    // dirty_ is tested again because relinking or the group's layout may have set it since the
    // first test. A differing stamp means the parent was recomputed, and a differing `driven` that
    // this object's canvas became or ceased to be a root.
    if (!dirty_ && parentStamp == parentStamp_ && driven == driven_) return;

    if (driven) {
        rootCanvas_ = MakeRef(own);
    } else if (RectTransform* parent = parentRect_.get()) {
        // The parent has just been through Ensure, so its root canvas is current and can be
        // copied.
        rootCanvas_ = parent->rootCanvas_;
    } else if (Canvas* canvas = parentCanvas_.get()) {
        rootCanvas_ = MakeRef(canvas->rootCanvas());
    } else {
        rootCanvas_ = {};
    }
    Recompute(driven ? own->rect() : parentRect, parentWorld, driven);
    driven_ = driven;
    parentStamp_ = parentStamp;
    // A new stamp is taken even if the numbers come out the same, so dependants holding the old
    // one recompute.
    stamp_ = ui_detail::NextStamp();
    dirty_ = false;
}

void RectTransform::Recompute(const Rect& parentRect, const Affine2& parentWorld,
                              bool driven) const {
    if (driven) {
        // A root canvas's object covers the canvas exactly, whatever its own settings.
        const Vec2 size = parentRect.size();
        // Puts the lower-left corner at the world origin: at 800 by 600 with pivot 0.5 the
        // position is (400, 300) and the rect starts at (-400, -300).
        localPosition_ = Scale(size, pivot_);
        rect_ = {-pivot_.x * size.x, -pivot_.y * size.y, size.x, size.y};
        world_ = Affine2::Translation(localPosition_);
        return;
    }
    const Vec2 parentSize = parentRect.size();
    const Vec2 size = Scale(anchorMax_ - anchorMin_, parentSize) + sizeDelta_;
    // A rect is expressed relative to its own pivot, so the parent's min is usually not zero. On
    // one axis, a parent from -100 to 100, anchors 0 to 1, pivot 0.5, sizeDelta -20 and
    // anchoredPosition 5 give size 180, reference 0, local position 5 and a rect from -90 to 90.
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

// The reference is to the cached transform, which a later recomputation overwrites; copy it to
// keep the present value.
const Affine2& RectTransform::localToWorld() const {
    Ensure();
    return world_;
}

Vec2 RectTransform::TransformPoint(Vec2 local) const {
    return localToWorld().Apply(local);
}

bool RectTransform::InverseTransformPoint(Vec2 world, Vec2& local) const {
    Affine2 inverse;
    // A transform that cannot be inverted, such as one with a zero scale, gives false and leaves
    // `local` as it was.
    if (!localToWorld().Invert(inverse)) return false;
    local = inverse.Apply(world);
    return true;
}

Corners RectTransform::worldCorners() const {
    Ensure();
    // Corner order is lower-left, upper-left, upper-right, lower-right in the object's own space,
    // before rotation.
    return {world_.Apply(rect_.min()), world_.Apply({rect_.x, rect_.yMax()}),
            world_.Apply(rect_.max()), world_.Apply({rect_.xMax(), rect_.y})};
}

Rect RectTransform::worldRect() const {
    // For a rotated object this is the enclosing box: a 10 by 10 square turned 45 degrees gives
    // about 14.1 by 14.1.
    return BoundsOf(worldCorners());
}

bool RectTransform::ContainsWorldPoint(Vec2 world) const {
    Vec2 local;
    // The order matters: InverseTransformPoint runs Ensure, which makes rect_ current for the test
    // after it.
    return InverseTransformPoint(world, local) && rect_.Contains(local);
}

Canvas* RectTransform::canvas() const {
    Ensure();
    return rootCanvas_.get();
}

RectTransform* RectTransform::parentRect() const {
    // Refreshes only the links, so asking for the parent neither computes geometry nor starts a
    // layout.
    if (!LinksCurrent()) Relink();
    return parentRect_.get();
}

Corners RectTransform::screenCorners() const {
    Corners corners = worldCorners();
    // worldCorners has already run Ensure, so rootCanvas_ can be read directly.
    if (const Canvas* c = rootCanvas_.get()) {
        for (Vec2& p : corners) p = c->CanvasToScreen(p);
    } else {
        const float h = static_cast<float>(Screen::Current().height);
        // Without a canvas world units count as pixels and only y is flipped: at height 600, y 100
        // becomes 500.
        for (Vec2& p : corners) p = {p.x, h - p.y};
    }
    return corners;
}

Rect RectTransform::screenRect() const {
    return BoundsOf(screenCorners());
}

std::uint64_t RectTransform::layoutStamp() const {
    // LayoutGroup::EnsureLayout compares this number to detect a changed rect, so it has to
    // describe up-to-date geometry.
    Ensure();
    return stamp_;
}

// --- canvas groups -----------------------------------------------------------------------

void RectTransform::EnsureGroups() const {
    const std::uint64_t epoch = ui_detail::StructureEpoch();
    if (!groupsDirty_ && groupsEpoch_ == epoch) return;
    if (!LinksCurrent()) Relink();
    GroupValues values;
    bool chainEnds = false;
    // A disabled group counts as none, leaving the default values to be combined with those from
    // above.
    if (const CanvasGroup* group = ownGroup_.get(); group != nullptr && group->enabled()) {
        values = {group->alpha(), group->interactable(), group->blocksRaycasts()};
        chainEnds = group->ignoreParentGroups();
    }
    if (!chainEnds) {
        GroupValues above;
        if (const RectTransform* parent = parentRect_.get()) {
            // The recursion stops at the first ancestor whose values are current, then each level
            // below combines its own.
            parent->EnsureGroups();
            above = {parent->alpha_, parent->interactable_, parent->blocksRaycasts_};
        } else if (const GameObject* parentObject = gameObject().parent()) {
            // A parent without a RectTransform has no cached values to reuse, so they are worked
            // out from the object.
            above = EffectiveGroupValues(*parentObject);
        }
        values = Combine(above, values);
    }
    alpha_ = values.alpha;
    interactable_ = values.interactable;
    blocksRaycasts_ = values.blocksRaycasts;
    // No stamp is needed here: changes reach this object through groupsDirty_ or the epoch.
    groupsEpoch_ = epoch;
    groupsDirty_ = false;
}

float RectTransform::effectiveAlpha() const {
    EnsureGroups();
    return alpha_;
}
bool RectTransform::effectiveInteractable() const {
    EnsureGroups();
    return interactable_;
}
bool RectTransform::effectiveBlocksRaycasts() const {
    EnsureGroups();
    return blocksRaycasts_;
}

}  // namespace engine
