#pragma once

#include "ads/EventLinks.h"
#include "ads/InterstitialAdUnit.h"
#include "engine/core/Ref.h"

namespace kit {
class AllInOneMainThreadDispatcher;
}

namespace ads::AdNetworks {

// An interstitial of the mediation SDK. The SDK reports its close from a platform thread; the
// unit hands that event to the main thread before it touches anything.
class MaxAdsInterstitialAdUnit : public InterstitialAdUnit {
  public:
    double tstamp = 0.0;  // game time of the last show

    void Initialize(bool consent, AdNetworksManager* caller) override;
    void Load() override;
    void Dispose() override;

  protected:
    void _ShowAds() override;
    void _AdsNotShowedHandler() override;

  private:
    void Attach();
    void OnHidden();

    EventLinks links_;
};

}  // namespace ads::AdNetworks
