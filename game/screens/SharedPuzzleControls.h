#pragma once

#include "engine/core/Behaviour.h"

namespace game {

// Puzzles shared as text: Ctrl+C copies the puzzle on the board to the clipboard, Ctrl+V plays
// the puzzle the clipboard holds, and the scene's copy and paste buttons call the same. Both
// keys work over the new-game menu and nothing else that covers the board.
class SharedPuzzleControls : public engine::Behaviour {
  public:
    static constexpr const char* kCopiedToast = "Puzzle copied as text";
    static constexpr const char* kNothingToCopyToast = "No puzzle to copy yet";
    static constexpr const char* kEmptyClipboardToast = "Copy a puzzle's 81 cells first";
    static constexpr const char* kReplaceTitle = "Play this puzzle?";
    static constexpr const char* kReplaceMessage = "The game in progress will be lost.";
    static constexpr float kToastSeconds = 2.0f;

    // The board's clues as puzzle text onto the clipboard; a toast says so.
    static void Copy();
    // Plays the clipboard's puzzle as a custom game, or a toast says why it cannot. A game in
    // progress is replaced only after the player agrees, unless the new-game menu (which warns
    // already) is where the paste came from.
    static void Paste(bool fromNewGameMenu);

  protected:
    void Update() override;
};

// After a daily or custom puzzle went on the board: the new-game menu closes and play shows.
void ShowNewPuzzle();

}  // namespace game
