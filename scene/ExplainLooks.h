#pragma once

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ExplainPanel;
class ThemePainter;
}  // namespace game

// The looks of the teaching hint's panel in the game's colour themes.
namespace scene {

// Builds the panel ("ExplainPanel", hidden) on `canvas`: a clear layer over the whole screen
// that closes it at a tap, and a card ("ExplainCard") with the technique
// ("LabelExplainTitle"), the sentence ("LabelExplainText") and "ButtonExplainPlace".
game::ExplainPanel& BuildExplainPanel(engine::GameObject& canvas, game::ThemePainter& colours);

}  // namespace scene
