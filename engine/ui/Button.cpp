/*
 * Turns pointer events into a tint, clicks and long presses. A pointer down marks the press and,
 * if someone listens for long presses, starts a routine that waits; pointer up or disabling stops
 * it. If the wait ends with the pointer still over the button, the long press is raised and a flag
 * swallows the click that follows.
 */
#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    // Otherwise the pressed tint would come back if the flag were switched on again.
    if (!on) pressed_ = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && EffectiveInteractable(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
    // From here on ApplyTint reaches only the new graphic, so the old one would keep its last
    // tint.
    if (Graphic* old = targetGraphic_.get()) old->SetTint(colors::kWhite);
    targetGraphic_ = MakeRef(graphic);
    ApplyTint();
}

void Selectable::OnPointerDown(const PointerEventData&) {
    if (!IsInteractable()) return;
    pressed_ = true;
    ApplyTint();
}

void Selectable::OnPointerUp(const PointerEventData&) {
    // No interactable check here: a press must end even if the control was blocked meanwhile.
    pressed_ = false;
    ApplyTint();
}

void Selectable::OnEnable() {
    ApplyTint();
}

void Selectable::OnDisable() {
    pressed_ = false;
    ApplyTint();
}

void Selectable::ApplyTint() {
    Graphic* graphic = targetGraphic_.get();
    if (graphic == nullptr) return;
    // Only the control's own flag counts here; a canvas group that blocks it does not bring the
    // disabled tint.
    if (!interactable_) {
        graphic->SetTint(disabledTint);
    } else {
        graphic->SetTint(pressed_ ? pressedTint : colors::kWhite);
    }
}

void Button::OnPointerDown(const PointerEventData& data) {
    Selectable::OnPointerDown(data);
    // A long press can end without a click to clear this, so each new press does.
    heldLong_ = false;
    StopRoutine(hold_);
    hold_ = {};
    if (onLongPress.Count() > 0 && IsInteractable()) hold_ = StartRoutine(WatchHold());
}

void Button::OnPointerUp(const PointerEventData& data) {
    Selectable::OnPointerUp(data);
    StopRoutine(hold_);
    hold_ = {};
}

void Button::OnDisable() {
    Selectable::OnDisable();
    StopRoutine(hold_);
    hold_ = {};
}

// A finger that slid off the button before the time is up makes no long press, as it would
// make no click.
Routine Button::WatchHold() {
    co_await WaitRealSeconds{longPressSeconds};
    // Dropped before listeners run: if one disables the button, OnDisable must not stop this
    // routine from within itself.
    hold_ = {};
    GameObject* over = EventSystem::RaycastTop(gameObject().world(), Input::pointerPosition());
    if (EventSystem::FindHandler<IPointerClickHandler>(over) != this) co_return;
    heldLong_ = true;
    LongPress();
}

void Button::OnPointerClick(const PointerEventData&) {
    if (heldLong_) {
        heldLong_ = false;
        return;
    }
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
}

void Button::LongPress() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onLongPress.Raise();
}

}  // namespace engine
