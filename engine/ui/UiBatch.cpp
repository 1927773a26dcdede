#include "engine/ui/UiBatch.h"

#include <algorithm>
#include <cmath>

#include "engine/core/GameObject.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Graphic.h"
#include "engine/ui/LayoutStamps.h"
#include "engine/ui/RectMask.h"
#include "engine/ui/RectTransform.h"

namespace engine {
namespace {

std::uint64_t NextRunId() {
    static std::uint64_t next = 0;
    return ++next;
}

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
    context.alpha = rt.effectiveAlpha();
    return context;
}

// Whether every nested canvas from the object up to the root canvas's object is enabled (one
// may have been switched off while the object was inactive, which tells nobody).
bool NestedCanvasesEnabled(const GameObject& object, const GameObject& rootObject) {
    for (const GameObject* o = &object; o != nullptr && o != &rootObject; o = o->parent()) {
        if (const Canvas* c = o->GetComponent<Canvas>(); c != nullptr && !c->enabled())
            return false;
    }
    return true;
}

}  // namespace

UiBatch::UiBatch(const Canvas& root) : root_(root) {}

std::vector<UiRunRef> OrderedRuns(const World& world, bool redraw) {
    std::vector<UiRunRef> runs;
    for (const Canvas* canvas : Canvas::ActiveCanvases(world)) {
        if (!canvas->isRootCanvas()) continue;
        UiBatch& batch = canvas->batch();
        if (redraw) {
            batch.Update();
        } else {
            batch.EnsureOrder();
        }
        for (const UiBatch::Run& run : batch.runs()) runs.push_back({&batch, &run});
    }
    std::stable_sort(runs.begin(), runs.end(), [](const UiRunRef& a, const UiRunRef& b) {
        return a.run->canvas->sortingOrder() < b.run->canvas->sortingOrder();
    });
    return runs;
}

bool UiBatch::Shown(const Item& item) const {
    if (item.rect == nullptr) return false;
    const GameObject& object = item.rect->gameObject();
    return object.activeInHierarchy() &&
           (item.nested == nullptr || NestedCanvasesEnabled(object, root_.gameObject()));
}

bool UiBatch::ClipOf(const Item& item, Rect& clip) const {
    bool masked = false;
    for (std::uint32_t m = item.maskAbove; m != kNoItem; m = items_[m].maskAbove) {
        const Item& above = items_[m];
        if (above.rect == nullptr || !above.mask->isActiveAndEnabled()) continue;
        const Rect r = above.rect->screenRect();
        clip = masked ? Intersection(clip, r) : r;
        masked = true;
    }
    return masked;
}

UiBatch::~UiBatch() {
    for (const Item& item : items_) {
        if (item.rect != nullptr && item.rect->batch_ == this) item.rect->batch_ = nullptr;
    }
}

void UiBatch::Touch(std::uint32_t index) {
    if (orderDirty_ || index >= items_.size()) return;
    Item& item = items_[index];
    if (item.queued) return;
    item.queued = true;
    queue_.push_back(index);
}

void UiBatch::Forget(std::uint32_t index) {
    if (index < items_.size()) items_[index].rect = nullptr;
    orderDirty_ = true;
}

void UiBatch::EnsureOrder() {
    if (orderDirty_ || epoch_ != ui_detail::StructureEpoch()) Rebuild();
}

void UiBatch::Update() {
    EnsureOrder();
    if (queue_.empty()) return;
    ++updates_;
    // Index loop: drawing an item may lay out its siblings, which marks them too.
    for (std::size_t k = 0; k < queue_.size(); ++k) {
        if (Redraw(queue_[k], /*record=*/true)) {
            Rebuild();
            return;
        }
    }
    queue_.clear();
}

void UiBatch::OpenVersion(Run& run) {
    const std::size_t index = static_cast<std::size_t>(&run - runs_.data());
    if (runOpenedIn_[index] == updates_) return;
    runOpenedIn_[index] = updates_;
    ++run.version;
    run.changed.clear();
}

// Draws one item into its slots; `record` notes the slots that changed. True when the item
// now needs more slots than it has.
bool UiBatch::Redraw(std::uint32_t index, bool record) {
    Item& item = items_[index];
    item.queued = false;
    scratch_.Clear();
    if (const RectTransform* rt = item.rect) {
        Rect clip;
        const bool masked = item.graphicCount > 0 && ClipOf(item, clip);
        // Masked away completely: nothing to draw (an empty clip would mean no clipping).
        if (Shown(item) && !(masked && (clip.width <= 0.0f || clip.height <= 0.0f))) {
            bool prepared = false;
            GraphicContext context;
            for (std::uint32_t g = 0; g < item.graphicCount; ++g) {
                const Graphic* graphic = graphics_[item.firstGraphic + g];
                if (!graphic->isActiveAndEnabled()) continue;
                if (!prepared) {
                    context = ContextFor(*rt);
                    if (masked) context.clip = clip;
                    prepared = true;
                }
                if (context.alpha <= 0.0f) break;
                graphic->Populate(scratch_, context);
            }
        }
    }
    const std::vector<DrawCommand>& drawn = scratch_.commands();
    if (drawn.size() > item.slotCount) return true;
    Run& run = runs_[item.run];
    static const DrawCommand kEmpty{DrawCommand::Kind::None, {}, {}, {}};
    for (std::uint32_t s = 0; s < item.slotCount; ++s) {
        const DrawCommand& next = s < drawn.size() ? drawn[s] : kEmpty;
        DrawCommand& slot = run.slots[item.firstSlot + s];
        if (slot == next) continue;
        slot = next;
        if (record) {
            OpenVersion(run);
            run.changed.push_back(item.firstSlot + s);
        }
    }
    return false;
}

// Pre-order from the root canvas's object, inactive objects included (showing one later only
// redraws its items), leaving a subtree at an object without a rect transform or at a
// disabled nested canvas; a nested canvas with overrideSorting opens a run of its own. Each
// item notes the nearest mask above it, so its clip is a short walk up the masks.
void UiBatch::Collect(RectTransform& rect, int depth, std::uint32_t run, const Canvas* nested,
                      std::uint32_t maskAbove) {
    const GameObject& object = rect.gameObject();
    if (depth > 0) {
        if (!rect.LinksCurrent()) rect.Relink();
        if (const Canvas* canvas = rect.ownCanvas_.get()) {
            if (!canvas->enabled()) return;
            nested = canvas;
            if (canvas->overrideSorting()) {
                Run opened;
                opened.canvas = canvas;
                runs_.push_back(std::move(opened));
                run = static_cast<std::uint32_t>(runs_.size() - 1);
                depth = 0;
            }
        }
    }
    Item item;
    item.rect = &rect;
    item.run = run;
    item.depth = depth;
    item.nested = nested;
    item.maskAbove = maskAbove;
    item.firstGraphic = static_cast<std::uint32_t>(graphics_.size());
    for (const auto& component : object.components()) {
        if (const auto* graphic = dynamic_cast<const Graphic*>(component.get())) {
            graphics_.push_back(graphic);
        } else if (const auto* mask = dynamic_cast<const RectMask*>(component.get())) {
            if (item.mask == nullptr) item.mask = mask;
        }
    }
    item.graphicCount = static_cast<std::uint32_t>(graphics_.size()) - item.firstGraphic;
    const auto index = static_cast<std::uint32_t>(items_.size());
    items_.push_back(item);
    runs_[run].items.push_back(index);
    rect.batch_ = this;
    rect.item_ = index;
    const std::uint32_t below = item.mask != nullptr ? index : maskAbove;
    for (std::size_t i = 0; i < object.childCount(); ++i) {
        if (RectTransform* child = object.GetChild(i).GetComponent<RectTransform>()) {
            Collect(*child, depth + 1, run, nested, below);
        }
    }
}

void UiBatch::Rebuild() {
    for (const Item& item : items_) {
        if (item.rect != nullptr && item.rect->batch_ == this) item.rect->batch_ = nullptr;
    }
    std::vector<Run> before = std::move(runs_);
    items_.clear();
    graphics_.clear();
    queue_.clear();
    runs_.clear();
    Run first;
    first.canvas = &root_;
    runs_.push_back(std::move(first));
    // Read before walking: drawing lays out, and the walk must see the epoch it was made in.
    epoch_ = ui_detail::StructureEpoch();
    orderDirty_ = false;
    if (RectTransform* rect = root_.gameObject().GetComponent<RectTransform>()) {
        Collect(*rect, 0, 0, nullptr, kNoItem);
    }

    // Slots: one per graphic, more if a graphic draws more than one command.
    for (Run& run : runs_) {
        std::uint32_t next = 0;
        for (std::uint32_t index : run.items) {
            Item& item = items_[index];
            item.firstSlot = next;
            item.slotCount = item.graphicCount;
            next += item.slotCount;
        }
        run.slots.assign(next, DrawCommand{DrawCommand::Kind::None, {}, {}, {}});
    }
    for (std::uint32_t i = 0; i < items_.size(); ++i) {
        if (Redraw(i, /*record=*/false)) {
            // Rare: lay the slots out again for the larger count, then draw everything.
            const std::size_t need = scratch_.size();
            Run& run = runs_[items_[i].run];
            const std::uint32_t extra = static_cast<std::uint32_t>(need) - items_[i].slotCount;
            items_[i].slotCount = static_cast<std::uint32_t>(need);
            for (std::uint32_t later : run.items) {
                if (later != i && items_[later].firstSlot > items_[i].firstSlot)
                    items_[later].firstSlot += extra;
            }
            run.slots.insert(run.slots.begin() + items_[i].firstSlot, extra,
                             DrawCommand{DrawCommand::Kind::None, {}, {}, {}});
            --i;  // draw it again into its larger span
        }
    }

    // A run that kept its canvas and its slot count keeps its identity, and only its changed
    // slots are passed on (a structure change elsewhere redraws nothing here).
    runOpenedIn_.assign(runs_.size(), 0);
    ++updates_;
    for (std::size_t r = 0; r < runs_.size(); ++r) {
        Run& run = runs_[r];
        const Run* old = r < before.size() ? &before[r] : nullptr;
        if (old != nullptr && old->canvas == run.canvas && old->slots.size() == run.slots.size()) {
            run.id = old->id;
            run.version = old->version;
            for (std::uint32_t s = 0; s < run.slots.size(); ++s) {
                if (run.slots[s] == old->slots[s]) continue;
                OpenVersion(run);
                run.changed.push_back(s);
            }
        } else {
            run.id = NextRunId();
            run.version = 1;
        }
    }
    // Drawing may have laid out siblings drawn before: they were marked, draw them again.
    for (std::size_t k = 0; k < queue_.size(); ++k) {
        if (Redraw(queue_[k], /*record=*/true)) {
            orderDirty_ = true;  // needs more slots: walked again at the next use
            break;
        }
    }
    queue_.clear();
}

}  // namespace engine
