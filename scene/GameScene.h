#pragma once

#include "engine/core/World.h"

namespace scene {

// The game: header, the bar above the board, the board, its buttons and the number pad,
// with the new-game menu, pause, lose, win and settings overlays.
engine::Scene GameScene();

}  // namespace scene
