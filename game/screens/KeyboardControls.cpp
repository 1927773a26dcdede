#include "game/screens/KeyboardControls.h"

#include "engine/input/Input.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"

namespace game {

void KeyboardControls::Update() {
    using engine::Input;
    using engine::KeyCode;
    SudokuManager* board = SudokuManager::intance;
    // Keys act only on a running board, as the covered cells and overlays block taps.
    if (board == nullptr || GameManager::IsGamePause()) return;
    const bool control =
        Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    if (Input::GetKeyDown(KeyCode::Up)) board->MoveSelection(-1, 0);
    if (Input::GetKeyDown(KeyCode::Down)) board->MoveSelection(1, 0);
    if (Input::GetKeyDown(KeyCode::Left)) board->MoveSelection(0, -1);
    if (Input::GetKeyDown(KeyCode::Right)) board->MoveSelection(0, 1);
    for (int digit = 1; digit <= 9; ++digit) {
        const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + digit);
        if (Input::GetKeyDown(key)) board->SetNumber(digit);
    }
    if (Input::GetKeyDown(KeyCode::Backspace) || Input::GetKeyDown(KeyCode::Delete))
        board->EraserClick();
    if (Input::GetKeyDown(KeyCode::N) && !control) board->PencilClick();
    if (Input::GetKeyDown(KeyCode::Z) && control) board->OnUndoAction();
}

}  // namespace game
