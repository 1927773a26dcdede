#pragma once

#include <map>

#include "engine/core/Ref.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Behaviour;
class GameObject;
class World;

// Turns the frame's pointer events into handler calls. Engine::Step calls Process once a
// frame, right after input is read.
class EventSystem {
  public:
    static void Process(World& world);

    // The topmost raycast target under a screen point: canvases by sorting order, then draw
    // order; graphics under a canvas group that does not block raycasts, and graphics masked
    // away at that point (RectMask), are passed over.
    static GameObject* RaycastTop(const World& world, Vec2 screenPoint);

    // How far in pixels a press must move before a drag with a threshold begins (a drag
    // handler that is also an IBeginDragHandler): a twentieth of an inch on the current
    // screen, 8 pixels when its density is unknown.
    static float DragThresholdPixels();

    // The nearest component of type T from `object` up through its parents.
    template <class T>
    static T* FindHandler(GameObject* object);

    static void Reset();

  private:
    struct Press {
        PointerEventData data;
        Ref<Behaviour> down;
        Ref<Behaviour> click;
        Ref<Behaviour> drag;
        Ref<Behaviour> up;
        bool thresholded = false;  // the drag handler waits for the threshold
    };
    static void Move(Press& press);
    static void Scroll(World& world, Vec2 position, Vec2 delta);
    static inline std::map<int, Press> presses_;
};

}  // namespace engine

#include "engine/core/GameObject.h"

namespace engine {

template <class T>
T* EventSystem::FindHandler(GameObject* object) {
    for (GameObject* o = object; o != nullptr; o = o->parent()) {
        for (const auto& c : o->components()) {
            if (!c->isActiveAndEnabled()) continue;
            if (auto* handler = dynamic_cast<T*>(c.get())) return handler;
        }
    }
    return nullptr;
}

}  // namespace engine
