/*
 * Polls the keyboard each Update and turns key presses into calls on the current SudokuManager
 * board. The cheap tests run first: a board must exist and take entry, and a mapped key must have
 * gone down, before a raycast finds out whether the board is on top. After that each key is tested
 * by itself, so different keys pressed in one frame act in the order written.
 */
#include "game/screens/KeyboardControls.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/ui/EventSystem.h"
#include "engine/ui/RectTransform.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"

namespace game {
namespace {

using engine::Input;
using engine::KeyCode;

// The digit whose key went down this frame, 0 for none.
int PressedDigit() {
    for (int digit = 1; digit <= 9; ++digit) {
        // Needs the digit codes to be consecutive: 3 is read as Digit0 + 3. With two digits down
        // in one frame the lower one wins.
        const auto key = static_cast<KeyCode>(static_cast<int>(KeyCode::Digit0) + digit);
        if (Input::GetKeyDown(key)) return digit;
    }
    return 0;
}

bool AnyBoardKeyDown() {
    // Update returns early unless one of these keys or a digit went down, so a key newly bound
    // there must be listed here too.
    for (KeyCode key :
         {KeyCode::Up, KeyCode::Down, KeyCode::Left, KeyCode::Right, KeyCode::Backspace,
          KeyCode::Delete, KeyCode::N, KeyCode::Z, KeyCode::Y, KeyCode::F, KeyCode::H}) {
        if (Input::GetKeyDown(key)) return true;
    }
    return PressedDigit() != 0;
}

// Keys act only where a tap would: on a board that no menu, dialog or tutorial covers.
bool BoardUncovered(SudokuManager& board) {
    const engine::RectTransform* rt = board.rt.get();
    if (rt == nullptr) return true;
    // One point, the board's centre, stands for the whole board: a panel that leaves the centre
    // free does not count as a cover.
    const engine::GameObject* hit =
        engine::EventSystem::RaycastTop(board.gameObject().world(), rt->screenRect().center());
    // The hit may be a descendant of the board, so its parents are searched; no hit at all counts
    // as covered.
    for (const engine::GameObject* o = hit; o != nullptr; o = o->parent()) {
        if (o == &board.gameObject()) return true;
    }
    return false;
}

}  // namespace

void KeyboardControls::Update() {
    SudokuManager* board = SudokuManager::intance;
    if (board == nullptr || !board->TakesEntry() || !AnyBoardKeyDown()) return;
    if (!BoardUncovered(*board)) return;
    const bool control =
        Input::GetKey(KeyCode::LeftControl) || Input::GetKey(KeyCode::RightControl);
    if (Input::GetKeyDown(KeyCode::Up)) board->MoveSelection(-1, 0);
    if (Input::GetKeyDown(KeyCode::Down)) board->MoveSelection(1, 0);
    if (Input::GetKeyDown(KeyCode::Left)) board->MoveSelection(0, -1);
    if (Input::GetKeyDown(KeyCode::Right)) board->MoveSelection(0, 1);
    if (const int digit = PressedDigit()) board->SetNumber(digit);
    if (Input::GetKeyDown(KeyCode::Backspace) || Input::GetKeyDown(KeyCode::Delete)) {
        board->EraserClick();
    }
    const bool shift = Input::GetKey(KeyCode::LeftShift) || Input::GetKey(KeyCode::RightShift);
    if (Input::GetKeyDown(KeyCode::N) && !control) board->PencilClick();
    if (Input::GetKeyDown(KeyCode::F) && !control) board->FillNotes();
    // Shift is excluded here, or Ctrl+Shift+Z would undo and then redo in the same frame.
    if (Input::GetKeyDown(KeyCode::Z) && control && !shift) board->OnUndoAction();
    if ((Input::GetKeyDown(KeyCode::Z) && control && shift) ||
        (Input::GetKeyDown(KeyCode::Y) && control)) {
        board->OnRedoAction();
    }
    // Last: the explanation covers the board, so nothing after it in this frame would act.
    if (Input::GetKeyDown(KeyCode::H) && !control) board->Explain();
}

}  // namespace game
