#pragma once

#include "ads/BannerAdUnit.h"
#include "ads/EventLinks.h"
#include "sdk/mediation/MediationAds.h"

namespace ads::AdNetworks {

// A banner of the mediation SDK: created (bid first) once per load and destroyed before the
// next load and at disposal.
class MaxAdsBannerUnit : public BannerAdUnit {
  public:
    static constexpr float kBannerWidth = 320.0f;

    bool isEventsAttached() const { return eventsAttached_; }
    bool isBannerCreated() const { return _isBannerCreated; }
    sdk::mediation::BannerPosition position() const { return ConvertPosition(adPosition); }
    static sdk::mediation::BannerPosition ConvertPosition(Position position);

    void Initialize(bool consent, AdNetworksManager* caller) override;
    void Load() override;
    void Hide() override;
    void Dispose() override;

  protected:
    void _ShowAds() override;
    void _AdsNotShowedHandler() override;

  private:
    void _BannerDestroy();
    void _BannerCreate();
    void Attach();

    bool _isBannerCreated = false;
    bool eventsAttached_ = false;
    EventLinks links_;
};

}  // namespace ads::AdNetworks
