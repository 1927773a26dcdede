#pragma once

#include "engine/core/Behaviour.h"

namespace game {

// The desktop's keys for the same operations as the buttons: arrows move the selection,
// 1–9 enter a digit, Backspace/Delete erase, N toggles notes, Ctrl+Z undoes.
class KeyboardControls : public engine::Behaviour {
  protected:
    void Update() override;
};

}  // namespace game
