#pragma once

#include <functional>
#include <vector>

#include "engine/ui/Geometry.h"

namespace engine {

class Canvas;
class RectTransform;
class World;

// One UI object in draw order, with the canvas whose sorting order it is drawn at.
struct UiDrawItem {
    RectTransform* rect = nullptr;
    const Canvas* canvas = nullptr;
    int sortingOrder = 0;
    int depth = 0;  // below its canvas's object
};

// Every active object of every enabled root canvas, in the order it is drawn: canvases by
// sorting order (equal orders in creation order), each tree depth first, a parent before
// its children and children in order. A nested canvas with overrideSorting is drawn as a
// canvas of its own at its sorting order; a disabled canvas hides its subtree. A subtree
// is left at the first object without a rect transform. It is read from the canvases'
// retained batches (UiBatch), which hit tests walk backwards directly.
std::vector<UiDrawItem> CollectDrawOrder(const World& world);
void ForEachInDrawOrder(const World& world, const std::function<void(const UiDrawItem&)>& visit);

// The object's rectangle in screen pixels (origin top-left, y down).
Rect ScreenRectOf(const RectTransform& rect);

}  // namespace engine
