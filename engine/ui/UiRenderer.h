#pragma once

#include "engine/ui/DrawList.h"

namespace engine {

class World;

// The draw list of every visible graphic on every canvas, back to front, in screen pixels.
void BuildDrawList(const World& world, DrawList& list, Color background);

// The same drawing kept up to date in place: one slot per graphic, hidden graphics holding
// empty commands, so a frame rewrites only the slots of what changed and the list records
// which (a renderer that drew the previous version repaints just those). A frame where
// nothing changed leaves the list as it was.
void UpdateDrawList(const World& world, DrawList& list, Color background);

}  // namespace engine
