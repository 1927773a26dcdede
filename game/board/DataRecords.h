#pragma once

#include <array>
#include <vector>

#include "engine/platform/Json.h"

namespace game {

// One cell as stored in level documents and the saved board. Both records are read strictly:
// a document with a key missing, a fraction, a number out of range, a value of another kind
// or notes that are not exactly nine booleans is damaged, never patched with defaults.
struct DataBlock {
    int num = 0;                    // the digit shown, 0 = empty
    bool canEdit = true;            // false for a given clue
    int andNum = 1;                 // the solution digit
    std::array<bool, 9> hintNum{};  // pencil notes for digits 1-9
};
ENGINE_JSON_STRICT_RECORD(DataBlock, num, canEdit, andNum, hintNum)

// A whole board: 81 cells in board order (index = row * 9 + column).
struct DataGame {
    std::vector<DataBlock> blocks;
};
ENGINE_JSON_STRICT_RECORD(DataGame, blocks)

}  // namespace game
