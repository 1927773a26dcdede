#pragma once

#include <cstdint>
#include <vector>

#include "engine/ui/DrawList.h"

namespace engine {

class Canvas;
class Graphic;
class RectMask;
class RectTransform;
class World;

// The retained drawing of one root canvas's tree. Every object with a rect transform below the
// canvas, active or not, is an item in draw order; each item keeps one draw-command slot per
// graphic (an empty slot while it draws nothing), so a change to one item rewrites its own
// slots and nothing else. Items are grouped in runs: the root canvas's, then one per nested
// canvas that overrides sorting, in the order they are met. An item below masks (RectMask)
// draws clipped to their overlap, and nothing when they leave it none; a mask's change of
// geometry reaches the items below it like any change of a parent's.
//
// What changes is pushed here: rect transforms, graphics and canvas groups mark their item
// when they change, and an update redraws only the marked items. A change of structure (a UI
// component made or destroyed, a reparent, a nested canvas switched) walks the tree again.
class UiBatch {
  public:
    static constexpr std::uint32_t kNoItem = 0xffffffffu;
    struct Item {
        RectTransform* rect = nullptr;  // null once its rect transform is gone
        std::uint32_t run = 0;
        std::uint32_t firstSlot = 0;  // in its run
        std::uint32_t slotCount = 0;
        std::uint32_t firstGraphic = 0;  // in graphics()
        std::uint32_t graphicCount = 0;
        int depth = 0;                      // below its run's canvas object
        const Canvas* nested = nullptr;     // the nearest nested canvas at or above it, if any
        const RectMask* mask = nullptr;     // a mask on its own object, which clips what is below
        std::uint32_t maskAbove = kNoItem;  // the nearest item above it with a mask
        bool queued = false;
    };
    struct Run {
        const Canvas* canvas = nullptr;
        std::uint64_t id = 0;       // new whenever the run is rebuilt
        std::uint64_t version = 0;  // moves whenever a slot changes
        std::vector<DrawCommand> slots;
        // The slots rewritten from version - 1 to version.
        std::vector<std::uint32_t> changed;
        std::vector<std::uint32_t> items;  // in draw order
    };

    explicit UiBatch(const Canvas& root);
    ~UiBatch();
    UiBatch(const UiBatch&) = delete;
    UiBatch& operator=(const UiBatch&) = delete;

    // Walks the tree again if its structure changed; the draw-order queries need no more.
    void EnsureOrder();
    // EnsureOrder, then redraws every marked item into its slots.
    void Update();

    const std::vector<Run>& runs() const { return runs_; }
    const Item& item(std::uint32_t index) const { return items_[index]; }
    const Graphic* const* graphicsOf(const Item& item) const {
        return graphics_.data() + item.firstGraphic;
    }

    // Whether the item is shown: its object is active and no nested canvas above it is off.
    bool Shown(const Item& item) const;
    // The screen rectangle the enabled masks above the item leave for it: false when none is
    // above, else true with `clip` set (empty when they leave nothing).
    bool ClipOf(const Item& item, Rect& clip) const;

    // An item's drawing may have changed (geometry, alpha, a graphic, its visibility).
    void Touch(std::uint32_t item);
    // Its rect transform is going away.
    void Forget(std::uint32_t item);
    // The tree must be walked again before the next use.
    void Invalidate() { orderDirty_ = true; }

  private:
    void Rebuild();
    void Collect(RectTransform& rect, int depth, std::uint32_t run, const Canvas* nested,
                 std::uint32_t maskAbove);
    // True when the item needed more slots than it has (the batch is rebuilt).
    bool Redraw(std::uint32_t index, bool record);
    void OpenVersion(Run& run);

    const Canvas& root_;
    std::vector<Item> items_;
    std::vector<const Graphic*> graphics_;
    std::vector<Run> runs_;
    std::vector<std::uint32_t> queue_;
    std::uint64_t epoch_ = 0;
    std::uint64_t updates_ = 0;  // which update a run's version was opened in
    std::vector<std::uint64_t> runOpenedIn_;
    bool orderDirty_ = true;
    DrawList scratch_;
};

// A run with the batch that holds it.
struct UiRunRef {
    const UiBatch* batch;
    const UiBatch::Run* run;
};
// Every run of every active root canvas of `world` in draw order: by sorting order, equal
// orders in creation order. `redraw` brings the slots up to date; without it only the order
// is made current (what hit tests need).
std::vector<UiRunRef> OrderedRuns(const World& world, bool redraw);

}  // namespace engine
