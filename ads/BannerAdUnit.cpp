/*
 * Adds the banner's behaviour to the general ad unit: an optional forced show straight after
 * initialisation, a hide that sets the status back to loaded, and the overlay switched on ahead of
 * the show trigger.
 */
#include "ads/BannerAdUnit.h"

#include "ads/AdNetworksManager.h"
#include "engine/core/Time.h"
#include "engine/platform/Log.h"

namespace ads::AdNetworks {

void BannerAdUnit::Initialize(bool consent, AdNetworksManager* manager) {
    _unitType = AdUnitType::banner;
    AdUnit::Initialize(consent, manager);
    if (isShowOnLoad) {
        Log("Show banner on load");
        Show(true);
    }
}

void BannerAdUnit::Hide() {
    const double now = engine::Time::time();
    Log("Hide    " + SecondsText(now));
    _timeShowWait = now;
    SetLoadStatus(LoadStatus::loaded);
    _isNeedToShow = false;
}

void BannerAdUnit::_ShowAds() {
    engine::Log("### _caller.SetBannerOverlay(true);");
    // Without a manager the overlay is left as it is, but the show trigger below still runs.
    if (AdNetworksManager* manager = caller()) manager->SetBannerOverlay(true);
    _OnAdsShowTrigger();
}

}  // namespace ads::AdNetworks
