#include "scene/NativeDialogLooks.h"

#include "game/screens/ThemePainter.h"
#include "sdk/facebook/FacebookSdkHost.h"
#include "sdk/native_dialogs/NativeDialogs.h"

namespace scene {
namespace {

using engine::Color;
using Role = game::ThemeRole;

float Luminance(const Color& c) {
    return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b;
}

}  // namespace

sdk::native_dialogs::NativeDialogLook NativeDialogLookFor(const game::Theme& theme) {
    const Color card = game::ColourOf(theme, Role::Card);
    const Color ink = game::ColourOf(theme, Role::Ink);
    const Color accent = game::ColourOf(theme, Role::Accent);
    const bool dark = Luminance(card) < 0.5f;
    sdk::native_dialogs::NativeDialogLook look;
    // On a dark theme the alert is a raised surface, a shade lighter than the game's cards,
    // and the veil is deeper, so the card stands off the board behind it.
    look.scrim = dark ? Color{0.0f, 0.0f, 0.0f, 0.62f} : game::ColourOf(theme, Role::Scrim);
    look.card = dark ? engine::Lerp(card, ink, 0.07f) : card;
    look.title = game::ColourOf(theme, Role::CardText);
    look.message = game::ColourOf(theme, Role::Muted);
    look.accent = accent;
    look.accentText = game::ColourOf(theme, Role::AccentText);
    look.tonal = engine::Lerp(look.card, accent, dark ? 0.16f : 0.1f);
    look.tonalText = accent;
    look.cornerRadius = 56.0f;
    return look;
}

sdk::inapp_review::ReviewCardLook ReviewCardLookFor(const game::Theme& theme) {
    // The card is one of the platform's surfaces: it shares the system dialogs' look.
    sdk::inapp_review::ReviewCardLook look;
    static_cast<engine::SurfaceLook&>(look) = NativeDialogLookFor(theme);
    // Unchosen stars: the muted text a third of the way into the card, visible but quiet.
    look.starOff = engine::Lerp(look.message, look.card, 0.45f);
    return look;
}

sdk::facebook::LoginSheetLook LoginSheetLookFor(const game::Theme& theme) {
    // The sheet is one of the platform's surfaces: it shares the system dialogs' look.
    return NativeDialogLookFor(theme);
}

void FollowThemeWithPlatformSurfaces(game::ThemePainter* painter, engine::GameObject& owner) {
    game::FollowWith(painter, owner, [](const game::Theme& theme) {
        sdk::native_dialogs::NativeDialogs::SetLook(NativeDialogLookFor(theme));
        sdk::inapp_review::ReviewCardHost::SetLook(ReviewCardLookFor(theme));
        sdk::facebook::FacebookSdkHost::SetLook(LoginSheetLookFor(theme));
    });
}

}  // namespace scene
