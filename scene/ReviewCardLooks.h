#pragma once

#include "game/board/Theme.h"
#include "sdk/inapp_review/ReviewCard.h"

namespace engine {
class GameObject;
}  // namespace engine
namespace game {
class ThemePainter;
}  // namespace game

// The look of the store's review card in the game's colour themes.
namespace scene {

// The platform's dialog look of the theme, with unchosen stars a quiet shade of the card.
sdk::inapp_review::ReviewCardLook ReviewCardLookFor(const game::Theme& theme);

// Gives the review card the look of the theme in force, and the new one at every theme change
// while `owner` exists.
void FollowThemeWithReviewCard(game::ThemePainter* painter, engine::GameObject& owner);

}  // namespace scene
