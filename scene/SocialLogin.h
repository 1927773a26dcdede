#pragma once

namespace engine {
class GameObject;
class World;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The social login in the game scene: the SDK's host, the controller wired to the hint stock
// and the toast, the account row of the settings and the new-game menu's login button.
namespace scene {

// The stable names scripts and tests reach.
namespace social_names {
inline constexpr const char* kAccount = "FacebookAccount";
inline constexpr const char* kLoginButton = "ButtonFacebookLogin";
inline constexpr const char* kAvatar = "ImageAvatar";
inline constexpr const char* kTarnHolder = "TarnFacebookLogin";
inline constexpr const char* kTarnButton = "TarnFacebookLoginButton";
}  // namespace social_names

// The SDK's host on its own canvas above the game (once per process); before any login button
// is made, as the buttons start the SDK. Its sheet takes the theme's look with the platform's
// other surfaces (FollowThemeWithPlatformSurfaces).
void StartFacebookSdk(engine::World& world);
// The login controller, handing the first-login bonus to the board and the toast.
void StartFacebookController(engine::World& world);

// The settings' account row: the avatar, who is logged in and the login button. Hidden, for
// the main menu's remote switch to show; `parent` is the settings panel.
engine::GameObject& BuildFacebookAccount(engine::GameObject& parent, game::ThemePainter& colours);
// The remote-switched login button at the foot of the new-game menu's panel.
engine::GameObject& BuildTarnLoginButton(engine::GameObject& panel, game::ThemePainter& colours);

}  // namespace scene
