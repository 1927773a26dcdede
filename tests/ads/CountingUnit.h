#pragma once

#include "ads/InterstitialAdUnit.h"
#include "tests/ads/AdsFixture.h"

namespace ads_testing {

// A unit whose SDK half only counts: how often it was handed to the SDK, how often a request
// was not served, and how often it was asked to load.
class CountingUnit : public AdNetworks::InterstitialAdUnit {
  public:
    int shows = 0;
    int notShown = 0;
    int loads = 0;

    void Initialize(bool consent, ads::AdNetworksManager* caller) override {
        _unitName = "test";
        InterstitialAdUnit::Initialize(consent, caller);
    }
    void Load() override {
        ++loads;
        InterstitialAdUnit::Load();
    }
    // What the SDK would report.
    void Loaded() { OnLoaded(); }
    void SetStatus(LoadStatus status) { SetLoadStatus(status); }

  protected:
    // As the SDK classes do: the show trigger, then the hand-over.
    void _ShowAds() override {
        _OnAdsShowTrigger();
        ++shows;
    }
    void _AdsNotShowedHandler() override { ++notShown; }
};

}  // namespace ads_testing
