#include "engine/ui/UiTree.h"

#include <algorithm>

#include "engine/core/World.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

struct Batch {
    const Canvas* canvas;
    std::vector<UiDrawItem> items;
};

// Appends `object`'s subtree to batch `index`, opening a batch for each overriding canvas.
void Collect(GameObject& object, int depth, std::size_t index, std::vector<Batch>& batches) {
    if (!object.activeSelf()) return;
    RectTransform* rect = object.GetComponent<RectTransform>();
    if (rect == nullptr) return;
    if (depth > 0) {
        if (const Canvas* nested = object.GetComponent<Canvas>()) {
            if (!nested->enabled()) return;
            if (nested->overrideSorting()) {
                batches.push_back({nested, {}});
                index = batches.size() - 1;
                depth = 0;
            }
        }
    }
    const Canvas* canvas = batches[index].canvas;
    batches[index].items.push_back({rect, canvas, canvas->sortingOrder(), depth});
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        Collect(object.GetChild(i), depth + 1, index, batches);
    }
}

}  // namespace

std::vector<UiDrawItem> CollectDrawOrder(const World& world) {
    std::vector<Batch> batches;
    for (const Canvas* canvas : world.FindObjectsOfType<Canvas>()) {
        if (!canvas->enabled() || !canvas->isRootCanvas()) continue;
        batches.push_back({canvas, {}});
        Collect(canvas->gameObject(), 0, batches.size() - 1, batches);
    }
    std::stable_sort(batches.begin(), batches.end(), [](const Batch& a, const Batch& b) {
        return a.canvas->sortingOrder() < b.canvas->sortingOrder();
    });
    std::vector<UiDrawItem> items;
    for (Batch& b : batches) items.insert(items.end(), b.items.begin(), b.items.end());
    return items;
}

void ForEachInDrawOrder(const World& world, const std::function<void(const UiDrawItem&)>& visit) {
    for (const UiDrawItem& item : CollectDrawOrder(world)) visit(item);
}

Rect ScreenRectOf(const RectTransform& rect) {
    return rect.screenRect();
}

}  // namespace engine
