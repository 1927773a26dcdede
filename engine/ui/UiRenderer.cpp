#include "engine/ui/UiRenderer.h"

#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiTree.h"

namespace engine {
namespace {

float Distance(Vec2 a, Vec2 b) {
    return std::hypot(b.x - a.x, b.y - a.y);
}

// The unrotated pixel box, rotation and scale of a rect transform, from its screen corners
// (bottom-left, top-left, top-right, bottom-right).
GraphicContext ContextFor(const RectTransform& rt) {
    const Corners c = rt.screenCorners();
    const float width = Distance(c[0], c[3]);
    const float height = Distance(c[0], c[1]);
    const Vec2 centre = (c[0] + c[2]) * 0.5f;
    GraphicContext context;
    context.screenRect = {centre.x - width * 0.5f, centre.y - height * 0.5f, width, height};
    const float degrees = std::atan2(c[3].y - c[0].y, c[3].x - c[0].x) * 57.29577951308232f;
    context.rotation = std::fabs(degrees) < 1e-3f ? 0.0f : degrees;
    const Rect local = rt.rect();
    if (local.width > 0.0f) {
        context.pixelsPerUnit = width / local.width;
    } else if (local.height > 0.0f) {
        context.pixelsPerUnit = height / local.height;
    } else if (const Canvas* canvas = rt.canvas()) {
        context.pixelsPerUnit = canvas->scaleFactor();
    }
    context.alpha = EffectiveAlpha(rt.gameObject());
    return context;
}

}  // namespace

void BuildDrawList(const World& world, DrawList& list, Color background) {
    list.Clear();
    const Screen& screen = Screen::Current();
    ShapeCommand clear;
    clear.rect = {0.0f, 0.0f, static_cast<float>(screen.width), static_cast<float>(screen.height)};
    clear.color = background;
    list.AddShape(clear);
    ForEachInDrawOrder(world, [&](const UiDrawItem& item) {
        const GameObject& object = item.rect->gameObject();
        bool prepared = false;
        GraphicContext context;
        for (const auto& component : object.components()) {
            const auto* graphic = dynamic_cast<const Graphic*>(component.get());
            if (graphic == nullptr || !graphic->isActiveAndEnabled()) continue;
            if (!prepared) {
                context = ContextFor(*item.rect);
                prepared = true;
            }
            if (context.alpha <= 0.0f) return;
            graphic->Populate(list, context);
        }
    });
}

}  // namespace engine
