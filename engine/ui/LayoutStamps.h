#pragma once

#include <cstdint>

namespace engine::ui_detail {

// Layout caches compare numbers instead of walking the tree. The structure epoch moves
// whenever a UI component appears or goes away, so cached links to neighbours are looked
// up again; stamps are unique per recomputation, so a child knows whether its parent's
// geometry is the one it was computed against.
std::uint64_t StructureEpoch();
void BumpStructure();
std::uint64_t NextStamp();

}  // namespace engine::ui_detail
