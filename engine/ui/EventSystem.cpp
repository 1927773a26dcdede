#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatch.h"

namespace engine {
namespace {

template <class T>
Ref<Behaviour> RefOf(T* handler) {
    return MakeRef(dynamic_cast<Behaviour*>(handler));
}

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
            for (std::uint32_t g = 0; g < item.graphicCount && !catches; ++g) {
                catches = graphics[g]->isActiveAndEnabled() && graphics[g]->raycastTarget();
            }
            const RectTransform& rt = *item.rect;
            if (!catches || !rt.effectiveBlocksRaycasts()) continue;
            const Canvas* canvas = rt.canvas();
            const Vec2 at = canvas != nullptr ? canvas->ScreenToCanvas(screenPoint) : screenPoint;
            if (rt.ContainsWorldPoint(at)) return &rt.gameObject();
        }
    }
    return nullptr;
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
            press.down = RefOf(FindHandler<IPointerDownHandler>(hit));
            press.up = RefOf(FindHandler<IPointerUpHandler>(hit));
            press.click = RefOf(FindHandler<IPointerClickHandler>(hit));
            press.drag = RefOf(FindHandler<IDragHandler>(hit));
            Behaviour* taker = press.click ? press.click.get() : press.down.get();
            press.data.pointerPress = taker != nullptr ? &taker->gameObject() : nullptr;
            presses_[event.pointerId] = press;
            if (auto* down = As<IPointerDownHandler>(press.down)) down->OnPointerDown(press.data);
            continue;
        }
        auto found = presses_.find(event.pointerId);
        if (found == presses_.end()) continue;  // a move or release without a press on us
        Press& press = found->second;
        press.data.delta = event.position - press.data.position;
        press.data.position = event.position;
        press.data.pointerCurrent = hit;
        if (event.type == PointerEvent::Type::Move) {
            if (auto* drag = As<IDragHandler>(press.drag)) drag->OnDrag(press.data);
            continue;
        }
        const Press ended = press;  // handlers may start new presses
        presses_.erase(found);
        if (auto* up = As<IPointerUpHandler>(ended.up)) up->OnPointerUp(ended.data);
        auto* click = As<IPointerClickHandler>(ended.click);
        if (click != nullptr && FindHandler<IPointerClickHandler>(hit) == click) {
            click->OnPointerClick(ended.data);
        }
    }
}

void EventSystem::Reset() {
    presses_.clear();
}

}  // namespace engine
