#include "engine/ui/Button.h"

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"

namespace engine {

void Selectable::SetInteractable(bool on) {
    interactable_ = on;
    if (!on) pressed_ = false;
    ApplyTint();
}

bool Selectable::IsInteractable() const {
    return interactable_ && EffectiveInteractable(gameObject());
}

void Selectable::SetTargetGraphic(Graphic* graphic) {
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
    if (!interactable_) {
        graphic->SetTint(disabledTint);
    } else {
        graphic->SetTint(pressed_ ? pressedTint : colors::kWhite);
    }
}

void Button::OnPointerClick(const PointerEventData&) {
    Press();
}

void Button::Press() {
    if (!isActiveAndEnabled() || !IsInteractable()) return;
    onClick.Raise();
}

}  // namespace engine
