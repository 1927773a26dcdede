#pragma once

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The looks of the consent panel in the game's colour themes.
namespace scene {

// Builds the consent panel ("GDPRPanel", hidden) on a canvas of its own under
// `consentObject`, above the walkthrough and below dialogs: a card over a scrim with the
// title, a scrollable body ("Viewport" -> "Content": "LabelGDPRMain", the switches
// "ToggleGDPRAnalytics" and "ToggleGDPRAds", both on, with their texts, the partner links)
// and "ButtonGDPRAccept". Returns the panel's object.
engine::GameObject& BuildConsentPanel(engine::GameObject& consentObject,
                                      game::ThemePainter& colours);

}  // namespace scene
