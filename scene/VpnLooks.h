#pragma once

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The look of the VPN check's blocking layer in the game's colour themes.
namespace scene {

// Builds the blocking layer ("VpnBlockingLayer", hidden) on a canvas of its own
// ("CanvasVpnChecker") under `checkerObject`, above the game, its overlays and the
// walkthrough and below the consent panel and the native dialogs: a veil in the theme's
// background colour that takes every tap, with a status pill ("VpnStatus") that steps aside
// while a native dialog speaks for the check. Returns the layer's object, for the checker.
engine::GameObject& BuildVpnLayer(engine::GameObject& checkerObject, game::ThemePainter& colours);

}  // namespace scene
