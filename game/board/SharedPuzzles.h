#pragma once

#include <optional>
#include <string>

#include "engine/platform/Result.h"
#include "game/board/DataRecords.h"
#include "game/board/PuzzleText.h"

// Starting the puzzles that are not levels: the daily puzzle and puzzles shared as text.
namespace game {

class Board;
class SudokuManager;

// A puzzle the next start-up plays instead of continuing or asking (the command line's).
void SetStartingPuzzle(DataGame game);
// The puzzle set above, once; nothing after it was taken.
std::optional<DataGame> TakeStartingPuzzle();

// Starts the daily puzzle of `day` as a new game of its difficulty; the reason when the pool
// cannot give it (the board is then left as it was).
engine::Status StartDailyGame(SudokuManager& board, int day);
// Starts a puzzle read from text as a custom game; a reading that is not a puzzle changes
// nothing.
void StartCustomGame(SudokuManager& board, const PuzzleReading& reading);

// The clues on the board as puzzle text.
std::string BoardPuzzleText(const Board& board);

}  // namespace game
