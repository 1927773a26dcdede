/*
 * Steps the player through a first mistake by moving pointers and reshaping a dimmed overlay.
 * SetWrongNumberIndicator looks up the cell and passes its rect to ShowAt, which places the
 * pointer and sets step 0; GoToNextStep then raises currentStep, and UpdateIndicators makes the
 * screen match it. Targets may lie on another canvas, so their rects are converted to this
 * tutorial's canvas before anything is placed by them. Step 2 also starts a timed routine that
 * moves on by itself.
 */
#include "game/screens/FirstErrorTutorial.h"

#include <algorithm>
#include <limits>
#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/board/Board.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "game/screens/ShownRefs.h"

namespace game {

namespace {

// Gives `object` the rect `world` (canvas units) under a parent that is not scaled.
void SetWorldRect(engine::GameObject& object, engine::Rect world) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    const engine::RectTransform* parent = rt ? rt->parentRect() : nullptr;
    if (rt == nullptr || parent == nullptr) return;
    const engine::Rect frame = parent->worldRect();
    // With anchors and pivot at the parent's lower-left corner, the position is a plain offset
    // from that corner and the size delta is the full size.
    rt->SetAnchors({0.0f, 0.0f}, {0.0f, 0.0f});
    rt->SetPivot({0.0f, 0.0f});
    rt->SetAnchoredPosition({world.x - frame.x, world.y - frame.y});
    rt->SetSizeDelta({std::max(world.width, 0.0f), std::max(world.height, 0.0f)});
}

// Each side moves out by `by`, so a width of 100 grown by 8 becomes 116.
engine::Rect Grown(engine::Rect r, float by) {
    return {r.x - by, r.y - by, r.width + 2.0f * by, r.height + 2.0f * by};
}

}  // namespace

// The upper and lower pieces take the full width and the side pieces only the hole's height, so no
// two overlap. For an area of 100 by 200 at the origin and a hole from (40, 50) to (60, 80), they
// span y 80 to 200, y 0 to 50, x 0 to 40 and x 60 to 100.
std::array<engine::Rect, 4> AroundHole(engine::Rect area, engine::Rect hole) {
    const float left = std::clamp(hole.x, area.x, area.xMax());
    const float right = std::clamp(hole.xMax(), area.x, area.xMax());
    const float bottom = std::clamp(hole.y, area.y, area.yMax());
    const float top = std::clamp(hole.yMax(), area.y, area.yMax());
    // A hole outside the area clamps to zero width or height and ends here, as does the empty rect
    // PickOut passes when there is no target.
    if (!(right > left && top > bottom)) return {area, {}, {}, {}};
    return {engine::Rect::MinMax({area.x, top}, {area.xMax(), area.yMax()}),
            engine::Rect::MinMax({area.x, area.y}, {area.xMax(), bottom}),
            engine::Rect::MinMax({area.x, bottom}, {left, top}),
            engine::Rect::MinMax({right, bottom}, {area.xMax(), top})};
}

// With centre 50, half width 80 and a range of 24 to 1056, the left end is at -30 and the result
// is 54. The too-wide case is tested first because such a span cannot satisfy both ends.
float ShiftIntoRange(float centre, float halfWidth, float lo, float hi) {
    if (2.0f * halfWidth >= hi - lo) return (lo + hi) * 0.5f - centre;
    if (centre - halfWidth < lo) return lo - (centre - halfWidth);
    if (centre + halfWidth > hi) return hi - (centre + halfWidth);
    return 0.0f;
}

void FirstErrorTutorial::Awake() {
    intance = this;
}

void FirstErrorTutorial::OnDestroy() {
    // A tutorial that awoke later has replaced this pointer already and must keep it.
    if (intance == this) intance = nullptr;
}

// Hidden until the first mistake, unless that came before this object's first frame.
void FirstErrorTutorial::Start() {
    if (currentStep == kIdle) DisableAll();
}

void FirstErrorTutorial::SetWrongNumberIndicator(int cellIndex) {
    FirstErrorTutorial* tutorial = intance;
    if (tutorial == nullptr) {
        engine::Log("FirstErrorTutorial: no first-mistake tutorial in this scene");
        return;
    }
    SudokuManager* board = SudokuManager::intance;
    if (board == nullptr || cellIndex < 0 ||
        cellIndex >= static_cast<int>(board->blocks().size())) {
        engine::LogError("FirstErrorTutorial: no cell " + std::to_string(cellIndex) +
                         " on the board");
        return;
    }
    Block* block = board->blocks()[cellIndex];
    auto* cell = block ? block->gameObject().GetComponent<engine::RectTransform>() : nullptr;
    if (cell == nullptr) {
        engine::LogError("FirstErrorTutorial: cell " + CellName(cellIndex) + " has no rect");
        return;
    }
    tutorial->ShowAt(cell->worldRect(), cell);
}

// The tip goes on the cell's top edge with the bubble above; where that bubble would reach
// into the header and the counter, on the bottom edge with the bubble below. Either way the
// bubble stays off the cell.
void FirstErrorTutorial::ShowAt(engine::Rect cellRect, const engine::RectTransform* from) {
    const engine::Rect cell = ToOwnCanvas(cellRect, from);
    // Kept for UpdateIndicators, which cuts the hole around it at step 0.
    cell_ = cell;
    if (engine::GameObject* pointer = wrongNumberIndicator.get()) {
        const float x = cell.center().x + offset.x;
        // The upright layout is restored before measuring; a pointer still mirrored from an
        // earlier call would have its bubble tested on the wrong side.
        SetPointerBelow(false);
        PlaceAtWorld(*pointer, {x, cell.yMax() + offset.y});
        engine::GameObject* bubble = pointer->FindChild("Bubble");
        auto* bubbleRect = bubble ? bubble->GetComponent<engine::RectTransform>() : nullptr;
        // Valid only after PlaceAtWorld, since the bubble moves with its pointer.
        if (bubbleRect != nullptr && bubbleRect->worldRect().yMax() > BubbleCeiling()) {
            SetPointerBelow(true);
            // The vertical offset changes sign with the side: an offset of -10 puts the tip 10
            // inside the cell from either edge.
            PlaceAtWorld(*pointer, {x, cell.y - offset.y});
        }
        KeepBubbleOnCanvas(*pointer);
    }
    currentStep = 0;
    UpdateIndicators();
}

// Takes the lower of two limits: on a canvas 1920 high with 200 reserved the first is 1720, and a
// counter whose bottom edge is at 1650 brings it down to 1650. With neither a canvas nor a counter
// the limit is the largest float, so the bubble stays above the cell.
float FirstErrorTutorial::BubbleCeiling() const {
    const auto* own = gameObject().GetComponent<engine::RectTransform>();
    float ceiling = own != nullptr && own->canvas() != nullptr
                        ? own->canvas()->size().y - topReserved
                        : std::numeric_limits<float>::max();
    const engine::RectTransform* counter = mistakeCounter.get();
    if (counter == nullptr) {
        if (SudokuManager* board = SudokuManager::intance) {
            if (engine::Label* label = board->mistakesCount.get()) counter = label->rectTransform();
        }
    }
    if (counter != nullptr)
        ceiling = std::min(ceiling, ToOwnCanvas(counter->worldRect(), counter).y);
    return ceiling;
}

void FirstErrorTutorial::GoToNextStep() {
    // Taps before the first mistake or after the last step change nothing.
    if (currentStep == kIdle || currentStep >= kLastStep) return;
    ++currentStep;
    engine::Log("UpdateStep");
    UpdateIndicators();
}

void FirstErrorTutorial::UpdateIndicators() {
    switch (currentStep) {
        case 0:
            SetShown(wrongNumberIndicator, true);
            SetShown(mistakeIndicator, false);
            SetShown(goodLuck, false);
            SetShown(bgButton, true);
            PickOut(cell_);
            break;
        case 1:
            // One bubble at a time: the cell's gives way to the counter's.
            SetShown(wrongNumberIndicator, false);
            // The call both moves the counter's pointer and returns the area to leave bright.
            // Without a counter it returns nothing, and the whole screen is dimmed.
            PickOut(PlaceMistakeIndicator());
            SetShown(mistakeIndicator, true);
            break;
        case 2:
            SetShown(wrongNumberIndicator, false);
            SetShown(mistakeIndicator, false);
            SetShown(goodLuck, true);
            PickOut(std::nullopt);
            // Stored on reaching this step, not on leaving it, so quitting during the message
            // still counts as done.
            GameManager::SetFirstMistakeDone(true);
            StartRoutine(GoodLuckGoes());
            break;
        default:
            DisableAll();
            break;
    }
}

engine::Routine FirstErrorTutorial::GoodLuckGoes() {
    co_await engine::WaitRealSeconds{kGoodLuckSeconds};
    // If a tap has already moved on, or ShowAt has started over, the step is no longer 2 and the
    // late timer must not advance it.
    if (currentStep == 2) GoToNextStep();
}

void FirstErrorTutorial::PickOut(std::optional<engine::Rect> target) {
    engine::GameObject* light = spotlight.get();
    if (light == nullptr) return;
    const auto* area = light->GetComponent<engine::RectTransform>();
    if (area == nullptr) return;
    const engine::Rect hole = target ? Grown(*target, spotlightPadding) : engine::Rect{};
    const std::array<engine::Rect, 4> pieces = AroundHole(area->worldRect(), hole);
    // The order has to match the pieces from AroundHole: above, below, left, right.
    const char* names[] = {"DimTop", "DimBottom", "DimLeft", "DimRight"};
    for (int i = 0; i < 4; ++i) {
        if (engine::GameObject* piece = light->FindChild(names[i])) SetWorldRect(*piece, pieces[i]);
    }
    if (engine::GameObject* ring = light->FindChild("Ring")) {
        ring->SetActive(target.has_value());
        if (target) SetWorldRect(*ring, hole);
    }
}

// Changes visibility only; currentStep stays as it is, idle when called from Start and 3 at the
// end.
void FirstErrorTutorial::DisableAll() {
    SetShown(wrongNumberIndicator, false);
    SetShown(mistakeIndicator, false);
    SetShown(goodLuck, false);
    SetShown(bgButton, false);
}

std::optional<engine::Rect> FirstErrorTutorial::PlaceMistakeIndicator() {
    const engine::RectTransform* counter = mistakeCounter.get();
    if (counter == nullptr) {
        if (SudokuManager* board = SudokuManager::intance) {
            if (engine::Label* label = board->mistakesCount.get()) counter = label->rectTransform();
        }
    }
    if (counter == nullptr) return std::nullopt;
    const engine::Rect r = counter->worldRect();
    // The highlight covers the text rather than its whole box, measured from the box's left edge:
    // text 180 wide in a box of 400 gives 180, and wider text is cut to the box.
    float textWidth = r.width;
    if (const auto* label = counter->GetComponent<engine::Label>())
        textWidth = std::min(label->preferredWidth(), r.width);
    if (engine::GameObject* pointer = mistakeIndicator.get())
        PlaceAtWorld(*pointer,
                     ToOwnCanvas(engine::Vec2{r.x + textWidth, r.y}, counter) + mistakeOffset);
    return ToOwnCanvas(engine::Rect{r.x, r.y, textWidth, r.height}, counter);
}

engine::Vec2 FirstErrorTutorial::ToOwnCanvas(engine::Vec2 point,
                                             const engine::RectTransform* from) const {
    const engine::Canvas* source = from ? from->canvas() : nullptr;
    const auto* own = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* target = own ? own->canvas() : nullptr;
    if (source == nullptr || target == nullptr || source == target) return point;
    return target->ScreenToCanvas(source->CanvasToScreen(point));
}

engine::Rect FirstErrorTutorial::ToOwnCanvas(engine::Rect rect,
                                             const engine::RectTransform* from) const {
    // Converts two opposite corners, which is enough because the result is again an axis-aligned
    // rect.
    return engine::Rect::MinMax(ToOwnCanvas(rect.min(), from), ToOwnCanvas(rect.max(), from));
}

void FirstErrorTutorial::PlaceAtWorld(engine::GameObject& object, engine::Vec2 world) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (rt == nullptr) return;
    const engine::RectTransform* parent = rt->parentRect();
    engine::Vec2 local = world;
    // Without a parent the point is used as the local position directly; if the parent's transform
    // cannot be inverted the object stays where it is.
    if (parent != nullptr && !parent->InverseTransformPoint(world, local)) return;
    rt->SetLocalPosition(local);
}

// Mirrors the pointer about its tip: pivot, and the anchors, pivots and positions of its
// children, so any layout the scene gives it turns upside down and back.
void FirstErrorTutorial::SetPointerBelow(bool below) {
    engine::GameObject* pointer = wrongNumberIndicator.get();
    // Mirroring twice restores the original, so the flag must follow the layout exactly and a
    // request for the present side must do nothing.
    if (pointer == nullptr || below == pointerBelow_) return;
    pointerBelow_ = below;
    auto mirror = [](engine::RectTransform& rt) {
        const engine::Vec2 min = rt.anchorMin(), max = rt.anchorMax();
        // The two vertical anchors swap roles to keep the minimum below the maximum: 0.2 and 0.5
        // become 0.5 and 0.8.
        rt.SetAnchors({min.x, 1.0f - max.y}, {max.x, 1.0f - min.y});
        rt.SetPivot({rt.pivot().x, 1.0f - rt.pivot().y});
        rt.SetAnchoredPosition({rt.anchoredPosition().x, -rt.anchoredPosition().y});
    };
    if (auto* rt = pointer->GetComponent<engine::RectTransform>()) {
        // Only the pivot flips on the pointer itself; ShowAt sets its position afterwards.
        rt->SetPivot({rt->pivot().x, 1.0f - rt->pivot().y});
    }
    for (std::size_t i = 0; i < pointer->childCount(); ++i) {
        if (auto* rt = pointer->GetChild(i).GetComponent<engine::RectTransform>()) mirror(*rt);
    }
}

void FirstErrorTutorial::KeepBubbleOnCanvas(engine::GameObject& indicator) {
    engine::GameObject* bubble = indicator.FindChild("Bubble");
    auto* rt = bubble ? bubble->GetComponent<engine::RectTransform>() : nullptr;
    const auto* own = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = own ? own->canvas() : nullptr;
    if (rt == nullptr || canvas == nullptr) return;
    // Measure from the bubble's place in the scene's layout, so repeated calls do not drift.
    if (!bubbleX_) bubbleX_ = rt->anchoredPosition().x;
    const float y = rt->anchoredPosition().y;
    // Undoes any earlier shift before measuring. Mirroring leaves x alone, so the stored place
    // holds for both sides.
    rt->SetAnchoredPosition({*bubbleX_, y});
    const engine::Rect r = rt->worldRect();
    const float shift =
        ShiftIntoRange(r.center().x, r.width * 0.5f, edgeMargin, canvas->size().x - edgeMargin);
    // The shift is in canvas units and is added to a local position, which agrees only while the
    // indicator is not scaled relative to the canvas.
    rt->SetAnchoredPosition({*bubbleX_ + shift, y});
}

}  // namespace game
