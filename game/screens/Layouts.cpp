/*
 * Recomputes sizes and positions from the parent's rect every frame, so a resized parent is
 * followed without any event. References left unset in the scene are filled once, in Awake or
 * Start, and each later pass reads them and does nothing when one it cannot do without is missing.
 * Hint sets the cell size of a grid, WidthLayout a width and sometimes x, PositionLayout the
 * position alone.
 */
#include "game/screens/Layouts.h"

#include <algorithm>

#include "engine/core/GameObject.h"

namespace game {
namespace {

engine::Ref<engine::RectTransform> OwnRect(const engine::Behaviour& b) {
    return engine::MakeRef(b.GetComponent<engine::RectTransform>());
}

engine::Ref<engine::RectTransform> ParentRect(const engine::Behaviour& b) {
    const engine::RectTransform* own = b.GetComponent<engine::RectTransform>();
    return engine::MakeRef(own != nullptr ? own->parentRect() : nullptr);
}

}  // namespace

// ---- Hint --------------------------------------------------------------------------------

void Hint::Awake() {
    if (!rt) rt = OwnRect(*this);
    if (!parentRt) parentRt = ParentRect(*this);
    if (!gridLayout) gridLayout = engine::MakeRef(GetComponent<engine::GridLayoutGroup>());
}

void Hint::Update() {
    engine::RectTransform* cell = parentRt.get();
    engine::GridLayoutGroup* grid = gridLayout.get();
    if (cell == nullptr || grid == nullptr) return;
    // A cell 90 units wide gives notes of 30 by 30; the cell's height plays no part.
    const float side = cell->rect().width / 3.0f;
    grid->SetCellSize({side, side});
}

// ---- WidthLayout -------------------------------------------------------------------------

void WidthLayout::Awake() {
    if (!rt) rt = OwnRect(*this);
    if (!parentRt) parentRt = ParentRect(*this);
}

void WidthLayout::Apply() {
    engine::RectTransform* self = rt.get();
    if (self == nullptr) return;
    const engine::RectTransform* parent = parentRt.get();
    // With padding off, the element's own width is the starting point, so the cap can shrink it
    // but nothing here widens it.
    float w = self->rect().width;
    // A parent 800 wide with padding 20 gives 760; a maximum of 600 then cuts that to 600.
    if (padding && parent != nullptr) w = parent->rect().width - 2.0f * paddingValue;
    if (maxWidth && w > maxWidthValue) w = maxWidthValue;
    self->SetSizeWithCurrentAnchors(0, w);
    // Elements with another pivot keep their x and just change width.
    if (self->pivot().x == 0.0f) {
        // A left-pivoted element is centred in its parent: its left edge at -w / 2 from the
        // parent's centre (local positions are relative to the parent's pivot).
        const float centre = parent != nullptr ? parent->rect().center().x : 0.0f;
        self->SetLocalPosition({centre - w / 2.0f, self->localPosition().y});
    }
}

// ---- PositionLayout ----------------------------------------------------------------------

void PositionLayout::Start() {
    if (!parentRt) parentRt = ParentRect(*this);
}

void PositionLayout::Apply() {
    engine::RectTransform* self = GetComponent<engine::RectTransform>();
    const engine::RectTransform* parent = parentRt.get();
    if (self == nullptr || parent == nullptr) return;
    const engine::Rect area = parent->rect();
    const engine::Vec2 centre = area.center();
    const float W = area.width;
    const float Hp = area.height;
    const engine::Vec2 local = self->localPosition();
    // Work relative to the parent's centre; the centre is added back at the end, so an axis with
    // no switch on keeps its position.
    float x = local.x - centre.x;
    float y = local.y - centre.y;

    // In a parent 400 wide, a left padding of 30 gives x = 30 - 200 = -170. It is the element's
    // pivot that lands there, not its edge.
    if (paddingLeft) x = paddingLeftValue - W / 2.0f;
    if (paddingRight) x = W / 2.0f - paddingRightValue;  // the right edge wins
    if (paddingTop) y = Hp / 2.0f - paddingTopValue;
    if (paddingBottom) y = paddingBottomValue - Hp / 2.0f;  // the bottom wins

    // The limits are offsets from the parent's centre and run after the paddings, so they override
    // them. If a minimum exceeds its maximum, the maximum wins because it is applied last.
    if (minLeft) x = std::max(x, minLeftValue);
    if (maxRight) x = std::min(x, maxRightValue);
    if (minBottom) y = std::max(y, minBottomValue);
    if (maxTop) y = std::min(y, maxTopValue);

    self->SetLocalPosition({x + centre.x, y + centre.y});
}

}  // namespace game
