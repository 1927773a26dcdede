#pragma once

#include "engine/ui/Geometry.h"

namespace engine {

class GameObject;

// One pointer's state as a handler sees it. Positions are screen pixels, origin top-left.
struct PointerEventData {
    Vec2 position;
    Vec2 pressPosition;
    Vec2 delta;        // since the previous event of this press
    Vec2 scrollDelta;  // wheel notches, y > 0 away from the user (scroll events only)
    int pointerId = 0;
    bool dragging = false;                 // the press has moved past the drag threshold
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

// Called for every move while pressed, on the handler found at the press. A drag handler
// that is also an IBeginDragHandler gets moves only once the pointer has gone past the drag
// threshold; from then on the drag owns the press: what was pressed is released at once and
// does not get the click.
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& data) = 0;
};

// Called at the press on the drag handler found there, before any threshold is passed (a
// moving list stops under the finger).
class IInitializePotentialDragHandler {
  public:
    virtual ~IInitializePotentialDragHandler() = default;
    virtual void OnInitializePotentialDrag(const PointerEventData& data) = 0;
};

// Called once, when the pointer first goes past the drag threshold, just before the first
// OnDrag.
class IBeginDragHandler {
  public:
    virtual ~IBeginDragHandler() = default;
    virtual void OnBeginDrag(const PointerEventData& data) = 0;
};

// Called when a press whose drag had begun is released.
class IEndDragHandler {
  public:
    virtual ~IEndDragHandler() = default;
    virtual void OnEndDrag(const PointerEventData& data) = 0;
};

// Called for a mouse wheel turned over the object (or a child of it).
class IScrollHandler {
  public:
    virtual ~IScrollHandler() = default;
    virtual void OnScroll(const PointerEventData& data) = 0;
};

}  // namespace engine
