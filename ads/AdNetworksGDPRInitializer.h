#pragma once

#include <memory>
#include <string_view>

#include "ads/AdnetworksInitializerBase.h"
#include "engine/core/Event.h"
#include "engine/core/Ref.h"

namespace services {
class GDPRConsent;
}

namespace ads {

// The link of the chain that waits for the player's ads consent and passes the initialisation
// on with that consent, whatever the request carried.
class AdNetworksGDPRInitializer : public AdnetworksInitializerBase<AdNetworksGDPRInitializer> {
  public:
    // No class carries this name, so the target is the manager instance.
    std::string_view _typeTargetManager() const override {
        return "AdnetworksAppdependentInitializer";
    }

    void OnGdprConsent(bool isConsent);
    void Initialize(bool GDPRConsent) override;
    void Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings, bool GDPRConsent) override;

    bool isConsent() const { return _isConsent; }

  protected:
    void Start() override;
    void OnDestroySingleton() override;

  private:
    // Asks the consent component to announce its decision again, before the condition holds.
    void ForceConsent();

    bool _isConsent = false;
    engine::Ref<services::GDPRConsent> consent_;
    engine::Event<bool>::Token consentToken_ = 0;
};

}  // namespace ads
