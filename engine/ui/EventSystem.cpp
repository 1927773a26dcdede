/*
 * Turns pointer and wheel events into calls on UI handlers. A press looks up its handlers once,
 * from the topmost object hit up through its parents, and stores them under the pointer's id.
 * Later moves and the release go to those stored handlers, wherever the pointer is by then.
 * Handlers may destroy components, so each stored reference is resolved again just before it is
 * used. Wheel events come after all pointer events and keep no state.
 */
#include "engine/ui/EventSystem.h"

#include <cmath>
#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBatch.h"

namespace engine {
namespace {

template <class T>
Ref<Behaviour> RefOf(T* handler) {
    return MakeRef(dynamic_cast<Behaviour*>(handler));
}

// Gives null both when the reference is empty and when the behaviour does not implement T, so
// callers need a single test.
template <class T>
T* As(const Ref<Behaviour>& ref) {
    return dynamic_cast<T*>(ref.get());
}

}  // namespace

// Walks the retained draw order from the top, with each item's graphics and canvas groups
// values already at hand.
GameObject* EventSystem::RaycastTop(const World& world, Vec2 screenPoint) {
    const std::vector<UiRunRef> runs = OrderedRuns(world, /*redraw=*/false);
    for (auto r = runs.rbegin(); r != runs.rend(); ++r) {
        const UiBatch& batch = *r->batch;
        const std::vector<std::uint32_t>& order = r->run->items;
        for (auto i = order.rbegin(); i != order.rend(); ++i) {
            const UiBatch::Item& item = batch.item(*i);
            if (item.graphicCount == 0 || !batch.Shown(item)) continue;
            const Graphic* const* graphics = batch.graphicsOf(item);
            bool catches = false;
            // One enabled raycast target is enough for the whole item to catch, so the search
            // stops at the first.
            for (std::uint32_t g = 0; g < item.graphicCount && !catches; ++g) {
                catches = graphics[g]->isActiveAndEnabled() && graphics[g]->raycastTarget();
            }
            const RectTransform& rt = *item.rect;
            if (!catches || !rt.effectiveBlocksRaycasts()) continue;
            // The clip is compared in screen pixels, before the point is converted to canvas units
            // for the rectangle test. An item without a clip skips this check.
            if (Rect clip; batch.ClipOf(item, clip) && !clip.Contains(screenPoint)) continue;
            const Canvas* canvas = rt.canvas();
            const Vec2 at = canvas != nullptr ? canvas->ScreenToCanvas(screenPoint) : screenPoint;
            if (rt.ContainsWorldPoint(at)) return &rt.gameObject();
        }
    }
    return nullptr;
}

float EventSystem::DragThresholdPixels() {
    constexpr float kInches = 0.05f;
    const float dpi = Screen::Current().dpi;
    // At 160 dpi this is 8 pixels and at 320 dpi it is 16. The fallback therefore equals the
    // distance on a 160 dpi screen.
    return dpi > 0.0f ? dpi * kInches : 8.0f;
}

// A drag with a threshold starts once the pointer is far enough from where it went down; it
// then owns the press, so what was pressed is released now and gets no click.
void EventSystem::Move(Press& press) {
    auto* drag = As<IDragHandler>(press.drag);
    if (drag == nullptr) return;
    // Drag handlers without a threshold skip this block and get OnDrag from the first move. Their
    // dragging flag is not set here, so the press keeps its click.
    if (press.thresholded && !press.data.dragging) {
        const Vec2 moved = press.data.position - press.data.pressPosition;
        // The distance is taken from the press position, not the last event, so slow movement adds
        // up. With an 8 pixel threshold, a press moved by (4, 3) is 5 away and waits; moved by (6,
        // 8) it is 10 away and starts.
        if (std::hypot(moved.x, moved.y) < DragThresholdPixels()) return;
        press.data.dragging = true;
        press.click = {};
        press.data.pointerPress = &press.drag->gameObject();
        // When one component handles both drag and release, it keeps its OnPointerUp until the
        // pointer really goes up.
        if (press.up && press.up.get() != press.drag.get()) {
            const Ref<Behaviour> released = press.up;
            // Cleared before the call, so the real release cannot deliver a second OnPointerUp.
            press.up = {};
            if (auto* up = As<IPointerUpHandler>(released)) up->OnPointerUp(press.data);
        }
        if (auto* begin = As<IBeginDragHandler>(press.drag)) begin->OnBeginDrag(press.data);
        drag = As<IDragHandler>(press.drag);  // the handlers above may have gone
        if (drag == nullptr) return;
    }
    // The move that crosses the threshold gets OnBeginDrag and then OnDrag with the same data.
    drag->OnDrag(press.data);
}

void EventSystem::Scroll(World& world, Vec2 position, Vec2 delta) {
    GameObject* hit = RaycastTop(world, position);
    auto* handler = FindHandler<IScrollHandler>(hit);
    if (handler == nullptr) return;
    PointerEventData data;
    data.position = position;
    data.pressPosition = position;
    data.scrollDelta = delta;
    data.pointerCurrent = hit;
    handler->OnScroll(data);
}

void EventSystem::Process(World& world) {
    for (const PointerEvent& event : Input::pointerEvents()) {
        GameObject* hit = RaycastTop(world, event.position);
        if (event.type == PointerEvent::Type::Down) {
            Press press;
            press.data.position = event.position;
            press.data.pressPosition = event.position;
            press.data.pointerId = event.pointerId;
            press.data.pointerCurrent = hit;
            // The four searches are independent: a click may belong to a button while the drag
            // belongs to an ancestor further up.
            press.down = RefOf(FindHandler<IPointerDownHandler>(hit));
            press.up = RefOf(FindHandler<IPointerUpHandler>(hit));
            press.click = RefOf(FindHandler<IPointerClickHandler>(hit));
            press.drag = RefOf(FindHandler<IDragHandler>(hit));
            press.thresholded = As<IBeginDragHandler>(press.drag) != nullptr;
            // The click handler's object counts as the pressed one; the down handler's is used
            // only when nothing takes clicks.
            Behaviour* taker = press.click ? press.click.get() : press.down.get();
            press.data.pointerPress = taker != nullptr ? &taker->gameObject() : nullptr;
            // Stored before any handler runs. The handlers below get the local copy, which stays
            // valid even if one of them calls Reset.
            presses_[event.pointerId] = press;
            if (auto* init = As<IInitializePotentialDragHandler>(press.drag)) {
                init->OnInitializePotentialDrag(press.data);
            }
            if (auto* down = As<IPointerDownHandler>(press.down)) down->OnPointerDown(press.data);
            continue;
        }
        auto found = presses_.find(event.pointerId);
        if (found == presses_.end()) continue;  // a move or release without a press on us
        Press& press = found->second;
        // Must come before the position is overwritten. The delta is per event, not per frame:
        // from (10, 10) to (14, 13) it is (4, 3).
        press.data.delta = event.position - press.data.position;
        press.data.position = event.position;
        press.data.pointerCurrent = hit;
        if (event.type == PointerEvent::Type::Move) {
            Move(press);
            continue;
        }
        const Press ended = press;  // handlers may start new presses
        presses_.erase(found);
        if (ended.data.dragging) {
            if (auto* end = As<IEndDragHandler>(ended.drag)) end->OnEndDrag(ended.data);
        }
        if (auto* up = As<IPointerUpHandler>(ended.up)) up->OnPointerUp(ended.data);
        auto* click = As<IPointerClickHandler>(ended.click);
        // The release must lead to the same click handler as the press. The search climbs parents,
        // so letting go over another child of the same button still clicks. The null test matters
        // because two missing handlers would compare equal.
        if (click != nullptr && FindHandler<IPointerClickHandler>(hit) == click) {
            click->OnPointerClick(ended.data);
        }
    }
    for (const WheelEvent& wheel : Input::wheelEvents()) Scroll(world, wheel.position, wheel.delta);
}

// Drops presses without calling their handlers. Later moves and releases of those pointers are
// ignored until they go down again.
void EventSystem::Reset() {
    presses_.clear();
}

}  // namespace engine
