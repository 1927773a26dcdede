/*
 * Routes a show request through the scene's loading screen, which receives two callbacks: one
 * starts the ad, the other reports that it was not shown. Closing the ad hides the screen and
 * stamps the interval clock before the base class handles the close.
 */
#include "ads/AdUnitDelayed.h"

#include "ads/AdsIntervals.h"

namespace ads::AdNetworks {

std::optional<LoadingScreenPopup::AdsLoadingScreenTimings>
AdUnitDelayed::adsBreakingTimingsCurrent() const {
    if (!_isAdsBreakCustomTimings) return std::nullopt;
    return _adsBreakTimings;
}

void AdUnitDelayed::Show(bool isForced) {
    LoadingScreenPopup* screen = LoadingScreenPopup::instance();
    if (screen == nullptr) {
        AdUnit::Show(isForced);
        return;
    }
    // A forced request goes to the screen even while the ad is still loading; an unforced one
    // needs a loaded ad.
    if (isForced || IsLoaded()) {
        Log("Show with spinner...");
        // Guarded drops the callback if the unit was disposed meanwhile, so the cast sees only
        // this unit.
        screen->Show(shared_from_this(), Guarded([](AdUnit& unit) {
                         auto& self = static_cast<AdUnitDelayed&>(unit);
                         self.Log("SHOW AFTER spinner");
                         self.SetLoadStatus(LoadStatus::showing);
                         self._ShowAds();
                     }),
                     Guarded([](AdUnit& unit) {
                         auto& self = static_cast<AdUnitDelayed&>(unit);
                         self.Log("Can't show AFTER spinner");
                         self._AdsNotShowedHandler();
                     }));
        return;
    }
    Log("Can't show with spinner (not loaded)");
    _AdsNotShowedHandler();
}

void AdUnitDelayed::_OnClosed() {
    Log("_Closed! (add cooldown) HideSpinner");
    if (LoadingScreenPopup* screen = LoadingScreenPopup::instance()) screen->Hide();
    AdsIntervals::OnAdsWatch();
    AdUnit::_OnClosed();
}

}  // namespace ads::AdNetworks
