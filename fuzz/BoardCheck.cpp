/*
 * Compares board documents block by block, and a live board with a document by converting its
 * cells to the same block type.
 */
#include "fuzz/BoardCheck.h"

namespace fuzz {

bool SameBlock(const game::DataBlock& a, const game::DataBlock& b) {
    return a.num == b.num && a.canEdit == b.canEdit && a.andNum == b.andNum &&
           a.hintNum == b.hintNum;
}

bool SameGame(const game::DataGame& a, const game::DataGame& b) {
    if (a.blocks.size() != b.blocks.size()) return false;
    for (std::size_t i = 0; i < a.blocks.size(); ++i) {
        if (!SameBlock(a.blocks[i], b.blocks[i])) return false;
    }
    return true;
}

bool BoardShows(const game::Board& board, const game::DataGame& game) {
    // The size is checked first, so indexing `blocks` by cell stays in range.
    if (game.blocks.size() != game::kCellCount) return false;
    for (int i = 0; i < game::kCellCount; ++i) {
        if (!SameBlock(game::Board::ToDataBlock(board.cell(i)), game.blocks[i])) return false;
    }
    return true;
}

bool Playable(const game::DataGame& game) {
    if (game.blocks.size() != game::kCellCount) return false;
    for (const game::DataBlock& b : game.blocks) {
        if (b.num < 0 || b.num > 9 || b.andNum < 1 || b.andNum > 9) return false;
        // A clue with solution 5 must show 5. An empty clue fails as well, since 0 never equals a
        // solution of 1 to 9.
        if (!b.canEdit && b.num != b.andNum) return false;
    }
    return true;
}

}  // namespace fuzz
