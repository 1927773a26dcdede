#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/Geometry.h"
#include "engine/ui/RectTransform.h"

namespace scene {

// Places the game's blocks for the shape of the screen: a reference-tall column on portrait
// and near-square screens, the board beside the header, tools and pad on landscape ones.
// The banner's strip at the bottom (or top) of the safe area stays free: the column shrinks a
// little where the height left above the banner is short of it. Arranges again whenever the
// canvas changes size or the banner's height changes (another dpi), so a resized window
// re-lays out at once.
class GameLayout : public engine::Behaviour {
  public:
    // From this width over height of the canvas on, the board and the controls sit side by side.
    static constexpr float kLandscapeFrom = 1.1f;
    static constexpr float kBoardWidth = 1000.0f;  // in the portrait column
    static constexpr float kBoardTop = 300.0f;     // below the column's top edge
    static constexpr float kFrame = 8.0f;          // the frame around the board, each side
    // The column's height down to the pad's lower edge and a margin: what must stay above
    // the banner.
    static constexpr float kContentHeight = 1790.0f;

    // Keep the banner's strip free; the banner sits at the safe area's top instead of its
    // bottom when bannerAtTop is set.
    bool reserveBanner = true;
    bool bannerAtTop = false;

    engine::Ref<engine::RectTransform> canvas;  // the game canvas
    engine::Ref<engine::RectTransform> column, header, bar, boardFrame, board, buttonRow, pad;

    bool landscape() const { return landscape_; }
    void Arrange();
    // The banner's height in canvas units (0 when no strip is kept free).
    float BannerReserve() const;

  protected:
    void Start() override;
    void LateUpdate() override;

  private:
    void Portrait();
    void Landscape(engine::Vec2 area);

    engine::Vec2 arrangedFor_{-1.0f, -1.0f};
    float arrangedReserve_ = -1.0f;
    bool landscape_ = false;
};

}  // namespace scene
