#pragma once

#include <string>
#include <string_view>

#include "game/board/DataRecords.h"
#include "game/board/Solver.h"

// The puzzle as the usual text that players pass around: 81 cells in board order, a digit 1-9
// for a clue and '.' or '0' for an empty cell.
namespace game {

// Why a text is not a puzzle the game can play, in the order the reader checks.
enum class PuzzleProblem {
    None,
    BadCharacter,      // something other than a cell or whitespace
    CellCount,         // not 81 cells
    RepeatedDigit,     // a digit twice in a row, column or box
    NoSolution,        // the clues agree but cannot be completed
    SeveralSolutions,  // more than one way to complete them
    TooHardToCheck,    // the solver gave up before it could tell
};

struct PuzzleReading {
    PuzzleProblem problem = PuzzleProblem::None;
    // One sentence for the player saying why, short enough for a toast; empty when read.
    std::string message;
    Grid clues{};
    Grid solution{};  // set when the puzzle has exactly one

    bool ok() const { return problem == PuzzleProblem::None; }
};

// Guesses the solver may make on a text from outside before it gives up. Real puzzles take
// a few hundred at most; some contradictory sparse grids take millions, and the check runs
// on the main thread (about a microsecond a guess).
inline constexpr long kPuzzleGuessLimit = 50000;

// Reads a puzzle and proves it has exactly one solution. Whitespace is skipped, so a puzzle
// pasted as nine lines of nine reads too.
PuzzleReading ReadPuzzleText(std::string_view text);

// The clues as that text, '.' for an empty cell.
std::string PuzzleText(const Grid& clues);

// A new game's board: the clues locked, every cell's solution, no entries and no notes.
DataGame PuzzleDocument(const Grid& clues, const Grid& solution);
// The locked cells of a board; digits outside 1-9 read as empty.
Grid CluesOf(const DataGame& game);
// The board as it was before the first entry: clues and solutions kept, entries and notes
// gone.
DataGame FreshBoard(const DataGame& game);

}  // namespace game
