#pragma once

#include "ads/AdUnit.h"

namespace ads::AdNetworks {

class BannerAdUnit : public AdUnit {
  public:
    enum class Position { Top = 0, Bottom = 1 };

    Position adPosition = Position::Bottom;
    bool isShowOnLoad = false;  // show (forced) as soon as initialised

    void Initialize(bool consent, AdNetworksManager* caller) override;
    // The banner stays loaded, so a later show is served at once.
    virtual void Hide();

  protected:
    // The overlay on and the show trigger; the SDK class then shows the banner.
    void _ShowAds() override;
};

}  // namespace ads::AdNetworks
