#pragma once

#include <cstdint>

#include "engine/core/Behaviour.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/ui/Button.h"
#include "engine/ui/CanvasGroup.h"
#include "engine/ui/Label.h"
#include "engine/ui/PointerHandlers.h"
#include "engine/ui/RectTransform.h"

namespace game {

class SudokuManager;

// One digit button of the pad: a tap enters its digit into the selected cell.
class Number : public engine::Behaviour {
  public:
    engine::Ref<engine::Label> numberText;  // a child label is used when unset
    engine::Ref<engine::Button> button;     // the button on this object
    int number = 1;
    // How many of the digit are left, and the group that dims a key whose digit is done.
    engine::Ref<engine::Label> leftText;
    engine::Ref<engine::CanvasGroup> fade;

    // Shows `left` (nothing when 0 or `showCount` is off) and dims the key to `doneAlpha`
    // when none is left. A dimmed key still enters its digit.
    void ShowLeft(int left, bool showCount, float doneAlpha);

    // Names the object after the digit, writes the label and wires the click (once; the
    // click reads `number` when it happens, so Init may run again after a change).
    void Init();

  protected:
    void Awake() override;

  private:
    engine::Event<>::Token clickToken_ = 0;
    engine::Ref<engine::Button> wiredButton_;
};

// On the pad strip: pressing and sliding enters the digit under the pointer each time it
// changes column; lifting forgets the last digit so the next press enters it again.
class NumberDragHandler : public engine::Behaviour,
                          public engine::IPointerDownHandler,
                          public engine::IDragHandler,
                          public engine::IPointerUpHandler {
  public:
    engine::Ref<engine::RectTransform> rt;  // the pad strip; this object's when unset
    int currentNumber = -1;

    void OnPointerDown(const engine::PointerEventData& data) override;
    void OnDrag(const engine::PointerEventData& data) override;
    void OnPointerUp(const engine::PointerEventData& data) override;

    // The column digit (1–9) under a screen pixel, or 0 outside the strip.
    int DigitAt(engine::Vec2 screenPixel) const;

  protected:
    void Awake() override;

  private:
    void HandleDrag(const engine::PointerEventData& data);

    int session_ = -1;  // the flow's session when the press began
};

// On the pad: after every redraw of the board, each key says how many of its digit are left
// (while GameManager::ShowDigitsLeft is on) and a digit whose nine places are filled
// correctly is dimmed. Its keys are the Number components below it.
class NumberPadState : public engine::Behaviour {
  public:
    // The pad of the scene once it has started; nullptr when there is none.
    static inline NumberPadState* intance = nullptr;

    float doneAlpha = 0.35f;

    // Looks at the board now (a switch changed, or nothing was redrawn yet).
    void Refresh();
    // Refresh on the scene's pad, if any.
    static void RefreshAll();

  protected:
    void Start() override;
    void OnDestroy() override;

  private:
    engine::Ref<SudokuManager> board_;
    engine::Event<>::Token token_ = 0;
};

// The space the banner overlay keeps at the screen's bottom, in screen pixels.
float BannerHeightPixels();

// On the pad's container: once the layout has settled, fits the pad into the height left
// between the board and the lower buttons, less the banner and a margin above and below.
class NumPadSizeSetter : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> lowerButtons;
    float offsetAdditional = 0.0f;
    float borderRelative = 0.0f;
    bool isSet = false;

    // Sizes the pad once; later calls do nothing.
    void Set();

  protected:
    void Start() override;

  private:
    engine::Routine SetAfterLayout();
};

}  // namespace game
