#pragma once

#include <array>
#include <cstdint>

// A small exact Sudoku solver shared by the level generator and the level test: it only
// counts solutions (up to a limit), which is all either needs to prove a puzzle unique.
namespace levelgen {

// 81 digits in board order (index = row * 9 + column); 0 is an empty cell.
using Grid = std::array<std::int8_t, 81>;

// Counts the grid's solutions, stopping once `limit` are found (so 2 answers "not unique"
// without enumerating them). Givens that clash, digits outside 0-9 and a limit below 1 all
// count as 0. When `solution` is given and a solution exists, it receives the first found.
int CountSolutions(const Grid& grid, int limit = 2, Grid* solution = nullptr);

// True when every row, column and box holds the digits 1-9 exactly once.
bool IsSolvedGrid(const Grid& grid);

// Box (0-8, numbered row by row) of board index `i`.
constexpr int BoxOf(int i) {
    return (i / 27) * 3 + (i % 9) / 3;
}

}  // namespace levelgen
