#include "scene/ReviewCardLooks.h"

#include "game/screens/ThemePainter.h"
#include "scene/NativeDialogLooks.h"

namespace scene {

sdk::inapp_review::ReviewCardLook ReviewCardLookFor(const game::Theme& theme) {
    // The card is one of the platform's surfaces: it shares the system dialogs' look.
    sdk::inapp_review::ReviewCardLook look;
    static_cast<engine::SurfaceLook&>(look) = NativeDialogLookFor(theme);
    // Unchosen stars: the muted text a third of the way into the card, visible but quiet.
    look.starOff = engine::Lerp(look.message, look.card, 0.45f);
    return look;
}

void FollowThemeWithReviewCard(game::ThemePainter* painter, engine::GameObject& owner) {
    game::FollowWith(painter, owner, [](const game::Theme& theme) {
        sdk::inapp_review::ReviewCardHost::SetLook(ReviewCardLookFor(theme));
    });
}

}  // namespace scene
