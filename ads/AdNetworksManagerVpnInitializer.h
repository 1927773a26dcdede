#pragma once

#include <string_view>

#include "ads/AdnetworksInitializerBase.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace services {
class VpnCheckerController;
}

namespace ads {

// The head of the chain: waits for the VPN test to pass, then passes the initialisation on to
// the consent link. Until then its ads-allowed checker keeps every unit from loading or
// showing.
class AdNetworksManagerVpnInitializer
    : public AdnetworksInitializerBase<AdNetworksManagerVpnInitializer> {
  public:
    std::string_view _typeTargetManager() const override { return "AdNetworksGDPRInitializer"; }

    void OnVpnTestPass(bool isPassed);
    // Whether the live checker has passed its test; false without a checker.
    static bool IsAdsAllowedByVpnChecker();

    bool isSubscribed() const { return _isSubscribed; }

  protected:
    void Start() override;
    void OnDestroySingleton() override;

  private:
    void Unsubscribe();

    bool _isSubscribed = false;
    engine::Ref<services::VpnCheckerController> checker_;
    engine::Event<bool>::Token token_ = 0;
};

}  // namespace ads
