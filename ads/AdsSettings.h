/*
 * Binds the generic unit collection to the SDK unit class of each format and holds the three
 * collections together, so that one call initialises, disposes or debug-blocks every configured
 * unit.
 */
#pragma once

#include "ads/AdUnits.h"
#include "ads/MaxAdsBannerUnit.h"
#include "ads/MaxAdsInterstitialAdUnit.h"
#include "ads/MaxAdsRewardedAdUnit.h"

namespace ads::AdNetworks {

class AdUnitsBanners : public AdUnits<MaxAdsBannerUnit> {};
class AdUnitsInterstitials : public AdUnits<MaxAdsInterstitialAdUnit> {};
class AdUnitsRewardeds : public AdUnits<MaxAdsRewardedAdUnit> {
  public:
    int countersReward() const {
        // Covers the default unit and the custom ones: counters of 2 and 3 give 5.
        return Sum([](const MaxAdsRewardedAdUnit& unit) { return unit.counterReward; });
    }
};

// The ad units the scene configures, one collection per format.
class AdsSettings {
  public:
    AdUnitsBanners _bannerUnits;
    AdUnitsInterstitials _interstitialUnits;
    AdUnitsRewardeds _rewardedVideoUnits;

    AdUnitsBanners& bannerUnits() { return _bannerUnits; }
    const AdUnitsBanners& bannerUnits() const { return _bannerUnits; }
    AdUnitsInterstitials& interstitialUnits() { return _interstitialUnits; }
    const AdUnitsInterstitials& interstitialUnits() const { return _interstitialUnits; }
    AdUnitsRewardeds& rewardedVideoUnits() { return _rewardedVideoUnits; }
    const AdUnitsRewardeds& rewardedVideoUnits() const { return _rewardedVideoUnits; }

    // Banners, then interstitials, then rewarded videos.
    void Initialize(bool GDPRConcent, AdNetworksManager* caller) {
        _bannerUnits.Initialize(GDPRConcent, caller);
        _interstitialUnits.Initialize(GDPRConcent, caller);
        _rewardedVideoUnits.Initialize(GDPRConcent, caller);
    }
    // The units stay in their collections; only their own Dispose runs.
    void Dispose() {
        _bannerUnits.Dispose();
        _interstitialUnits.Dispose();
        _rewardedVideoUnits.Dispose();
    }

    bool isNotReadyDebug() const { return _isDebug; }
    // The flag is copied into the units present now, so one added later keeps its own value until
    // the next call.
    void SetIsNotReadyDebug(bool on) {
        _isDebug = on;
        _bannerUnits.SetIsNotReadyDebug(on);
        _interstitialUnits.SetIsNotReadyDebug(on);
        _rewardedVideoUnits.SetIsNotReadyDebug(on);
    }

  private:
    // Remembers the last value set here; a change made directly on one collection does not show in
    // it.
    bool _isDebug = false;
};

}  // namespace ads::AdNetworks
