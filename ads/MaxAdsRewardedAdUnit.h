#pragma once

#include "ads/EventLinks.h"
#include "ads/RewardedAdUnit.h"

namespace ads::AdNetworks {

// A rewarded video of the mediation SDK. The reward depends on the order of the SDK's events
// for one showing: displayed (flag cleared), received reward (flag set), hidden (callback with
// the flag); a player who closes before the reward event gets false.
class MaxAdsRewardedAdUnit : public RewardedAdUnit {
  public:
    void Initialize(bool consent, AdNetworksManager* caller) override;
    void Load() override;
    void Show(std::function<void(bool)> onRewardVideoWatched, bool isForced) override;
    void Show(bool isForced) override { RewardedAdUnit::Show(isForced); }
    void Show() override { RewardedAdUnit::Show(); }
    void Dispose() override;

  protected:
    void _ShowAds() override;
    void _AdsNotShowedHandler() override;

  private:
    void Attach();

    EventLinks links_;
};

}  // namespace ads::AdNetworks
