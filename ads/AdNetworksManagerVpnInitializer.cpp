/*
 * Holds back the ad initialisation chain until the VPN test passes. Start subscribes to the
 * checker and registers the ads-allowed test with the manager, then goes on at once if the test
 * has already passed; otherwise OnVpnTestPass does so on the event. Both paths unsubscribe before
 * calling ConditionsMet.
 */
#include "ads/AdNetworksManagerVpnInitializer.h"

#include "ads/AdNetworksManager.h"
#include "services/telemetry/VpnCheckerController.h"

namespace ads {

using services::VpnCheckerController;

void AdNetworksManagerVpnInitializer::Start() {
    VpnCheckerController* checker = VpnCheckerController::live();
    if (checker != nullptr) {
        checker_ = engine::MakeRef(checker);
        token_ = checker->onTestPassedChanged.Add([self = engine::MakeRef(this)](bool isPassed) {
            if (AdNetworksManagerVpnInitializer* initializer = self.get())
                initializer->OnVpnTestPass(isPassed);
        });
        _isSubscribed = true;
    } else {
        engine::LogError("###AdInit " + gameObject().name() +
                         " : no VPN checker; no ad loads or shows");
    }
    // Registered even when no checker was found; IsAdsAllowedByVpnChecker then answers false.
    if (AdNetworksManager* manager = AdNetworksManager::instance())
        manager->AddAdsAllowChecker(&IsAdsAllowedByVpnChecker);
    // The test may have passed before this object started.
    if (checker != nullptr && checker->isTestPassed()) {
        Unsubscribe();
        ConditionsMet();
    }
}

void AdNetworksManagerVpnInitializer::OnVpnTestPass(bool isPassed) {
    // A later fall back to "not passed" (a tap, regained focus) leaves the chain as it is.
    if (!isPassed || _isConditionsMet) return;
    Log("Test Passed - INIT NEXT");
    Unsubscribe();
    ConditionsMet();
}

bool AdNetworksManagerVpnInitializer::IsAdsAllowedByVpnChecker() {
    const VpnCheckerController* checker = VpnCheckerController::live();
    return checker != nullptr && checker->isTestPassed();
}

// May be called repeatedly: the flag turns later calls, such as the one at destruction, into
// no-ops. The checker is held by reference because it may be destroyed before this object.
void AdNetworksManagerVpnInitializer::Unsubscribe() {
    if (!_isSubscribed) return;
    if (VpnCheckerController* checker = checker_.get()) checker->onTestPassedChanged.Remove(token_);
    token_ = 0;
    _isSubscribed = false;
}

void AdNetworksManagerVpnInitializer::OnDestroySingleton() {
    Unsubscribe();
}

}  // namespace ads
