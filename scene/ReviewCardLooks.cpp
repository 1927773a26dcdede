#include "scene/ReviewCardLooks.h"

#include "game/screens/ThemePainter.h"
#include "scene/NativeDialogLooks.h"

namespace scene {

sdk::inapp_review::ReviewCardLook ReviewCardLookFor(const game::Theme& theme) {
    // The card is one of the platform's surfaces: it shares the system dialogs' look.
    const sdk::native_dialogs::NativeDialogLook dialog = NativeDialogLookFor(theme);
    sdk::inapp_review::ReviewCardLook look;
    look.scrim = dialog.scrim;
    look.card = dialog.card;
    look.title = dialog.title;
    look.message = dialog.message;
    look.accent = dialog.accent;
    look.accentText = dialog.accentText;
    look.tonal = dialog.tonal;
    look.tonalText = dialog.tonalText;
    // Unchosen stars: the muted text a third of the way into the card, visible but quiet.
    look.starOff = engine::Lerp(dialog.message, dialog.card, 0.45f);
    look.cornerRadius = dialog.cornerRadius;
    return look;
}

void FollowThemeWithReviewCard(game::ThemePainter* painter, engine::GameObject& owner) {
    game::FollowWith(painter, owner, [](const game::Theme& theme) {
        sdk::inapp_review::ReviewCardHost::SetLook(ReviewCardLookFor(theme));
    });
}

}  // namespace scene
