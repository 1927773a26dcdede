#pragma once

#include <string>

#include "game/board/DataRecords.h"

namespace game {

// The board document as text, exactly as the JSON serializer writes it (compact, fields in
// declaration order), without building a JSON tree: the board is saved after every move.
std::string BoardText(const DataGame& game);

}  // namespace game
