#pragma once

#include <functional>
#include <string>

namespace engine {
class GameObject;
}

namespace ads {

namespace AdNetworks {
class BannerAdUnit;
class InterstitialAdUnit;
class RewardedAdUnit;
}  // namespace AdNetworks

// The ad operations game code calls on the current manager (AdNetworksManager::Current()).
// Every name or identifier is a unit label: "" (or a label no unit carries) is the default
// unit of the format.
class IAdnetworksManager {
  public:
    virtual ~IAdnetworksManager() = default;

    // The screen object that carries the manager (its name goes into log lines); may be null.
    virtual engine::GameObject* managerObject() = 0;
    virtual void HideBanner() = 0;
    virtual void ShowBanner(const std::string& name, const std::string& placement,
                            bool isForced) = 0;
    virtual void ShowInterstitial(const std::string& name) = 0;
    // `onAdClosed` runs when a shown interstitial closes; a request that is dropped never runs it.
    virtual void ShowInterstitial(std::function<void()> onAdClosed,
                                  const std::string& identifier) = 0;
    // `onRewardVideoWatched` runs once when a shown video closes, true when the reward was
    // earned; a request that cannot show never calls it. `onShowingError`, when given, runs
    // instead when the video fails to display.
    virtual void ShowRewardedVideo(std::function<void(bool)> onRewardVideoWatched,
                                   const std::string& identifier, bool isForced,
                                   const std::string& placement,
                                   std::function<void()> onShowingError) = 0;
    virtual bool IsInterstitialLoaded(const std::string& name) = 0;
    virtual bool IsRewardedVideoReady(const std::string& name) = 0;
    virtual bool RewardedVideoLoaded(const std::string& name) = 0;
    // The unit the label picks; null before the units are initialised.
    virtual AdNetworks::BannerAdUnit* GetBanner(const std::string& name) = 0;
    virtual AdNetworks::InterstitialAdUnit* GetInterstitial(const std::string& name) = 0;
    virtual AdNetworks::RewardedAdUnit* GetRewardedVideo(const std::string& name) = 0;
};

}  // namespace ads
