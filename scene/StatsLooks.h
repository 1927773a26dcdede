#pragma once

#include "engine/core/Behaviour.h"
#include "engine/core/Ref.h"
#include "engine/ui/RectTransform.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The looks of the statistics screen in the game's colour themes.
namespace scene {

// Builds the header's "ButtonStats" (a bar-chart glyph left of the pause button) in
// `header`, and the screen it opens on `overlay`: "StatsPanel" (hidden) with
// "LabelStatsTitle", "ButtonCloseStats", the tabs "ButtonStatsEasy" … "ButtonStatsExpert",
// the figures "LabelStatsStarted", "LabelStatsWon", "LabelStatsWinRate", "LabelStatsBestTime",
// "LabelStatsAverageTime", "LabelStatsStreak", "LabelStatsBestStreak", and
// "ButtonStatsReset". The game::StatsScreen that runs it sits on `overlay`. Returns the panel.
engine::GameObject& BuildStatsScreen(engine::GameObject& overlay, engine::GameObject& header,
                                     game::ThemePainter& colours);

// Places the screen's blocks for the shape of the canvas: one column on portrait screens,
// two side by side from GameLayout's landscape shape on. Runs while the screen is shown.
class StatsLayout : public engine::Behaviour {
  public:
    engine::Ref<engine::RectTransform> canvas;
    engine::Ref<engine::RectTransform> tabs, games, times, streaks, reset;

    bool landscape() const { return landscape_; }
    void Arrange();

  protected:
    void OnEnable() override;
    void LateUpdate() override;

  private:
    engine::Vec2 arrangedFor_{-1.0f, -1.0f};
    bool landscape_ = false;
};

}  // namespace scene
