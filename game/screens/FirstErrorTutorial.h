#pragma once

#include <functional>
#include <optional>

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Theme.h"

namespace engine {
class GameObject;
}

namespace game {

// The first-mistake tutorial: points at the wrong cell, then at the mistake counter, then
// wishes good luck; each tap on the full-screen background advances it. Reaching the
// good-luck message stores GameManager::FirstMistakeDone, so a run that ends earlier shows
// it again at the next run's first mistake. It does not pause the game.
class FirstErrorTutorial : public engine::Behaviour {
  public:
    // The tutorial of the scene, set when it is created; nullptr when there is none.
    static inline FirstErrorTutorial* intance = nullptr;

    // Steps: 0 the wrong-cell pointer, 1 also the counter pointer, 2 good luck, 3 all gone.
    static constexpr int kIdle = -1;  // before the first mistake
    static constexpr int kLastStep = 3;

    // --- scene wiring ---------------------------------------------------------------------
    // Pointers: the object's pivot is the tip; its children "Arrow" and "Bubble" lie to one
    // side of it (the wrong-cell pointer's above, mirrored below when needed).
    engine::Ref<engine::GameObject> wrongNumberIndicator;
    engine::Ref<engine::GameObject> mistakeIndicator;
    engine::Ref<engine::GameObject> goodLuck;
    engine::Ref<engine::GameObject> bgButton;
    // Added to the wrong cell's centre (canvas units of this tutorial's canvas); mirrored
    // vertically when the pointer comes from below.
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
    float topReserved = 0.0f;

    // --- state ----------------------------------------------------------------------------
    int currentStep = kIdle;

    // Starts the tutorial of the scene at cell `cellIndex` (0..80) of the board controller;
    // without a tutorial it only logs, a bad index or a missing cell is logged and ignored.
    static void SetWrongNumberIndicator(int cellIndex);

    // Starts this tutorial with the wrong-cell pointer at `position` + offset, `position`
    // given in canvas units of `from` (nullptr: this tutorial's canvas).
    void ShowAt(engine::Vec2 position, const engine::RectTransform* from = nullptr);
    // The background button.
    void GoToNextStep();
    void UpdateIndicators();
    void DisableAll();

  protected:
    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    void PlaceMistakeIndicator();
    // Converts a point in `from`'s canvas units to this tutorial's canvas units.
    engine::Vec2 ToOwnCanvas(engine::Vec2 point, const engine::RectTransform* from) const;
    // Moves `object`'s pivot to a point in this tutorial's canvas units.
    static void PlaceAtWorld(engine::GameObject& object, engine::Vec2 world);
    // Shifts the wrong-cell pointer's child "Bubble" sideways to keep it on the canvas.
    void KeepBubbleOnCanvas(engine::GameObject& indicator);
    // Puts the wrong-cell pointer's arrow and bubble below its tip or back above it.
    void SetPointerBelow(bool below);

    std::optional<float> bubbleX_;  // the bubble's own horizontal place, before any shift
    bool pointerBelow_ = false;     // the wrong-cell pointer is mirrored from the scene's layout
};

// How far to move a span [centre - halfWidth, centre + halfWidth] so it lies within
// [lo, hi]; a span wider than the room is centred in it.
float ShiftIntoRange(float centre, float halfWidth, float lo, float hi);

}  // namespace game
