#include "game/screens/FirstErrorTutorial.h"

#include <string>

#include "engine/core/GameObject.h"
#include "engine/platform/Log.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Label.h"
#include "game/board/Board.h"
#include "game/board/GameManager.h"
#include "game/board/SudokuManager.h"
#include "game/screens/ThemeManager.h"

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

void FirstErrorTutorial::Awake() { intance = this; }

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
    if (paint) paint(ThemeManager::Current());
    if (engine::GameObject* pointer = wrongNumberIndicator.get()) {
        PlaceAtWorld(*pointer, ToOwnCanvas(position, from) + offset);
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
    PlaceAtWorld(*pointer, ToOwnCanvas({r.x, r.y}, counter) + mistakeOffset);
    KeepBubbleOnCanvas(*pointer);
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

void FirstErrorTutorial::KeepBubbleOnCanvas(engine::GameObject& indicator) const {
    engine::GameObject* bubble = indicator.FindChild("Bubble");
    auto* rt = bubble ? bubble->GetComponent<engine::RectTransform>() : nullptr;
    const auto* own = gameObject().GetComponent<engine::RectTransform>();
    const engine::Canvas* canvas = own ? own->canvas() : nullptr;
    if (rt == nullptr || canvas == nullptr) return;
    // Measure from the bubble's unshifted place, so repeated calls do not drift.
    engine::Vec2 position = rt->anchoredPosition();
    position.x = 0.0f;
    rt->SetAnchoredPosition(position);
    const engine::Rect r = rt->worldRect();
    const float shift = ShiftIntoRange(r.center().x, r.width * 0.5f, edgeMargin,
                                       canvas->size().x - edgeMargin);
    rt->SetAnchoredPosition({shift, position.y});
}

}  // namespace game
