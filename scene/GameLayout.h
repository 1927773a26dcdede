#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/RectTransform.h"

namespace scene {

// Places the game's blocks for the shape of the screen: a reference-tall column on portrait
// and near-square screens, the board beside the header, tools and pad on landscape ones.
// Arranges again whenever the canvas changes size, so a resized window re-lays out at once.
class GameLayout : public engine::Behaviour {
  public:
    // From this width over height of the canvas on, the board and the controls sit side by side.
    static constexpr float kLandscapeFrom = 1.1f;
    static constexpr float kBoardWidth = 1000.0f;  // in the portrait column
    static constexpr float kBoardTop = 300.0f;     // below the column's top edge
    static constexpr float kFrame = 8.0f;          // the frame around the board, each side

    engine::Ref<engine::RectTransform> canvas;  // the game canvas
    engine::Ref<engine::RectTransform> column, header, bar, boardFrame, board, buttonRow, pad;

    bool landscape() const { return landscape_; }
    void Arrange();

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Portrait();
    void Landscape(engine::Vec2 area);

    engine::Vec2 arrangedFor_{-1.0f, -1.0f};
    bool landscape_ = false;
};

}  // namespace scene
