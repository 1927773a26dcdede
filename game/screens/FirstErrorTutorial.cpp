#include "game/screens/FirstErrorTutorial.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/board/Board.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"

namespace game {

namespace {

void SetShown(const engine::Ref<engine::GameObject>& object, bool shown) {
    if (engine::GameObject* o = object.get()) o->SetActive(shown);
}

}  // namespace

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
    tutorial->ShowAt(cell->worldRect().center(), cell);
}

void FirstErrorTutorial::ShowAt(engine::Vec2 position, const engine::RectTransform* from) {
    if (engine::GameObject* pointer = wrongNumberIndicator.get()) {
        const engine::Vec2 cell = ToOwnCanvas(position, from);
        SetPointerBelow(false);
        PlaceAtWorld(*pointer, cell + offset);
        const auto* own = gameObject().GetComponent<engine::RectTransform>();
        engine::GameObject* bubble = pointer->FindChild("Bubble");
        auto* bubbleRect = bubble ? bubble->GetComponent<engine::RectTransform>() : nullptr;
        if (own != nullptr && own->canvas() != nullptr && bubbleRect != nullptr &&
            bubbleRect->worldRect().yMax() > own->canvas()->size().y - topReserved) {
            SetPointerBelow(true);
            PlaceAtWorld(*pointer, {cell.x + offset.x, cell.y - offset.y});
        }
        KeepBubbleOnCanvas(*pointer);
    }
    currentStep = 0;
    UpdateIndicators();
}

void FirstErrorTutorial::GoToNextStep() {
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
            break;
        case 1:
            PlaceMistakeIndicator();
            SetShown(mistakeIndicator, true);
            break;
        case 2:
            SetShown(wrongNumberIndicator, false);
            SetShown(mistakeIndicator, false);
            SetShown(goodLuck, true);
            GameManager::SetFirstMistakeDone(true);
            break;
        default:
            DisableAll();
            break;
    }
}

void FirstErrorTutorial::DisableAll() {
    SetShown(wrongNumberIndicator, false);
    SetShown(mistakeIndicator, false);
    SetShown(goodLuck, false);
    SetShown(bgButton, false);
}

void FirstErrorTutorial::PlaceMistakeIndicator() {
    engine::GameObject* pointer = mistakeIndicator.get();
    if (pointer == nullptr) return;
    const engine::RectTransform* counter = mistakeCounter.get();
    if (counter == nullptr) {
        if (SudokuManager* board = SudokuManager::intance) {
            if (engine::Label* label = board->mistakesCount.get()) counter = label->rectTransform();
        }
    }
    if (counter == nullptr) return;
    const engine::Rect r = counter->worldRect();
    float textWidth = 0.0f;
    if (const auto* label = counter->GetComponent<engine::Label>())
        textWidth = label->preferredWidth();
    PlaceAtWorld(*pointer, ToOwnCanvas({r.x + textWidth, r.y}, counter) + mistakeOffset);
}

engine::Vec2 FirstErrorTutorial::ToOwnCanvas(engine::Vec2 point,
                                             const engine::RectTransform* from) const {
    const engine::Canvas* source = from ? from->canvas() : nullptr;
    const auto* own = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* target = own ? own->canvas() : nullptr;
    if (source == nullptr || target == nullptr || source == target) return point;
    return target->ScreenToCanvas(source->CanvasToScreen(point));
}

void FirstErrorTutorial::PlaceAtWorld(engine::GameObject& object, engine::Vec2 world) {
    auto* rt = object.GetComponent<engine::RectTransform>();
    if (rt == nullptr) return;
    const engine::RectTransform* parent = rt->parentRect();
    engine::Vec2 local = world;
    if (parent != nullptr && !parent->InverseTransformPoint(world, local)) return;
    rt->SetLocalPosition(local);
}

// Mirrors the pointer about its tip: pivot, and the anchors, pivots and positions of its
// children, so any layout the scene gives it turns upside down and back.
void FirstErrorTutorial::SetPointerBelow(bool below) {
    engine::GameObject* pointer = wrongNumberIndicator.get();
    if (pointer == nullptr || below == pointerBelow_) return;
    pointerBelow_ = below;
    auto mirror = [](engine::RectTransform& rt) {
        const engine::Vec2 min = rt.anchorMin(), max = rt.anchorMax();
        rt.SetAnchors({min.x, 1.0f - max.y}, {max.x, 1.0f - min.y});
        rt.SetPivot({rt.pivot().x, 1.0f - rt.pivot().y});
        rt.SetAnchoredPosition({rt.anchoredPosition().x, -rt.anchoredPosition().y});
    };
    if (auto* rt = pointer->GetComponent<engine::RectTransform>()) {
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
    rt->SetAnchoredPosition({*bubbleX_, y});
    const engine::Rect r = rt->worldRect();
    const float shift =
        ShiftIntoRange(r.center().x, r.width * 0.5f, edgeMargin, canvas->size().x - edgeMargin);
    rt->SetAnchoredPosition({*bubbleX_ + shift, y});
}

}  // namespace game
