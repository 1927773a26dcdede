#include "ads/AdNetworksManager.h"

#include "engine/platform/Log.h"

namespace ads {

namespace {
IAdnetworksManager* scriptedCurrent = nullptr;
}  // namespace

IAdnetworksManager* AdNetworksManager::Current() {
    return scriptedCurrent != nullptr ? scriptedCurrent : instance();
}

void AdNetworksManager::SetCurrentForTests(IAdnetworksManager* manager) {
    scriptedCurrent = manager;
}

AdNetworksManager* AdNetworksManager::instance() {
    static AdNetworksManager manager;
    return &manager;
}

void IAdnetworksManager::ShowBanner(const std::string& name, const std::string& placement,
                                    bool isForced) {
    (void)isForced;
    engine::Log("### [ADS]: ShowBanner '" + name + "' at '" + placement + "' (not supported)");
}

void AdNetworksManager::ShowBanner(const std::string& name, const std::string& placement,
                                   bool isForced) {
    engine::Log("### [ADS]: ShowBanner '" + name + "' at '" + placement + "'" +
                (isForced ? " forced" : "") + " (no ad network yet)");
}

void AdNetworksManager::SetAdsEnabled(bool enabled) {
    adsEnabled_ = enabled;
    engine::Log(std::string("### [ADS]: AdsEnabled = ") + (enabled ? "true" : "false"));
}

void AdNetworksManager::ShowInterstitial(const std::string& name) {
    engine::Log("### [ADS]: ShowInterstitial '" + name + "' (no ad network yet)");
}

void AdNetworksManager::ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                          const std::string& identifier, bool isForced,
                                          const std::string& placement,
                                          std::function<void()> onShowingError) {
    (void)onRewardVideoWatched, (void)isForced, (void)placement, (void)onShowingError;
    // Nothing is loaded, so the reward callback never runs: no reward without a video.
    engine::Log("### [ADS]: Show RewardedVideo... '" + identifier + "'");
    engine::Log(std::string("### [ADS]: ") + MESSAGE_ADS_NOT_READY);
}

bool AdNetworksManager::IsRewardedVideoReady(const std::string& name) {
    return RewardedVideoLoaded(name);
}

bool AdNetworksManager::RewardedVideoLoaded(const std::string& name) {
    (void)name;
    return false;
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
