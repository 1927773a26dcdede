#pragma once

#include <optional>

#include "ads/AdUnit.h"
#include "ads/LoadingScreenPopup.h"

namespace ads::AdNetworks {

// A unit whose show goes through the ad loading screen when the scene has one: an optional
// ads-break countdown, then a bounded wait for the load.
class AdUnitDelayed : public AdUnit {
  public:
    bool _isShowAdsBreakPopup = false;      // count down before the ad
    bool _isAdsBreakCustomTimings = false;  // with the unit's own timings
    LoadingScreenPopup::AdsLoadingScreenTimings _adsBreakTimings;

    bool isShowAdBreakPopup() const { return _isShowAdsBreakPopup; }
    // The unit's own timings when it has custom ones, otherwise none.
    std::optional<LoadingScreenPopup::AdsLoadingScreenTimings> adsBreakingTimingsCurrent() const;

    // Through the loading screen when one exists, else the plain request of AdUnit.
    void Show(bool isForced) override;
    void Show() override { Show(false); }
    void _OnClosed() override;
};

}  // namespace ads::AdNetworks
