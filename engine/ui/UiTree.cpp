#include "engine/ui/UiTree.h"

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiBatch.h"

namespace engine {

// The canvases' retained batches already hold every item in order; only the active ones are
// listed.
std::vector<UiDrawItem> CollectDrawOrder(const World& world) {
    std::vector<UiDrawItem> items;
    for (const UiRunRef& ref : OrderedRuns(world, /*redraw=*/false)) {
        const Canvas* canvas = ref.run->canvas;
        for (std::uint32_t index : ref.run->items) {
            const UiBatch::Item& item = ref.batch->item(index);
            if (!ref.batch->Shown(item)) continue;
            items.push_back({item.rect, canvas, canvas->sortingOrder(), item.depth});
        }
    }
    return items;
}

void ForEachInDrawOrder(const World& world, const std::function<void(const UiDrawItem&)>& visit) {
    for (const UiDrawItem& item : CollectDrawOrder(world)) visit(item);
}

Rect ScreenRectOf(const RectTransform& rect) {
    return rect.screenRect();
}

}  // namespace engine
