#include "ads/AdNetworksManager.h"

#include "engine/platform/Log.h"
#include "engine/platform/Settings.h"
#include "kit/Flows.h"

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

void AdNetworksManager::InitializeMaxSdk() {
    // The manager has no screen object of its own yet: the routine runs on the kit's host,
    // which outlives scene loads as the manager does.
    kit::Flows::StartFlow(MaxSdkStartup());
}

engine::Routine AdNetworksManager::MaxSdkStartup() {
    using sdk::mediation::MediationSdk;
    for (int frame = 0; frame < 3; ++frame) co_await engine::NextFrame{};
    isWaitInit = true;
    engine::Log("### [ADS]: INIT 1");
    engine::Event<const sdk::mediation::SdkConfiguration&>& initialized =
        MediationSdk::OnSdkInitialized();
    if (maxInitToken_ != 0) initialized.Remove(maxInitToken_);
    maxInitToken_ = initialized.Add([this](const sdk::mediation::SdkConfiguration& configuration) {
        _maxConf = configuration;
    });
    engine::Log("###AdNetworks init without UserId");
    maxSdkKey = engine::Settings::GetString("ads.max_sdk_key", "");
    MediationSdk::SetSdkKey(maxSdkKey);
    engine::Log("### [ADS]: INIT max init sdk");
    MediationSdk::InitializeSdk();
    co_await engine::WaitUntil{[] { return MediationSdk::IsInitialized(); }};
    engine::Log("### [ADS]: MAX Sdk INITED");
}

}  // namespace ads
