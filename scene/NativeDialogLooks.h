#pragma once

#include "game/board/Theme.h"
#include "sdk/native_dialogs/NativeDialogLook.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The look of the platform's dialogs in the game's colour themes.
namespace scene {

// A system alert that sits with the theme: its surfaces, text and accent.
sdk::native_dialogs::NativeDialogLook NativeDialogLookFor(const game::Theme& theme);

// Gives the platform's dialogs the look of the theme in force, and the new one at every theme
// change while `owner` exists.
void FollowThemeWithNativeDialogs(game::ThemePainter* painter, engine::GameObject& owner);

}  // namespace scene
