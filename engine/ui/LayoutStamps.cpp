/*
 * Two plain global counters; epoch starts at 1, so caches initialised to 0 count as stale.
 */
#include "engine/ui/LayoutStamps.h"

namespace engine::ui_detail {
namespace {
std::uint64_t epoch = 1;
std::uint64_t stamp = 0;
}  // namespace

std::uint64_t StructureEpoch() {
    return epoch;
}
void BumpStructure() {
    ++epoch;
}
std::uint64_t NextStamp() {
    return ++stamp;
}

}  // namespace engine::ui_detail
