#pragma once

#include <cstdint>
#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class RectTransform;

// Scrolls its content, a child rect transform larger than this object (the viewport), by
// dragging, flinging and the mouse wheel. The content moves only along the axes that scroll
// (vertical by default) and only while it is longer than the viewport there; its edges never
// come inside the viewport's (a shorter content rests where its pivot puts it, so one pinned
// at the top stays at the top). A drag begins past the event system's drag threshold, so a
// press on a button in the content that moves scrolls instead of clicking, while a tap still
// clicks. Drags follow the pointer exactly at any canvas scale. Put a RectMask on the
// viewport to clip the content (ui::AddScrollRect does).
//
// It moves the content only when something asks: a frame without input, fling or change of
// the content's or viewport's geometry sets nothing.
class ScrollRect : public Behaviour,
                   public IInitializePotentialDragHandler,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler,
                   public IScrollHandler {
  public:
    RectTransform* content() const { return content_.get(); }
    // A child of this object; anything else is refused with a log line.
    void SetContent(RectTransform* content);
    bool vertical() const { return axes_[1]; }
    void SetVertical(bool on) { axes_[1] = on; }
    bool horizontal() const { return axes_[0]; }
    void SetHorizontal(bool on) { axes_[0] = on; }

    // A released drag goes on, slowing down, unless this is off.
    bool inertia() const { return inertia_; }
    void SetInertia(bool on) { inertia_ = on; }
    // The share of its speed a fling keeps after a second; clamped to 0..0.99.
    float decelerationRate() const { return decelerationRate_; }
    void SetDecelerationRate(float rate);
    // Canvas units one notch of the wheel scrolls; a value that is not a finite number is
    // refused.
    float scrollSensitivity() const { return scrollSensitivity_; }
    void SetScrollSensitivity(float units);

    // A handle shown inside its parent (the track) at the vertical position of the view, as
    // long as the view is of the content; the track is hidden while the content fits.
    RectTransform* scrollIndicator() const { return indicator_.get(); }
    void SetScrollIndicator(RectTransform* handle);

    // Whether the axis (0: x, 1: y) scrolls and the content is longer than the viewport.
    bool CanScroll(int axis) const;
    // 0 to 1 on each axis: x from the left end, y from the bottom end (1: the top shows). An
    // axis that cannot scroll reads as its start (x 0, y 1) and a set leaves it alone.
    Vec2 normalizedPosition() const;
    void SetNormalizedPosition(Vec2 position);
    float verticalNormalizedPosition() const { return normalizedPosition().y; }
    void SetVerticalNormalizedPosition(float y);
    // Scrolls the least that shows all of `target` (inside the content), or its top and left
    // when it is larger than the viewport.
    void ScrollTo(const RectTransform& target);

    // Canvas units per second of a fling under way.
    Vec2 velocity() const { return velocity_; }
    bool dragging() const { return dragging_; }
    void StopMovement();

    void OnInitializePotentialDrag(const PointerEventData& data) override;
    void OnBeginDrag(const PointerEventData& data) override;
    void OnDrag(const PointerEventData& data) override;
    void OnEndDrag(const PointerEventData& data) override;
    void OnScroll(const PointerEventData& data) override;

  protected:
    void LateUpdate() override;
    void OnDisable() override;

  private:
    // The viewport's rect and the content's bounds in the viewport's own space.
    struct Bounds {
        Rect view;
        Rect content;
    };
    struct Sample {
        double time;
        Vec2 position;
    };
    bool Measure(Bounds& bounds) const;
    // `delta` on the scrolling axes, less what would bring the content's edges inside.
    Vec2 Allowed(const Bounds& bounds, Vec2 delta) const;
    // Moves the content by up to `delta` (viewport units); what it moved.
    Vec2 MoveContent(Vec2 delta);
    bool ToLocal(Vec2 screenPixel, Vec2& local) const;
    void ShowPosition(const Bounds& bounds);
    void NoteSample();
    Routine Fling();

    Ref<RectTransform> content_;
    Ref<RectTransform> indicator_;
    bool axes_[2] = {false, true};
    bool inertia_ = true;
    float decelerationRate_ = 0.135f;
    float scrollSensitivity_ = 150.0f;

    bool dragging_ = false;
    Vec2 pointerStart_;
    Vec2 contentStart_;
    std::vector<Sample> samples_;
    Vec2 velocity_;
    RoutineHandle fling_;
    std::uint64_t seenView_ = 0;
    std::uint64_t seenContent_ = 0;
};

}  // namespace engine
