#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/ui/Color.h"
#include "engine/ui/PointerHandlers.h"

namespace engine {

class Graphic;

// Shared by buttons and toggles: whether it responds, and the tint of its target graphic
// while pressed or not interactable.
class Selectable : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
  public:
    bool interactable() const { return interactable_; }
    void SetInteractable(bool on);
    // Its own flag and every canvas group above it.
    bool IsInteractable() const;

    Graphic* targetGraphic() const { return targetGraphic_.get(); }
    void SetTargetGraphic(Graphic* graphic);

    // Tints of the target graphic.
    Color pressedTint{0.82f, 0.82f, 0.82f, 1.0f};
    Color disabledTint{1.0f, 1.0f, 1.0f, 0.45f};

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;

  protected:
    void OnEnable() override;
    void OnDisable() override;
    void ApplyTint();

  private:
    bool interactable_ = true;
    bool pressed_ = false;
    Ref<Graphic> targetGraphic_;
};

class Button : public Selectable, public IPointerClickHandler {
  public:
    Event<> onClick;
    // Raised once a press has been held `longPressSeconds` of real time and the pointer is
    // still over the button; that press then makes no click. Watched only while someone
    // listens, so other buttons click at once as before.
    Event<> onLongPress;
    double longPressSeconds = 0.5;

    void OnPointerDown(const PointerEventData& data) override;
    void OnPointerUp(const PointerEventData& data) override;
    void OnPointerClick(const PointerEventData& data) override;
    // What a tap does, for keyboard shortcuts and scripts: the same checks as a click.
    void Press();
    // What a long press does, with the same checks.
    void LongPress();

  protected:
    void OnDisable() override;

  private:
    Routine WatchHold();

    RoutineHandle hold_;
    bool heldLong_ = false;  // this press has made its long press: its release is no click
};

}  // namespace engine
