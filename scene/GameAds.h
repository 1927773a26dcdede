#pragma once

#include <memory>

namespace engine {
class World;
}

namespace game {
class ThemePainter;
}

namespace ads {
class AdNetworksManager;
class LoadingScreenPopup;
namespace AdNetworks {
class AdsSettings;
}
}  // namespace ads

// The game's ads: which units exist and their intervals, the manager that serves them, the
// bidding set-up, and the loading screen in the game's colours.
namespace scene {

// A default unit of each format and the "midgame" interstitial, with the ids and intervals of
// the settings (ads.*); the interstitials' intervals may be tuned remotely.
std::shared_ptr<ads::AdNetworks::AdsSettings> GameAdsSettings();

// Creates the manager, its caps and initializer chain (the units start once the VPN test has
// passed and the consent is known), the bidding set-up and the loading screen, unless an
// earlier scene left them: they outlive scenes.
void BuildAds(engine::World& world, game::ThemePainter& colours);

// The daily caps as the manager the game calls, and the initializer chain that starts the
// units once the VPN test has passed and the player's ads consent is known.
void BuildAdsGating(engine::World& world);

// The loading screen, made of a scrim, a card with a turning spinner and the countdown.
ads::LoadingScreenPopup& BuildLoadingScreen(engine::World& world, game::ThemePainter& colours);

// Whether an ad covers the game: the loading screen or a full-screen ad is up.
bool AdCoversTheGame();

}  // namespace scene
