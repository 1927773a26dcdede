#pragma once

#include "engine/core/World.h"

namespace scene {

// A small scene that shows the toolkit end to end until the game's screens exist: a grid of
// buttons counting taps, a switch, the code-drawn icons and a panel that slides in with a
// scrolling list.
engine::Scene DemoScene();

}  // namespace scene
