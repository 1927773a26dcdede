#pragma once

#include "engine/core/Behaviour.h"

namespace game {

// The desktop's keys for the same operations as the buttons: arrows move the selection,
// 1–9 enter a digit, Backspace/Delete erase, N toggles notes, F fills in every candidate,
// Ctrl+Z undoes, Ctrl+Shift+Z and Ctrl+Y redo, H explains the next step.
class KeyboardControls : public engine::Behaviour {
  protected:
    void Update() override;
};

}  // namespace game
