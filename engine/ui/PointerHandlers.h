#pragma once

#include "engine/ui/Geometry.h"

namespace engine {

class GameObject;

// One pointer's state as a handler sees it. Positions are screen pixels, origin top-left.
struct PointerEventData {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;  // since the previous event of this press
    int pointerId = 0;
    GameObject* pointerPress = nullptr;    // the object whose handler took the press
    GameObject* pointerCurrent = nullptr;  // the object hit right now (nullptr over nothing)
};

// Behaviours take pointer events by also deriving from these. An event goes to the nearest
// handler of its kind found from the hit object up through its parents, so a label or icon
// inside a button still presses that button.
class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& data) = 0;
};

class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& data) = 0;
};

// Called when the pointer goes up over the object (or a child of it) that took the press.
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& data) = 0;
};

// Called for every move while pressed, on the handler found at the press.
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

}  // namespace engine
