#pragma once

#include "game/board/Theme.h"
#include "sdk/facebook/LoginSheetLook.h"
#include "sdk/inapp_review/ReviewCard.h"
#include "sdk/native_dialogs/NativeDialogLook.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The looks of the platform's own surfaces (its dialogs, the store's review card, the login
// sheet) in the game's colour themes.
namespace scene {

// A system alert that sits with the theme: its surfaces, text and accent.
sdk::native_dialogs::NativeDialogLook NativeDialogLookFor(const game::Theme& theme);
// The platform's dialog look of the theme, with unchosen stars a quiet shade of the card.
sdk::inapp_review::ReviewCardLook ReviewCardLookFor(const game::Theme& theme);
// The login sheet that sits with the theme, as the platform's dialogs do.
sdk::facebook::LoginSheetLook LoginSheetLookFor(const game::Theme& theme);

// Gives each of the platform's surfaces the look of the theme in force, and the new one at
// every theme change while `owner` exists.
void FollowThemeWithPlatformSurfaces(game::ThemePainter* painter, engine::GameObject& owner);

}  // namespace scene
