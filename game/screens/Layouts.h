#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/GridLayoutGroup.h"
#include "engine/ui/RectTransform.h"

namespace game {

// On the 3 × 3 notes grid inside a cell: each note takes a third of the cell's width.
// Unset references default to the parent's rect, this object's rect and its grid.
class Hint : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> parentRt;
    engine::Ref<engine::RectTransform> rt;
    engine::Ref<engine::GridLayoutGroup> gridLayout;

  protected:
    void Awake() override;
    void Update() override;
};

// An element whose width follows its parent's, less padding, up to a maximum.
class WidthLayout : public engine::Behaviour {
  public:
    bool padding = false;
    float paddingValue = 0.0f;
    bool maxWidth = false;
    float maxWidthValue = 0.0f;
    engine::Ref<engine::RectTransform> rt;
    engine::Ref<engine::RectTransform> parentRt;

    // One pass of the layout; runs every frame.
    void Apply();

  protected:
    void Awake() override;
    void Update() override { Apply(); }
};

// An element placed relative to its parent's edges, then clamped. x and y are measured
// from the parent's rect centre.
class PositionLayout : public engine::Behaviour {
  public:
    bool paddingLeft = false;
    float paddingLeftValue = 0.0f;
    bool paddingRight = false;
    float paddingRightValue = 0.0f;
    bool paddingTop = false;
    float paddingTopValue = 0.0f;
    bool paddingBottom = false;
    float paddingBottomValue = 0.0f;
    bool minLeft = false;
    float minLeftValue = 0.0f;
    bool maxRight = false;
    float maxRightValue = 0.0f;
    bool minBottom = false;
    float minBottomValue = 0.0f;
    bool maxTop = false;
    float maxTopValue = 0.0f;
    engine::Ref<engine::RectTransform> parentRt;

    // One pass of the layout; runs every frame.
    void Apply();

  protected:
    void Start() override;
    void Update() override { Apply(); }
};

}  // namespace game
