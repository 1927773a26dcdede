#pragma once

#include <array>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class GameObject;
}

namespace game {

// The first-mistake tutorial: points at the wrong cell, then at the mistake counter, then
// wishes good luck; each tap on the full-screen background advances it, and the good-luck
// message also goes by itself. One bubble shows at a time, and what it points at is left
// undimmed under a ring while the rest of the screen is dimmed. Reaching the good-luck
// message stores GameManager::FirstMistakeDone, so a run that ends earlier shows it again at
// the next run's first mistake. It does not pause the game.
class FirstErrorTutorial : public engine::Behaviour {
  public:
    // The tutorial of the scene, set when it is created; nullptr when there is none.
    static inline FirstErrorTutorial* intance = nullptr;

    // Steps: 0 the wrong-cell pointer, 1 the counter pointer, 2 good luck, 3 all gone.
    static constexpr int kIdle = -1;  // before the first mistake
    static constexpr int kLastStep = 3;
    // Real seconds the good-luck message stays when nobody taps it away.
    static constexpr double kGoodLuckSeconds = 2.5;

    // --- scene wiring ---------------------------------------------------------------------
    // Pointers: the object's pivot is the tip; its children "Arrow" and "Bubble" lie to one
    // side of it (the wrong-cell pointer's above, mirrored below when needed).
    engine::Ref<engine::GameObject> wrongNumberIndicator;
    engine::Ref<engine::GameObject> mistakeIndicator;
    engine::Ref<engine::GameObject> goodLuck;
    engine::Ref<engine::GameObject> bgButton;
    // Added to the middle of the wrong cell's top edge to place the pointer's tip (canvas units
    // of this tutorial's canvas); mirrored to the bottom edge when the pointer comes from below.
    engine::Vec2 offset{0.0f, 0.0f};
    // The mistake counter; without it the board controller's counter label is used, and
    // without that the counter pointer keeps its place from the scene.
    engine::Ref<engine::RectTransform> mistakeCounter;
    // Added to the counter's lower-left corner, moved right by its text's width when it is a
    // label, to place the counter pointer's tip.
    engine::Vec2 mistakeOffset{0.0f, 0.0f};
    // Keeps pointer bubbles this far inside the canvas's left and right edges.
    float edgeMargin = 24.0f;
    // The band at the top of the canvas (header and counter) that the wrong-cell pointer's
    // bubble must leave free; a cell too close to it gets the pointer from below instead.
    // The counter's own bottom edge bounds it too, wherever the layout puts the counter.
    float topReserved = 0.0f;
    // Dims the screen around what a step points at. Its children "DimTop", "DimBottom",
    // "DimLeft" and "DimRight" are placed around that target, and "Ring" (drawn by its own
    // children along its edges) on it, `spotlightPadding` outside the target.
    engine::Ref<engine::GameObject> spotlight;
    float spotlightPadding = 8.0f;

    // --- state ----------------------------------------------------------------------------
    int currentStep = kIdle;

    // Starts the tutorial of the scene at cell `cellIndex` (0..80) of the board controller;
    // without a tutorial it only logs, a bad index or a missing cell is logged and ignored.
    static void SetWrongNumberIndicator(int cellIndex);

    // Starts this tutorial pointing at the wrong cell `cell`, a rect in canvas units of `from`
    // (nullptr: this tutorial's canvas).
    void ShowAt(engine::Rect cell, const engine::RectTransform* from = nullptr);
    // The background button.
    void GoToNextStep();
    void UpdateIndicators();
    void DisableAll();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // Places the counter pointer and returns the counter's text, in this canvas's units.
    std::optional<engine::Rect> PlaceMistakeIndicator();
    // Leaves `target` undimmed under the ring; without one the whole screen is dimmed.
    void PickOut(std::optional<engine::Rect> target);
    engine::Routine GoodLuckGoes();
    // Converts a point or a rect in `from`'s canvas units to this tutorial's canvas units.
    engine::Vec2 ToOwnCanvas(engine::Vec2 point, const engine::RectTransform* from) const;
    engine::Rect ToOwnCanvas(engine::Rect rect, const engine::RectTransform* from) const;
    // The top of the room the wrong-cell pointer's bubble may take.
    float BubbleCeiling() const;
    // Moves `object`'s pivot to a point in this tutorial's canvas units.
    static void PlaceAtWorld(engine::GameObject& object, engine::Vec2 world);
    // Shifts the wrong-cell pointer's child "Bubble" sideways to keep it on the canvas.
    void KeepBubbleOnCanvas(engine::GameObject& indicator);
    // Puts the wrong-cell pointer's arrow and bubble below its tip or back above it.
    void SetPointerBelow(bool below);

    std::optional<float> bubbleX_;  // the bubble's own horizontal place, before any shift
    bool pointerBelow_ = false;     // the wrong-cell pointer is mirrored from the scene's layout
    std::optional<engine::Rect> cell_;  // the wrong cell, in this canvas's units
};

// The four rects that cover `area` but for `hole` (clipped to the area): above, below, left
// and right of it. Without overlap the first covers the whole area and the others are empty.
std::array<engine::Rect, 4> AroundHole(engine::Rect area, engine::Rect hole);

// How far to move a span [centre - halfWidth, centre + halfWidth] so it lies within
// [lo, hi]; a span wider than the room is centred in it.
float ShiftIntoRange(float centre, float halfWidth, float lo, float hi);

}  // namespace game
