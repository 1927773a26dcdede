#pragma once

#include "engine/ui/DrawList.h"

namespace engine {

class World;

// The draw list of every visible graphic on every canvas, back to front, in screen pixels.
void BuildDrawList(const World& world, DrawList& list, Color background);

}  // namespace engine
