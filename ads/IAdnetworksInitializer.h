#pragma once

#include <memory>

namespace ads {

namespace AdNetworks {
class AdsSettings;
}

// Brings the ad units up with the player's ads consent; the initializer chain calls it once its
// conditions are met.
class IAdnetworksInitializer {
  public:
    virtual ~IAdnetworksInitializer() = default;
    virtual void Initialize(bool GDPRConsent) = 0;
    virtual void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings,
                            bool GDPRConsent) = 0;
};

}  // namespace ads
