#pragma once

#include "game/board/Theme.h"
#include "sdk/facebook/LoginSheetLook.h"

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The social login in the game scene: the SDK's login sheet in the theme, the controller wired
// to the hint stock and the toast, the account row of the settings and the new-game menu's
// login button.
namespace scene {

// The stable names scripts and tests reach.
namespace social_names {
inline constexpr const char* kAccount = "FacebookAccount";
inline constexpr const char* kLoginButton = "ButtonFacebookLogin";
inline constexpr const char* kAvatar = "ImageAvatar";
inline constexpr const char* kTarnHolder = "TarnFacebookLogin";
inline constexpr const char* kTarnButton = "TarnFacebookLoginButton";
}  // namespace social_names

// The login sheet that sits with the theme, as the platform's dialogs do.
sdk::facebook::LoginSheetLook LoginSheetLookFor(const game::Theme& theme);

// The SDK's host on its own canvas above the game (once per process), in the theme's look;
// before any login button is made, as the buttons start the SDK.
void StartFacebookSdk(engine::World& world, game::ThemePainter* painter);
// The login controller, handing the first-login bonus to the board and the toast.
void StartFacebookController(engine::World& world);

// The settings' account row: the avatar, who is logged in and the login button. Hidden, for
// the main menu's remote switch to show; `parent` is the settings panel.
engine::GameObject& BuildFacebookAccount(engine::GameObject& parent, game::ThemePainter& colours);
// The remote-switched login button at the foot of the new-game menu's panel.
engine::GameObject& BuildTarnLoginButton(engine::GameObject& panel, game::ThemePainter& colours);

}  // namespace scene
