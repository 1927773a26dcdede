#pragma once

#include <span>
#include <string>

#include "game/board/StepSolver.h"

// The solver's steps in plain words, with rows, columns and boxes numbered 1-9 as players
// count them. The cell a single fills is "this cell" (the screen marks it); the pattern's
// cells are "the marked cells".
namespace game::solver {

// "row 4", "column 3", "box 5".
std::string UnitName(Unit unit);
// "7", "3 and 8", "1, 4 and 9".
std::string DigitList(Mask digits);

// One sentence for a run of steps that ends with the digit it places: the step itself when it
// is alone, else the last elimination and then the placement it opened up ("In box 5, 7 can
// only go in row 4, so ...; now only this cell in column 8 can hold 7."). An empty run, or
// one of eliminations only, is told by its last step.
std::string Sentence(std::span<const Step> steps);

}  // namespace game::solver
