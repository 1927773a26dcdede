#pragma once

#include <array>
#include <cstdint>
#include <optional>

// A small exact Sudoku solver shared by the game (a pasted puzzle must have one solution), the
// level generator and the level tests: it only counts solutions (up to a limit), which is all
// any of them needs to prove a puzzle unique. Free of the rest of the game, so the generator
// links it alone.
namespace game {

// 81 digits in board order (index = row * 9 + column); 0 is an empty cell.
using Grid = std::array<std::int8_t, 81>;

// Counts the grid's solutions, stopping once `limit` are found (so 2 answers "not unique"
// without enumerating them). Givens that clash, digits outside 0-9 and a limit below 1 all
// count as 0. When `solution` is given and a solution exists, it receives the first found.
int CountSolutions(const Grid& grid, int limit = 2, Grid* solution = nullptr);

// The same, giving up (nothing) after `maxGuesses` guesses, for grids from outside: forcing
// settles nearly every grid in a handful, but nobody has bounded the worst case. A negative
// `maxGuesses` never gives up.
std::optional<int> CountSolutionsWithin(const Grid& grid, int limit, long maxGuesses,
                                        Grid* solution = nullptr);

// True when every row, column and box holds the digits 1-9 exactly once.
bool IsSolvedGrid(const Grid& grid);

}  // namespace game
