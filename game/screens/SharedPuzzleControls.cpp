/*
 * Moves puzzles between the board and the system clipboard as text. Update turns the key presses
 * into calls to the static Copy and Paste. Paste parses the clipboard with ReadPuzzleText and
 * shows the reading's own message as a toast when that fails; a good reading goes to Play, either
 * directly or from the yes answer of a dialog. Play puts the custom game on the board first and
 * then has ShowNewPuzzle bring up the gameplay screen.
 */
#include "game/screens/SharedPuzzleControls.h"

#include <string>

#include "engine/input/Input.h"
#include "engine/platform/Clipboard.h"
#include "game/board/GameFlow.h"
#include "game/board/SharedPuzzles.h"
#include "game/board/SudokuManager.h"
#include "game/screens/MainMenu.h"
#include "shell/DialogController.h"
#include "shell/Toast.h"

namespace game {
namespace {

constexpr const char* kMenuCover = "new-game menu";

void Toast(const std::string& message) {
    shell::Toast::ShowMessage(message, SharedPuzzleControls::kToastSeconds);
}

void Play(const PuzzleReading& reading) {
    SudokuManager* board = SudokuManager::intance;
    if (board == nullptr) return;
    StartCustomGame(*board, reading);
    ShowNewPuzzle();
}

}  // namespace

void ShowNewPuzzle() {
    MainMenu* menu = MainMenu::intance;
    if (menu == nullptr) return;
    menu->canCloseNewMenu = true;
    menu->SetScreen(ScreenType::GAMEPLAYSCREEN);
    menu->CloseNewMenu();
}

void SharedPuzzleControls::Copy() {
    const GameFlow* flow = GameFlow::Current();
    SudokuManager* board = SudokuManager::intance;
    if (flow == nullptr || board == nullptr || flow->phase() == GamePhase::NoGame) {
        Toast(kNothingToCopyToast);
        return;
    }
    engine::Clipboard::SetText(BoardPuzzleText(board->board()));
    Toast(kCopiedToast);
}

void SharedPuzzleControls::Paste(bool fromNewGameMenu) {
    const std::string text = engine::Clipboard::GetText();
    // Whitespace alone counts as empty, so a clipboard holding " \r\n" gets this toast and never
    // reaches ReadPuzzleText.
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) {
        Toast(kEmptyClipboardToast);
        return;
    }
    const PuzzleReading reading = ReadPuzzleText(text);
    if (!reading.ok()) {
        Toast(reading.message);
        return;
    }
    const GameFlow* flow = GameFlow::Current();
    shell::DialogController* dialogs = shell::DialogController::instance();
    if (!fromNewGameMenu && flow != nullptr && UnderWay(flow->phase()) && dialogs != nullptr) {
        // The lambda holds its own copy of the reading, because the answer can come after Paste
        // has returned and its local is gone.
        dialogs->ShowYesNoDialog(kReplaceTitle, kReplaceMessage, [reading] { Play(reading); }, {});
        return;
    }
    Play(reading);
}

void SharedPuzzleControls::Update() {
    using engine::Input;
    using engine::KeyCode;
    const bool copy = Input::GetKeyDown(KeyCode::C);
    const bool paste = Input::GetKeyDown(KeyCode::V);
    if (!copy && !paste) return;
    if (!Input::GetKey(KeyCode::LeftControl) && !Input::GetKey(KeyCode::RightControl)) return;
    const GameFlow* flow = GameFlow::Current();
    if (flow == nullptr || flow->CoveredOtherThan(kMenuCover)) return;
    if (copy) Copy();
    if (paste) {
        const MainMenu* menu = MainMenu::intance;
        // A missing menu or panel counts as not showing, so Paste then treats the request as made
        // from the board.
        const engine::GameObject* shown = menu != nullptr ? menu->newGameBG.get() : nullptr;
        Paste(shown != nullptr && shown->activeInHierarchy());
    }
}

}  // namespace game
