#pragma once

#include "game/board/Board.h"

namespace testing_support {

// A board cell's object name, "00" … "80": the board's own naming, whose form the board's
// tests pin down.
using game::CellName;

}  // namespace testing_support
