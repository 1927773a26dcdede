#include "engine/ui/Canvas.h"

#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/Screen.h"

namespace engine {

Canvas::Canvas() {
    ui_detail::BumpStructure();
}
Canvas::~Canvas() {
    ui_detail::BumpStructure();
}

bool Canvas::isRootCanvas() const {
    for (const GameObject* o = gameObject().parent(); o != nullptr; o = o->parent()) {
        if (o->GetComponent<Canvas>() != nullptr) return false;
    }
    return true;
}

const Canvas* Canvas::rootCanvas() const {
    const Canvas* root = this;
    for (const GameObject* o = gameObject().parent(); o != nullptr; o = o->parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>()) root = c;
    }
    return root;
}

Canvas* Canvas::rootCanvas() {
    return const_cast<Canvas*>(std::as_const(*this).rootCanvas());
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    while (!c->overrideSorting_) {
        const Canvas* above = nullptr;
        for (const GameObject* o = c->gameObject().parent(); o != nullptr && !above;
             o = o->parent())
            above = o->GetComponent<Canvas>();
        if (above == nullptr) break;
        c = above;
    }
    return c;
}

int Canvas::effectiveSortingOrder() const {
    return sortingCanvas()->sortingOrder_;
}

void Canvas::Ensure() const {
    if (linkedEpoch_ != ui_detail::StructureEpoch()) {
        scaler_ = MakeRef(gameObject().GetComponent<CanvasScaler>());
        linkedEpoch_ = ui_detail::StructureEpoch();
        seenScaler_ = 0;  // force a fresh look below
    }
    const CanvasScaler* scaler = scaler_.get();
    const bool scalerOn = scaler != nullptr && scaler->isActiveAndEnabled();
    const std::uint64_t scalerVersion = scaler ? scaler->version() : 0;
    if (stamp_ != 0 && seenScreen_ == Screen::generation() && seenScaler_ == scalerVersion &&
        seenScalerOn_ == scalerOn)
        return;
    const Screen& screen = Screen::Current();
    const Vec2 pixels{static_cast<float>(screen.width), static_cast<float>(screen.height)};
    const float scale = scalerOn ? scaler->ScaleFor(pixels) : 1.0f;
    const Vec2 size = pixels / scale;
    seenScreen_ = Screen::generation();
    seenScaler_ = scalerVersion;
    seenScalerOn_ = scalerOn;
    screenHeight_ = screen.height;
    if (stamp_ != 0 && scale == scale_ && size == size_) return;
    scale_ = scale;
    size_ = size;
    stamp_ = ui_detail::NextStamp();
}

float Canvas::scaleFactor() const {
    const Canvas* root = rootCanvas();
    root->Ensure();
    return root->scale_;
}

Vec2 Canvas::size() const {
    const Canvas* root = rootCanvas();
    root->Ensure();
    return root->size_;
}

Vec2 Canvas::CanvasToScreen(Vec2 point) const {
    const Canvas* root = rootCanvas();
    root->Ensure();
    return {point.x * root->scale_,
            static_cast<float>(root->screenHeight_) - point.y * root->scale_};
}

Vec2 Canvas::ScreenToCanvas(Vec2 pixel) const {
    const Canvas* root = rootCanvas();
    root->Ensure();
    return {pixel.x / root->scale_,
            (static_cast<float>(root->screenHeight_) - pixel.y) / root->scale_};
}

Rect Canvas::CanvasRectToScreen(const Rect& r) const {
    const Vec2 a = CanvasToScreen(r.min());
    const Vec2 b = CanvasToScreen(r.max());
    return Rect::MinMax({a.x, b.y}, {b.x, a.y});
}

std::uint64_t Canvas::layoutStamp() const {
    const Canvas* root = rootCanvas();
    root->Ensure();
    return root->stamp_;
}

}  // namespace engine
