#pragma once

#include <string>
#include <vector>

#include "game/board/Board.h"
#include "game/board/StepSolver.h"

// What the "explain" hint tells the player about the board: the next digit and why.
namespace game {

struct Explanation {
    enum class Kind {
        Step,     // the solver's steps lead to a digit
        Mistake,  // an entry differs from the solution: it is put right first
        NoStep,   // none of the solver's techniques finds the next digit
    };
    Kind kind = Kind::NoStep;
    // The cell the hint fills and its digit; -1 and 0 for NoStep.
    int cell = -1;
    int digit = 0;
    std::string title;     // the technique, as a player reads it
    std::string sentence;  // one plain sentence
    // The cells to mark: the pattern of the step that opened the way, or for a lone single
    // the filled cells that prove it.
    std::vector<int> proof;
    // The solver's steps, the placement last.
    std::vector<solver::Step> steps;
};

// The solver works from the clues and the entries that match the solution, never from the
// player's notes (they may be wrong or missing): it derives every candidate itself and
// removes them step by step, so what it says holds. A wrong entry would make that unsound,
// so the first one (the selected cell when it is wrong) is the answer instead.
Explanation Explain(const Board& board);

// The digits the solver starts from: clues and right entries; wrong entries count as empty.
solver::Digits SoundDigits(const Board& board);

}  // namespace game
