#pragma once

#include <string>

#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Label.h"

// The screens' wiring holds references that a scene may leave unset: these act on what is
// there and skip the rest.
namespace game {

inline void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

inline void SetText(const engine::Ref<engine::Label>& label, const std::string& text) {
    if (engine::Label* l = label.get()) l->SetText(text);
}

}  // namespace game
