#pragma once

#include <initializer_list>

#include "game/board/Board.h"

namespace testing_support {

// A solved grid: the usual shifted pattern, valid in every row, column and box.
inline int Solution(int index) {
    const int r = index / 9, c = index % 9;
    return (r * 3 + r / 3 + c) % 9 + 1;
}

// That grid with every cell a clue except the listed ones, which are open.
inline game::DataGame PuzzleOpenAt(std::initializer_list<int> open) {
    game::DataGame g;
    for (int i = 0; i < game::kCellCount; ++i)
        g.blocks.push_back({Solution(i), false, Solution(i), {}});
    for (int i : open) g.blocks[i] = {0, true, Solution(i), {}};
    return g;
}

}  // namespace testing_support
