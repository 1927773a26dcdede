#pragma once

#include <vector>

#include "engine/core/Behaviour.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "game/board/Explain.h"

namespace game {

class ThemePainter;

// Shows what the teaching hint found: the technique, one plain sentence and the digit it
// leads to, with the cells that prove it ringed on the board. The board stays in view (the
// card lies over the tools and the pad) and takes no entry meanwhile. Closing it, by its
// button, a tap anywhere or the back key, puts the digit in through the board's hint.
class ExplainPanel : public engine::Behaviour {
  public:
    // The panel of the scene; nullptr when there is none.
    static ExplainPanel* Current() { return current_; }

    // --- scene wiring ---------------------------------------------------------------------
    engine::Ref<engine::GameObject> root;  // covers the screen; active while open
    engine::Ref<engine::RectTransform> card;
    engine::Ref<engine::Label> title;
    engine::Ref<engine::Label> text;
    engine::Ref<engine::Label> buttonLabel;
    // The card covers these together (the tools and the pad); without them it sits at the
    // bottom of the screen.
    std::vector<engine::Ref<engine::RectTransform>> over;
    float reachAbove = 24.0f;         // canvas units the card reaches above them
    ThemePainter* painter = nullptr;  // paints the rings
    float ringWidth = 9.0f;           // canvas units, inside the cell's edge
    float textSize = 42.0f;
    float smallestTextSize = 30.0f;

    bool isOpen() const;
    void Show(const Explanation& explanation);
    // Closes and lets the board put the digit in.
    void Close();

  protected:
    void Awake() override;
    void Update() override;
    void OnDestroy() override;

  private:
    void PlaceCard();
    void FitText();
    void RingCells(const std::vector<int>& cells);
    void ClearRings();

    std::vector<engine::Ref<engine::GameObject>> rings_;
    static inline ExplainPanel* current_ = nullptr;
};

}  // namespace game
