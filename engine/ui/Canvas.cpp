/*
 * Links canvases to the ones enclosing them, works out pixels per canvas unit and converts between
 * canvas and screen space. Two lazy caches carry this: CheckLinks() renews the root and parent
 * links when the structure epoch moves, and Ensure() renews scale and size when the epoch, the
 * screen or the scaler has changed. Geometry queries find the root first and call Ensure() on it
 * before reading its fields, so a nested canvas answers with its root's numbers. Enabled canvases
 * also sit in one sorted static list.
 */
#include "engine/ui/Canvas.h"

#include <algorithm>
#include <utility>

#include "engine/core/GameObject.h"
#include "engine/ui/CanvasScaler.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/Screen.h"
#include "engine/ui/UiBatch.h"

namespace engine {
namespace {

// Active, enabled canvases in creation order: the draw list starts from these instead of a
// search of every behaviour.
std::vector<Canvas*>& Registered() {
    static std::vector<Canvas*> canvases;
    return canvases;
}

}  // namespace

Canvas::Canvas() {
    // Canvases below the new one may now have a different root or parent, so their cached links
    // must expire.
    ui_detail::BumpStructure();
}
Canvas::~Canvas() {
    // Covers destruction without a preceding OnDisable(), which would otherwise leave a dangling
    // pointer in the list.
    if (registered_) std::erase(Registered(), this);
    // The batch was built from *this, so it goes while the canvas's other members still exist.
    batch_.reset();
    ui_detail::BumpStructure();
}

void Canvas::OnEnable() {
    std::vector<Canvas*>& all = Registered();
    // Keeps the list sorted however often canvases are switched: with orders 1 and 3 registered,
    // enabling 2 puts it between them.
    const auto at = std::upper_bound(
        all.begin(), all.end(), this,
        [](const Canvas* a, const Canvas* b) { return a->creationOrder() < b->creationOrder(); });
    all.insert(at, this);
    registered_ = true;
    InvalidateRootBatch();
}

void Canvas::OnDisable() {
    std::erase(Registered(), this);
    registered_ = false;
    batch_.reset();
    InvalidateRootBatch();
}

void Canvas::OnTransformParentChanged() {
    ui_detail::BumpStructure();
}

std::vector<Canvas*> Canvas::ActiveCanvases(const World& world) {
    std::vector<Canvas*> found;
    for (Canvas* c : Registered()) {
        // The list is shared by all worlds, hence the filter.
        if (&c->gameObject().world() == &world) found.push_back(c);
    }
    return found;
}

UiBatch& Canvas::batch() const {
    if (batch_ == nullptr) batch_ = std::make_unique<UiBatch>(*this);
    return *batch_;
}

void Canvas::InvalidateRootBatch() const {
    const Canvas* root = rootCanvas();
    // Acts only on a nested canvas, and only on a batch that already exists; calling batch() here
    // would build one just to invalidate it.
    if (root != this && root->batch_ != nullptr) root->batch_->Invalidate();
}

void Canvas::SetOverrideSorting(bool on) {
    if (overrideSorting_ == on) return;
    overrideSorting_ = on;
    InvalidateRootBatch();
}

void Canvas::CheckLinks() const {
    const std::uint64_t epoch = ui_detail::StructureEpoch();
    if (rootEpoch_ == epoch) return;
    root_ = this;
    above_ = nullptr;
    // Walks to the top without stopping: above_ keeps the first canvas met, while root_ is
    // overwritten until the outermost remains. With A above B above C, C gets above_ B and root_
    // A. Disabled canvases are not skipped here.
    for (const GameObject* o = gameObject().parent(); o != nullptr; o = o->parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>()) {
            if (above_ == nullptr) above_ = c;
            root_ = c;
        }
    }
    rootEpoch_ = epoch;
}

bool Canvas::isRootCanvas() const {
    CheckLinks();
    return above_ == nullptr;
}

const Canvas* Canvas::rootCanvas() const {
    CheckLinks();
    return root_;
}

Canvas* Canvas::rootCanvas() {
    return const_cast<Canvas*>(std::as_const(*this).rootCanvas());
}

const Canvas* Canvas::sortingCanvas() const {
    const Canvas* c = this;
    // Climbs until a canvas overrides or has none above it. If B overrides with order 5 and C
    // inside it has order 9 without overriding, C is drawn at 5.
    while (!c->overrideSorting_) {
        c->CheckLinks();
        if (c->above_ == nullptr) break;
        c = c->above_;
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
        // Scaler versions start at 1 and only grow, so 0 matches no scaler. Without this, a
        // replacement scaler whose version equals the old one's would be taken for unchanged.
        seenScaler_ = 0;  // force a fresh look below
    }
    const CanvasScaler* scaler = scaler_.get();
    const bool scalerOn = scaler != nullptr && scaler->isActiveAndEnabled();
    const std::uint64_t scalerVersion = scaler ? scaler->version() : 0;
    // A zero stamp means nothing has been computed yet, so the first call always goes on.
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
    // The inputs were recorded above, so a change without effect is examined once and keeps the
    // old stamp; whoever compares layoutStamp() then sees no change.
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
    // The y axis flips around the screen height: at scale 2 on a screen 1920 high, (10, 20)
    // becomes (20, 1880).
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
    // After the flip the rectangle's bottom edge has the larger y, so the two y values trade
    // places to keep min below max.
    return Rect::MinMax({a.x, b.y}, {b.x, a.y});
}

std::uint64_t Canvas::layoutStamp() const {
    const Canvas* root = rootCanvas();
    root->Ensure();
    return root->stamp_;
}

}  // namespace engine
