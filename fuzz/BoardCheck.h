#pragma once

#include "game/board/Board.h"

// Checks shared by the two board-document harnesses.
namespace fuzz {

bool SameBlock(const game::DataBlock& a, const game::DataBlock& b);
bool SameGame(const game::DataGame& a, const game::DataGame& b);
// The cells show the document exactly.
bool BoardShows(const game::Board& board, const game::DataGame& game);
// The rules a playable board keeps, restated: 81 cells, digits 0-9, solutions 1-9, clues
// showing their solution.
bool Playable(const game::DataGame& game);

}  // namespace fuzz
