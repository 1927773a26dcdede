#include "ads/AdNetworksManager.h"

#include "engine/platform/Log.h"

namespace ads {

IAdnetworksManager* AdNetworksManager::Current() { return instance(); }

AdNetworksManager* AdNetworksManager::instance() {
    static AdNetworksManager manager;
    return &manager;
}

void AdNetworksManager::ShowInterstitial(const std::string& name) {
    engine::Log("### [ADS]: ShowInterstitial '" + name + "' (no ad network yet)");
}

void AdNetworksManager::_ShowInterstitial(std::function<void()> onAdClosed,
                                          const std::string& identifier, bool isForced,
                                          bool isSkipTimersCheck) {
    (void)isForced;
    (void)isSkipTimersCheck;
    // Logged once per identifier: the mid-game request comes after every redraw.
    static std::string lastIdentifier;
    if (identifier != lastIdentifier) {
        engine::Log("### [ADS]: _ShowInterstitial '" + identifier + "' (no ad network yet)");
        lastIdentifier = identifier;
    }
    if (onAdClosed) onAdClosed();
}

}  // namespace ads
