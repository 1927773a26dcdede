/*
 * Holds the ad units back until the consent component reports a decision, then passes that
 * decision on in place of the caller's. Start subscribes to the consent event and also picks up a
 * decision already made, so both routes end in OnGdprConsent, which stores the answer and reports
 * the condition as met.
 */
#include "ads/AdNetworksGDPRInitializer.h"

#include <utility>

#include "ads/AdNetworksManager.h"
#include "engine/platform/Log.h"
#include "services/consent_config/GDPRConsent.h"

namespace ads {

void AdNetworksGDPRInitializer::Start() {
    services::GDPRConsent* consent = services::GDPRConsent::live();
    if (consent == nullptr) {
        engine::LogError("###AdInit " + gameObject().name() +
                         " : no consent component; the ads wait without a consent");
        return;
    }
    consent_ = engine::MakeRef(consent);
    consentToken_ = consent->OnAdsConsent.Add([self = engine::MakeRef(this)](bool isConsent) {
        if (AdNetworksGDPRInitializer* initializer = self.get())
            initializer->OnGdprConsent(isConsent);
    });
    // A decision made before this subscription raised its event too early to be heard here, so it
    // is read directly.
    if (consent->IsConsentAdsSet()) OnGdprConsent(consent->IsConsentAds());
}

void AdNetworksGDPRInitializer::OnDestroySingleton() {
    // Token 0 means Start never subscribed, and the reference gives null once the component is
    // gone.
    if (services::GDPRConsent* consent = consent_.get(); consent != nullptr && consentToken_ != 0)
        consent->OnAdsConsent.Remove(consentToken_);
    consentToken_ = 0;
}

void AdNetworksGDPRInitializer::OnGdprConsent(bool isConsent) {
    Log(std::string("OnGdprConsent ") + engine::log::TrueFalse(isConsent));
    _isConsent = isConsent;
    ConditionsMet();
}

void AdNetworksGDPRInitializer::ForceConsent() {
    if (_isConditionsMet) return;
    Log("###Force get gdpr");
    if (services::GDPRConsent* consent = services::GDPRConsent::live()) consent->GetConsent();
}

void AdNetworksGDPRInitializer::Initialize(bool GDPRConsent) {
    (void)GDPRConsent;  // the player's own answer stands
    // Comes before the read of _isConsent below, so an answer announced during this call is the
    // one passed on.
    ForceConsent();
    AdnetworksInitializerBase::Initialize(_isConsent);
}

void AdNetworksGDPRInitializer::Initialize(std::shared_ptr<AdNetworks::AdsSettings> settings,
                                           bool GDPRConsent) {
    (void)GDPRConsent;
    ForceConsent();
    AdnetworksInitializerBase::Initialize(std::move(settings), _isConsent);
}

}  // namespace ads
