#pragma once

namespace engine {
class GameObject;
}
namespace game {
class DailyScreen;
class ThemePainter;
}  // namespace game

namespace scene {

// The daily puzzle's month view (DailyPanel), full screen on `canvas` and hidden until the
// new-game menu opens it. Script names: ButtonCloseDaily, ButtonDailyPreviousMonth,
// ButtonDailyNextMonth, LabelDailyMonth, DailyDay<N> with DailySolved<N> and DailyToday,
// LabelDailyStreak, LabelDailyBestStreak, LabelDailySolved, LabelDailyToday, ButtonDailyPlay.
game::DailyScreen& BuildDailyPanel(engine::GameObject& canvas, game::ThemePainter& colours);

}  // namespace scene
