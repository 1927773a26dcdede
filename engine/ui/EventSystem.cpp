#include "engine/ui/EventSystem.h"

#include <vector>

#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

bool CatchesRays(const GameObject& object) {
    for (const auto& component : object.components()) {
        const auto* graphic = dynamic_cast<const Graphic*>(component.get());
        if (graphic != nullptr && graphic->isActiveAndEnabled() && graphic->raycastTarget()) {
            return true;
        }
    }
    return false;
}

template <class T>
Ref<Behaviour> RefOf(T* handler) {
    return MakeRef(dynamic_cast<Behaviour*>(handler));
}

template <class T>
T* As(const Ref<Behaviour>& ref) {
    return dynamic_cast<T*>(ref.get());
}

}  // namespace

GameObject* EventSystem::RaycastTop(const World& world, Vec2 screenPoint) {
    const std::vector<UiDrawItem> items = CollectDrawOrder(world);
    for (auto it = items.rbegin(); it != items.rend(); ++it) {
        const RectTransform& rt = *it->rect;
        GameObject& object = rt.gameObject();
        if (!CatchesRays(object) || !EffectiveBlocksRaycasts(object)) continue;
        const Canvas* canvas = rt.canvas();
        const Vec2 world = canvas != nullptr ? canvas->ScreenToCanvas(screenPoint) : screenPoint;
        if (rt.ContainsWorldPoint(world)) return &object;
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
